#pragma once

// moc cannot parse some C++20 library headers; it needs none of these.
#ifndef Q_MOC_RUN
#include "Foundation/Date.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#endif

#include <QColor>
#include <QFont>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class Clickable;

// The one-line readout of Claude Code's usage windows in the agents section: an icon, the
// five-hour and weekly windows and, for an old reading, its age. Nothing for no reading or one too
// old to trust. An old reading is a button that asks for a terminal with Claude Code, since the
// reading only refreshes while the agent runs in one. Redraws every 60 s.
class UsageLineView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 5;
    static constexpr int kPairSpacing = 3;

    explicit UsageLineView(QWidget* parent = nullptr);

    void setUsage(const std::optional<UsageSnapshot>& usage);
    const std::optional<UsageSnapshot>& usage() const { return usage_; }
    // The time the line is drawn for; the 60 s timer sets it to the clock's.
    void setNow(Date now);

    // One drawn piece of the line, left to right (tests read them back).
    struct Piece {
        std::string symbol;  // a symbol name, or empty for text
        std::string text;
        QFont font;
        QColor colour;
        int width = 0;
        // A figure that changes: its digits take equal cells, so the line does not shift.
        bool equalDigits = false;
    };
    const std::vector<Piece>& pieces() const { return pieces_; }
    bool isOld() const { return old_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // An old reading was pressed: open a terminal running Claude Code.
    void openTerminalRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The colours follow the scheme of the window the line ends up in.
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();

    std::optional<UsageSnapshot> usage_;
    Date now_;
    bool old_ = false;
    std::vector<Piece> pieces_;
    std::vector<int> gapsBefore_;
    QTimer tick_;
    Clickable* clickable_ = nullptr;
};

}  // namespace corvane
