#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CallNotes/MeetingNaming.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameOffer.hpp"

namespace corvane {

class NameDraftModel;

// One capsule chip of the chips group: an optional symbol and a title, drawn chosen or not.
class CallNotesNameChip final : public QAbstractButton {
    Q_OBJECT

public:
    CallNotesNameChip(std::string title, std::optional<std::string> symbol, bool on, QWidget* parent = nullptr);

    bool on() const { return on_; }
    void setOn(bool on);
    bool hovered() const { return hovered_; }
    const std::optional<std::string>& symbol() const { return symbol_; }
    void setSymbol(std::optional<std::string> symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The chosen state is the holder's to set.
    void nextCheckState() override {}

private:
    std::optional<std::string> symbol_;
    bool on_;
    bool hovered_ = false;
};

// The ready answers under a name field, wrapping in rows 5 points apart: "That's me" in a meeting
// in the room, then one chip per offer. Chips and field edit the same draft.
class CallNotesNameChips final : public QWidget {
    Q_OBJECT

public:
    using Offer = CallNotesNameOffer;
    using OnYou = std::function<void(bool isYou)>;

    CallNotesNameChips(NameDraftModel* draft, std::vector<Offer> offers, bool inPerson, OnYou onYou = {},
                       QWidget* parent = nullptr);
    // The naming sheet's form: each suggestion made an offer in order.
    CallNotesNameChips(NameDraftModel* draft, const std::vector<MeetingNaming::Sketch::Suggestion>& suggestions,
                       bool inPerson, OnYou onYou = {}, QWidget* parent = nullptr);

    // "That's me" first when shown, then the offers.
    const std::vector<CallNotesNameChip*>& chips() const { return chips_; }
    CallNotesNameChip* youChip() const { return you_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void refresh();

    NameDraftModel* draft_;
    std::vector<Offer> offers_;
    OnYou onYou_;
    CallNotesNameChip* you_ = nullptr;
    std::vector<CallNotesNameChip*> chips_;
};

}  // namespace corvane
