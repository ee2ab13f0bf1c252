#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "CallNotes/MeetingNaming.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameDraft.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"

class QScrollArea;
class QVBoxLayout;

namespace corvane {

class NameDraftModel;
class NameFieldFocus;
class CallNotesNameField;
class CallNotesNameChips;
class CallNotesNamingButton;

// "Who's who": names every numbered voice of one stored call at once. It covers its host (the
// Calls page, which places it while the library's naming names the call) with a dimmed backdrop
// that swallows every click, and shows a card of at most 600 points, 52 points from the top and
// 20 from the other edges: one row per voice with its avatar, turns, quote, name field and chips,
// then the privacy line with Cancel and "Save names". Return saves and Escape cancels within the
// sheet, and Tab stays inside it while it shows.
class CallNotesWhosWho final : public QWidget {
    Q_OBJECT

public:
    CallNotesWhosWho(CallNotesLibrary* library, CallNotesLibrary::Call call, bool reduceMotion,
                     QWidget* parent = nullptr);

    const CallNotesLibrary::Call& call() const { return call_; }
    // The drafts as the rows edit them; a voice without one reads as the blank draft.
    CallNotesNameDrafts drafts() const;
    CallNotesNameDraft binding(int64_t voice) const;
    void setBinding(int64_t voice, CallNotesNameDraft draft);
    NameFieldFocus* focused() const { return focused_; }
    CallNotesNameField* field(int64_t voice) const;
    CallNotesNameChips* chips(int64_t voice) const;
    QWidget* card() const { return card_; }
    QScrollArea* rows() const { return scroll_; }
    CallNotesNamingButton* cancelButton() const { return cancelButton_; }
    CallNotesNamingButton* saveButton() const { return saveButton_; }
    bool hasHint() const { return hint_ != nullptr; }

    // How the host animates the sheet away on save and cancel.
    static MotionCurve motion(bool reduceMotion);
    bool reduceMotion() const { return reduceMotion_; }

    void save();
    void close();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The sheet's parts, made by the constructor in this order.
    QVBoxLayout* makeCard();
    void addRows(QVBoxLayout* stack);
    QWidget* makeVoiceRow(const MeetingNaming::Sketch& sketch);
    QVBoxLayout* makeNameColumn(const MeetingNaming::Sketch& sketch, const std::string& shown, QWidget* row);
    void addHint(QVBoxLayout* stack);
    void addFooter(QVBoxLayout* stack);
    void addShortcuts();
    void place();
    NameDraftModel* model(int64_t voice);

    QPointer<CallNotesLibrary> library_;
    CallNotesLibrary::Call call_;
    bool reduceMotion_;
    std::vector<MeetingNaming::Sketch> sketches_;
    std::map<int64_t, NameDraftModel*> models_;
    std::map<int64_t, CallNotesNameField*> fields_;
    std::map<int64_t, CallNotesNameChips*> chips_;
    NameFieldFocus* focused_;
    QWidget* card_ = nullptr;
    QWidget* rowsBody_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* hint_ = nullptr;
    CallNotesNamingButton* cancelButton_ = nullptr;
    CallNotesNamingButton* saveButton_ = nullptr;
    bool placing_ = false;
};

}  // namespace corvane
