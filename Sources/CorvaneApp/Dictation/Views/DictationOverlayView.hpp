#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/IslandDictationValues.hpp"

class QLabel;
class QVBoxLayout;

namespace corvane {

class ListeningMascot;
class WaitingDots;

// What the overlay's buttons ask of the model.
struct DictationOverlayActions {
    std::function<void()> chooseInput;
    std::function<void()> fixNotice;
    std::function<void()> dismissSilent;
};

// The line under the words: where they go, or what the hold is still doing.
std::string listeningCaption(const ListeningStripValues& values);
// The mascot's stretch: the mean of the newest three levels, 0 without any.
double listeningLevel(const std::vector<double>& levels);

// The mascot, the words heard so far (the newest lines in view once they outgrow
// `maxTranscriptHeight`) and the caption.
class ListeningStrip final : public QWidget {
    Q_OBJECT
public:
    explicit ListeningStrip(QWidget* parent = nullptr);
    void setValues(const ListeningStripValues& values);
    void setMaxTranscriptHeight(int height);
    const ListeningStripValues& values() const { return values_; }
    QString captionShown() const;
    QString transcriptShown() const;
    int maxTranscriptHeight() const;
    bool dotsShown() const;

private:
    ListeningStripValues values_;
    ListeningMascot* mascot_ = nullptr;
    QWidget* transcript_ = nullptr;
    QWidget* routeIcon_ = nullptr;
    WaitingDots* dots_ = nullptr;
    QLabel* caption_ = nullptr;
};

// The card of a hold that captured silence, with its two buttons.
class HeardNothingCard final : public QWidget {
    Q_OBJECT
public:
    HeardNothingCard(SilentHoldValues silent, std::function<void()> chooseInput, std::function<void()> dismiss,
                     QWidget* parent = nullptr);
    QAbstractButton* chooseButton() const { return choose_; }
    QAbstractButton* dismissButton() const { return dismiss_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
    QAbstractButton* choose_ = nullptr;
    QAbstractButton* dismiss_ = nullptr;
};

// The notice a hold left, as a problem card with its fix.
QWidget* makeHoldNoticeCard(const DictationHoldNotice& notice, std::function<void()> fix, QWidget* parent);

// What the island shows of a hold under its top bar. Frozen, its cards keep what they last
// showed while the strip still follows the model.
class DictationOverlayView final : public QWidget {
    Q_OBJECT
public:
    explicit DictationOverlayView(DictationOverlayActions actions, QWidget* parent = nullptr);
    void setValues(const DictationOverlayValues& values);
    void setFrozen(bool frozen);
    void setMaxTranscriptHeight(int height);

    ListeningStrip* strip() const { return strip_; }
    HeardNothingCard* heardNothingCard() const { return heardNothing_; }
    QWidget* noticeCard() const { return noticeCard_; }

private:
    struct Shown {
        std::optional<SilentHoldValues> silent;
        std::optional<DictationHoldNotice> notice;
        bool operator==(const Shown&) const = default;
    };
    void rebuild();

    DictationOverlayActions actions_;
    DictationOverlayValues values_;
    bool frozen_ = false;
    Shown lastShown_;
    std::optional<Shown> built_;
    QVBoxLayout* column_ = nullptr;
    ListeningStrip* strip_ = nullptr;
    HeardNothingCard* heardNothing_ = nullptr;
    QWidget* noticeCard_ = nullptr;
};

}  // namespace corvane
