#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "CorvaneApp/Views/WhatsNewRules/WhatsNew.hpp"
#include "Foundation/Clock.hpp"

class QTimer;

namespace corvane {

class PillButton;
class CardMascot;
class CardText;

// Where the what's-new card's arrival stands: each row's arrival (0 hidden, 1 in place), the
// sparkles' arrival (a spring that overshoots 1) and how far they are into a twinkle (0 at rest,
// 1 in the twinkle pose).
struct WhatsNewPose {
    std::vector<double> rows;
    double sparkles = 1;
    double twinkle = 0;
    bool operator==(const WhatsNewPose&) const = default;
};

// The arrival sequence as a function of the time since it began: a pause, the sparkles spring in,
// the rows fade in and rise one after another, a pause, then three twinkles. Before it begins and
// after it ends the card is complete.
namespace WhatsNewArrival {

inline constexpr double firstPause = 0.18;
inline constexpr double rowPause = 0.09;
inline constexpr double twinklePause = 0.35;
inline constexpr double twinkleUp = 0.28;
inline constexpr double twinkleCycle = 0.78;
inline constexpr int twinkles = 3;

WhatsNewPose complete(size_t rows);
WhatsNewPose at(double seconds, size_t rows);
double duration(size_t rows);

}  // namespace WhatsNewArrival

// The link under the rows that opens the version's full list of changes in the browser.
class WhatsNewMoreLink final : public QAbstractButton {
    Q_OBJECT

public:
    WhatsNewMoreLink(long long moreCount, std::string version, QWidget* parent = nullptr);

    const std::string& address() const { return address_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string address_;
};

// How the what's-new card is shown and whom it tells.
struct WhatsNewCardOptions {
    std::function<void()> onDismiss;
    // The card plays its arrival when it comes on screen; otherwise it is complete at once.
    bool arrives = false;
    // The desktop asked for less motion: complete at once, no hop.
    bool reduceMotion = false;
    std::shared_ptr<Clock> clock = Clock::steady();
};

// The card the open island shows once after an update: the excited mascot with three sparkles,
// the version's label and title, up to four rows, the more link and "Got it". It draws the card it
// is given, plays its arrival and reports the dismissal; the host shows and removes it.
class WhatsNewCard final : public QWidget {
    Q_OBJECT

public:
    using Options = WhatsNewCardOptions;

    explicit WhatsNewCard(WhatsNew::Card card, Options options = {}, QWidget* parent = nullptr);
    ~WhatsNewCard() override;

    const WhatsNew::Card& card() const { return card_; }
    const WhatsNewPose& pose() const { return pose_; }
    bool isArriving() const { return arriving_; }

    // Brings the arrival to the clock's time (the card's frame timer calls it).
    void stepArrival();
    // Ends the arrival at once in its final state, without animation.
    void cancelArrival();

    CardMascot* mascot() const { return mascot_; }
    PillButton* gotIt() const { return gotIt_; }
    WhatsNewMoreLink* moreLink() const { return moreLink_; }
    // The row plates, in the order of the items.
    const std::vector<QWidget*>& rows() const { return rows_; }
    CardText* title() const { return title_; }

    // Where each sparkle is drawn in the card, for its size, angle and offset.
    struct Sparkle {
        double size;
        double angle;
        QPointF offset;
        Qt::Alignment alignment;
    };
    static const std::vector<Sparkle>& sparkles();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class SparkleLayer;
    class ArrivingRow;

    void beginArrival();
    void applyPose(const WhatsNewPose& pose);

    WhatsNew::Card card_;
    Options options_;
    WhatsNewPose pose_;
    bool arriving_ = false;
    bool began_ = false;
    Clock::TimePoint start_{};
    QTimer* frames_ = nullptr;
    CardMascot* mascot_ = nullptr;
    CardText* title_ = nullptr;
    PillButton* gotIt_ = nullptr;
    WhatsNewMoreLink* moreLink_ = nullptr;
    SparkleLayer* sparkleLayer_ = nullptr;
    std::vector<QWidget*> rows_;
    std::vector<ArrivingRow*> arrivingRows_;
};

}  // namespace corvane
