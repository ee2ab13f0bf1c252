#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "CorvaneApp/Widgets/Repository/RepositoryWidgetModel.hpp"

namespace corvane {

// The repository widget's section of the Agents tab: one compact row per repository, with its
// branch or the operation in progress, what changed, how far it is ahead of or behind its
// upstream, and its folder name. It only shows; resting the pointer on a row tells its full path.
class RepositorySectionView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowSpacing = 6;
    static constexpr int kInsetX = 9;
    static constexpr int kInsetY = 6;
    static constexpr int kItemSpacing = 9;
    static constexpr int kCounterSpacing = 3;
    static constexpr int kDot = 5;
    static constexpr int kMinimumGap = 4;
    static constexpr double kCornerRadius = 8;

    explicit RepositorySectionView(RepositoryWidgetModel& model, QWidget* parent = nullptr);

    // Height of one row, and the rectangle of each row at the current width.
    int rowHeight() const;
    std::vector<QRect> rowRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void paintRow(QPainter& painter, const QRect& rect, const RepositoryWidgetModel::Repository& repository);

    QPointer<RepositoryWidgetModel> model_;
};

}  // namespace corvane
