#pragma once

#include <QWidget>
#include <string>

namespace corvane {

class TextLabel;

// The one-line header of a home card: a small symbol in the running colour, the card's title
// (a heading for screen readers) and, at the trailing end, whatever the card puts there.
class CardHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr int minimumHeight = 20;
    static constexpr int symbolColumn = 14;
    static constexpr double symbolSize = 10;
    static constexpr int titleSize = 12;

    // `trailing` may be null for a header without a trailing view; the header takes it as a child.
    CardHeader(std::string symbol, const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QWidget* symbolView() const { return symbolView_; }
    TextLabel* titleLabel() const { return title_; }
    QWidget* trailing() const { return trailing_; }

private:
    QWidget* symbolView_;
    TextLabel* title_;
    QWidget* trailing_;
};

}  // namespace corvane
