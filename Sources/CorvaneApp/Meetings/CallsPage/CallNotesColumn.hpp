#pragma once

#include <QWidget>
#include <vector>

namespace corvane {

// A column of rows for the notes tab's cards: each row wraps at the width it is given and keeps
// its own space above and below, its indent, and a hairline over it when asked. A row that is a
// jump to the transcript is widened by the jump's reach at both sides, so its label stays in line
// with the rows around it.
class CallNotesColumn : public QWidget {
    Q_OBJECT

public:
    struct Row {
        QWidget* view = nullptr;
        double above = 0;
        double below = 0;
        double indent = 0;
        double reach = 0;       // how far the row's view reaches past the column at both sides
        bool hairline = false;  // a 1-point line over the row's top edge
        bool natural = false;   // kept at its own width, at the leading or trailing edge
        bool trailing = false;
    };

    explicit CallNotesColumn(QWidget* parent = nullptr);

    // Paddings around the rows.
    void setPadding(double top, double side, double bottom);
    void setHairlineAlpha(double alpha) { hairlineAlpha_ = alpha; }
    void addRow(Row row);
    void addSpace(double height);
    const std::vector<Row>& rows() const { return rows_; }
    // The hairlines drawn now, in the column's coordinates.
    std::vector<QRectF> hairlines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

    double top_ = 0;
    double side_ = 0;
    double bottom_ = 0;

private:
    double lay(double width, bool place) const;
    std::vector<Row> rows_;
    double hairlineAlpha_ = 0.04;
};

}  // namespace corvane
