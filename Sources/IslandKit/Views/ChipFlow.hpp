#pragma once

#include <QLayout>
#include <QList>
#include <vector>

namespace corvane {

// Sets chips left to right and wraps them into as many rows as the width needs. Every chip keeps
// its ideal size: a chip that makes a row exactly as wide as offered stays on it, a chip wider
// than the width gets a row of its own and is never shrunk. Rows are left-aligned; the chips of
// a row are centred on its tallest chip. Nothing is cached: each question lays the rows out anew.
class ChipFlow final : public QLayout {
    Q_OBJECT
public:
    struct Row {
        std::vector<int> indices;
        double width = 0;
        double height = 0;
    };

    ChipFlow(double spacing, double rowSpacing, QWidget* parent = nullptr);
    ~ChipFlow() override;

    // The rows of the chips within `maxWidth` (infinity: one row).
    std::vector<Row> rows(double maxWidth) const;
    // The size the chips take within `maxWidth`: the widest row (at most `maxWidth`) and the rows'
    // heights with the gaps between them.
    QSizeF sizeThatFits(double maxWidth) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(items_.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    double spacing_;
    double rowSpacing_;
    QList<QLayoutItem*> items_;
};

}  // namespace corvane
