#pragma once

#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "Foundation/Clock.hpp"
#include "Island/DropBoxLayout.hpp"
#include "IslandKit/Mascot/MascotShapes.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

class IslandDropState;
class MascotBlink;

// The texts of a choice for a count of dragged items: its chip label and its one-line caption.
struct DropChoiceTexts {
    std::function<std::string(const DropChoice&, long long count)> label;
    std::function<std::string(const DropChoice&, long long count)> caption;

    // Both the choice's own name.
    static DropChoiceTexts byName();
    // The choice's own chip label and caption for the count, in the person's language.
    static DropChoiceTexts localized();
};

// The target that shows lit: while the drag is over the box, the one under the pointer, or the
// shelf when there is none (the hit test's answer for every other point of the box); none in the
// other phases.
std::optional<DropBoxTarget> litPocketTarget(std::optional<DropBox::Phase> phase,
                                             const std::optional<DropBoxTarget>& over);
// The symbol of an action box; "square.dashed" for a choice without one of its own.
std::string pocketActionSymbol(const DropChoice& choice);
// Texts joined as alternatives ("A, B, or C") in the current language.
std::string joinAlternatives(const std::vector<std::string>& texts);
// What a screen reader says for the box and its offer.
std::string pocketSpokenDescription(const DropOffer& offer, const DropChoiceTexts& texts);
// The tint of a landed note: done when its work finished, else running when it is good news and
// needs when it is not.
QColor pocketNoteTint(const DropBoxNote& note);
// Keeps the known frame unless the new one has a width; what the box reports its frame through.
std::optional<QRectF> combinePocketFrame(const std::optional<QRectF>& known, const QRectF& next);

// The box under the notch while something is dragged toward it: the Shelf tile, the
// caption, the format chips and the action boxes of the offer, the target under the pointer lit;
// after a drop, the landed note in their place. It draws only what the island's state holds and
// writes back one thing: the box's frame in the panel window's coordinates, for the hit test.
//
// The widget reaches `surfaceReach` beyond the box on every side, where the island's surface shows;
// boxRect() is the box itself. Every animation is read off one clock, so pictures of any moment can
// be drawn without waiting.
class DropBoxView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double surfaceReach = 70;

    explicit DropBoxView(IslandDropState& state, QWidget* parent = nullptr);
    ~DropBoxView() override;

    void setTexts(DropChoiceTexts texts);
    void setSurface(IslandSurface surface, bool compositorRuns = true);
    void setReduceMotion(bool reduceMotion);
    bool reduceMotion() const { return reduceMotion_; }
    void setClock(std::shared_ptr<Clock> clock);

    // The box in the widget's coordinates: 540 wide (less when the widget is too narrow), as tall as
    // the offer's layout, centred, `surfaceReach` from the top.
    QRectF boxRect() const;
    QSize sizeHint() const override;
    ColorScheme scheme() const;

    // The drawn chips and action boxes, in the box's coordinates.
    std::vector<QRectF> chipFrames() const;
    std::vector<QRectF> actionFrames() const;

    // The work display: its level as the timeline last drew it, whether the pour played, and how
    // often the timeline redraws (none while it is paused).
    bool showsWork() const { return work_.has_value(); }
    double workLevel() const;
    bool poured() const { return work_ && work_->pourStart.has_value(); }
    std::optional<int> timelineInterval() const;
    // Where the work display draws, in the box's coordinates: the mascot as it hops or shakes now,
    // and the progress bar's track (none when the work failed).
    struct WorkGeometry {
        QRectF mascot;
        QRectF text;
        QFont font;
        std::optional<QRectF> bar;
    };
    std::optional<WorkGeometry> workGeometry() const;
    // One frame of every running animation at the clock's time, as the frame timer does.
    void tick();

    // Stops reporting and clears the reported frame: the box is going.
    void leave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct WorkDisplay {
        DropBoxNote::Work work = DropBoxNote::Work::going;
        double started = 0;
        double timeline = 0;
        double changedAt = 0;
        std::optional<double> pourStart;
        bool shine = false;
        double raysFrom = 0;
        double raysChangedAt = -1e9;
    };
    struct Fade {
        double start = -1e9;
        MotionCurve curve;
        double progress(double now) const;
        bool running(double now) const;
    };

    double now() const;
    void stateChanged();
    void noteChanged();
    void reportFrame();
    void updateTimer();
    bool animating() const;
    double litAmount(const DropBoxTarget& target) const;
    DropBoxTarget targetOfChoice(const DropChoice& choice) const;
    std::string label(const DropChoice& choice) const;

    void paintPlaces(QPainter& p, const DropBoxLayout& layout) const;
    void paintTile(QPainter& p, const QRectF& r, const DropBoxTarget& target, const char* symbol, const QString& label,
                   bool wide, const QString& subline = {}) const;
    void paintOutline(QPainter& p, const QRectF& r, double lit, const QColor& tint) const;
    void paintChip(QPainter& p, const QRectF& r, const DropChoice& choice) const;
    void paintActionBox(QPainter& p, const QRectF& r, const DropChoice& choice) const;
    void paintLanded(QPainter& p, const QRectF& r, const DropBoxNote& note) const;
    void paintWork(QPainter& p, const QRectF& r, const DropBoxNote& note, const QColor& tint) const;

    IslandDropState& state_;
    DropChoiceTexts texts_ = DropChoiceTexts::localized();
    IslandSurface surface_ = IslandSurface::black;
    bool compositorRuns_ = true;
    bool reduceMotion_ = false;
    std::shared_ptr<Clock> clock_ = Clock::steady();
    Clock::TimePoint origin_;
    bool leaving_ = false;

    std::optional<DropBoxTarget> lit_;
    std::optional<DropBoxTarget> litBefore_;
    Fade litFade_;
    std::optional<DropBoxNote> shownNote_;
    Fade noteFade_;
    std::optional<WorkDisplay> work_;
    QTimer frames_;
    MascotBlink* blink_ = nullptr;
};

}  // namespace corvane
