#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "CorvaneApp/IslandRules/ExpandedRules.hpp"

namespace corvane {

class IslandUiState;
class Moments;
class MotionAnimation;

// Whether dictation records or tidies its transcript; the bar gives way to the recording badge
// while either holds.
struct DictationActivity {
    bool isListening = false;
    bool isCleaning = false;
    bool busy() const { return isListening || isCleaning; }
    bool operator==(const DictationActivity&) const = default;
};

// The pill that stands in for the tabs while dictation runs: a pulsing dot and a word.
class RecordingBadge final : public QWidget {
    Q_OBJECT
public:
    RecordingBadge(bool isListening, bool reduceMotion, QWidget* parent = nullptr);
    bool isListening() const { return isListening_; }
    QColor dotColour() const;
    QString word() const;
    double dotOpacity() const { return dotOpacity_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool isListening_;
    bool reduceMotion_;
    double dotOpacity_ = 1;
    MotionAnimation* pulse_ = nullptr;
};

// The battery's percentage, level symbol and charging mark at the end of the trailing gutter.
class BatteryGutterView final : public QWidget {
    Q_OBJECT
public:
    BatteryGutterView(BatteryState state, bool showsPercentage, QWidget* parent = nullptr);
    const BatteryState& state() const { return state_; }
    QColor percentageColour() const;
    QColor symbolColour() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BatteryState state_;
    bool showsPercentage_;
};

// What the host gives the top bar.
struct TopBarInputs {
    double reservedWidth = 0;
    double gutterWidth = 0;
    std::vector<IslandTab> tabs;
    std::function<void()> onClear;  // empty: nothing to clear
    std::function<void()> onCollapse;
    std::function<void()> onOpenSettings;
};

// The row beside the camera housing: tabs and the collapse button left of it, the clear button,
// the agents tab, the arrange toggle, settings and the battery right of it. The selected tab's
// highlight slides from tab to tab.
class IslandTopBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr double leadingPadding = 8;
    static constexpr double trailingPadding = 10;
    static constexpr double leadingSpacing = 3;
    static constexpr double trailingSpacing = 8;
    static constexpr double height = 26;
    static constexpr double iconSize = 22;

    IslandTopBar(TopBarInputs inputs, IslandUiState& uiState, QWidget* parent = nullptr);

    void setInputs(TopBarInputs inputs);
    void setSessionCount(int count);
    void setDictation(DictationActivity dictation);
    // The battery gutter shows only with a reading.
    void setBattery(std::optional<BatteryState> state, bool showsPercentage);
    void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }
    // Announced when the person picks another tab.
    void setMoments(Moments* moments) { moments_ = moments; }

    // The three pieces, in the bar's coordinates: each gutter without its outer padding.
    QRectF leadingGutter() const;
    QRectF centre() const;
    QRectF trailingGutter() const;
    // A control by its accessible name; null when the bar does not show it.
    QAbstractButton* control(const QString& accessibleName) const;
    QAbstractButton* tabButton(IslandTab tab) const;
    RecordingBadge* badge() const { return badge_; }
    BatteryGutterView* battery() const { return battery_; }
    QRectF highlight() const { return highlight_; }
    // How far the agents count has rolled from its former number, 0 to 1; none while it stands.
    std::optional<double> countRoll() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();
    void pressTab(IslandTab tab);
    void selectionChanged();
    void showRoll();
    QAbstractButton* iconButton(const char* symbol, const QColor& tint, const QString& label,
                                std::function<void()> action);
    double idealWidth() const;
    double origin() const;

    TopBarInputs inputs_;
    IslandUiState& uiState_;
    Moments* moments_ = nullptr;
    int sessions_ = 0;
    DictationActivity dictation_;
    std::optional<BatteryState> batteryState_;
    bool showsPercentage_ = true;
    bool reduceMotion_ = false;

    std::vector<QWidget*> leading_;
    std::vector<QWidget*> trailing_;
    RecordingBadge* badge_ = nullptr;
    BatteryGutterView* battery_ = nullptr;
    QRectF highlight_;
    QRectF highlightFrom_;
    QRectF highlightTo_;
    MotionAnimation* slide_ = nullptr;
    std::optional<int> rollFrom_;
    MotionAnimation* roll_ = nullptr;
};

}  // namespace corvane
