#pragma once

#include <QAbstractButton>
#include <string>

namespace corvane {

// One tab of a sidebar: a symbol and a title, drawn with the selection's rounded fill when
// selected. It takes the width its column gives it and elides a title that does not fit.
class SideTab final : public QAbstractButton {
    Q_OBJECT
public:
    // Where the symbol's square and the title sit, from the tab's left edge.
    static constexpr int kSymbolLeft = 10;
    static constexpr int kSymbolSize = 18;
    static constexpr int kTitleLeft = kSymbolLeft + kSymbolSize + 9;

    SideTab(QString title, std::string symbol, QString help, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Off when the owner draws one sliding selection fill behind all its tabs.
    void setDrawsSelectionFill(bool draws);
    const std::string& symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    std::string symbol_;
    bool selected_ = false;
    bool drawsSelectionFill_ = true;
};

}  // namespace corvane
