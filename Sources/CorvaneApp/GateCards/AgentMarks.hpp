#pragma once

#include <QWidget>
#include <string_view>

class QPainter;

namespace corvane {

// The path data of the two agents' marks, drawn in a 24-unit box. Our own simple geometric
// shapes: an eight-armed star for Claude Code, a prompt sign with a spark for Codex.
inline constexpr std::string_view kClaudeMarkPath =
    "M10.79 2.17a1.21 1.21 0 0 1 2.41 0L13.38 8.67L18.1 4.2a1.21 1.21 0 0 1 1.71 1.71L15.33 10.62L21.83 10.79"
    "a1.21 1.21 0 0 1 0 2.41L15.33 13.38L19.8 18.1a1.21 1.21 0 0 1 -1.71 1.71L13.38 15.33L13.21 21.83\n"
    "a1.21 1.21 0 0 1 -2.41 0L10.62 15.33L5.9 19.8a1.21 1.21 0 0 1 -1.71 -1.71L8.67 13.38L2.17 13.21"
    "a1.21 1.21 0 0 1 0 -2.41L8.67 10.62L4.2 5.9a1.21 1.21 0 0 1 1.71 -1.71L10.62 8.67z";
inline constexpr std::string_view kCodexMarkPath =
    "M3.6 6.4l2.1-2.1l7.7 7.7l-7.7 7.7l-2.1-2.1l5.6-5.6z\n"
    "m9.9 10.6h6a1.5 1.5 0 0 1 0 3h-6a1.5 1.5 0 0 1 0-3z\n"
    "M18.5 2.5c1.38 0 2.5 1.12 2.5 2.5c0 1.38-1.12 2.5-2.5 2.5c-1.38 0-2.5-1.12-2.5-2.5c0-1.38 1.12-2.5 2.5-2.5z";

// Fill the mark, its ink fitted and centred in `square`.
void paintClaudeMark(QPainter& painter, const QRectF& square, const QWidget* view);
void paintCodexMark(QPainter& painter, const QRectF& square);

// A mark in a square of `size` points, hidden from accessibility.
class AgentMarkView final : public QWidget {
    Q_OBJECT
public:
    enum class Mark { claude, codex };
    AgentMarkView(Mark mark, double size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Mark mark_;
    double size_;
};

}  // namespace corvane
