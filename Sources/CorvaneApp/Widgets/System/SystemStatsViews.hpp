#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Widgets/System/SystemStatsWidgetModel.hpp"

class QVBoxLayout;
class QHBoxLayout;

namespace corvane {

class MotionAnimation;

// One load ring: a track, an arc drawn in after a short stagger, the figure in its centre and the
// label under it.
class LoadRing final : public QWidget {
    Q_OBJECT
public:
    LoadRing(QString label, int order, std::optional<double> percent, QColor tint, QString detail, bool reduceMotion,
             QWidget* parent = nullptr);
    void setReading(std::optional<double> percent, QColor tint, QString detail);

    QString label() const { return label_; }
    std::optional<double> percent() const { return percent_; }
    QColor tint() const { return tint_; }
    double drawn() const;
    QString centreText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {10, sizeHint().height()}; }

    static QColor cpuTint(double percent);
    static QColor memoryTint(double percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();
    double target() const;

    QString label_;
    int order_;
    std::optional<double> percent_;
    QColor tint_;
    QString detail_;
    bool reduceMotion_;
    MotionAnimation* drawn_;
};

// The busiest applications under the rings, fitted to the room the island yields.
class CPUByAppView final : public QWidget {
    Q_OBJECT
public:
    struct Row {
        CPUBreakdown::Line line;
        std::string name;
        int percent = 0;
    };
    CPUByAppView(CPUByApp apps, double room, QWidget* parent = nullptr);

    static double captionHeight();
    static double rowHeight();
    static int maxLines(double room);
    static std::vector<Row> rows(const CPUBreakdown& fitted);
    // The caption's trailing note, or none; whether anything shows at all.
    std::optional<QString> note() const { return note_; }
    const std::vector<Row>& shownRows() const { return rows_; }
    bool showsAnything() const { return shows_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool shows_ = false;
    std::optional<QString> note_;
    std::vector<Row> rows_;
};

// The icons of process groups, looked up in the desktop's icon theme once per group and kept, at
// most 64 of them (the 65th empties the cache first). Main thread.
namespace ProcessGroupIcon {
QImage image(const ProcessGroup& group);
size_t cachedCount();
}  // namespace ProcessGroupIcon

// The stats card for given values: header, rings and busiest applications, on the home-card ground.
class SystemStatsContent final : public QWidget {
    Q_OBJECT
public:
    SystemStatsContent(std::optional<SystemStats> stats, CPUByApp apps, double room, bool reduceMotion,
                       QWidget* parent = nullptr);
    const std::vector<LoadRing*>& rings() const { return rings_; }
    CPUByAppView* apps() const { return apps_; }
    void replaceApps(CPUByAppView* apps) { apps_ = apps; }
    void refit();

private:
    std::vector<LoadRing*> rings_;
    CPUByAppView* apps_ = nullptr;
};

// The card over the stats model: rebuilt whenever the model's figures or busy list change.
class SystemStatsSectionView final : public QWidget {
    Q_OBJECT
public:
    SystemStatsSectionView(SystemStatsWidgetModel& model, QWidget* parent = nullptr);
    SystemStatsContent* content() const { return content_; }

private:
    void rebuild();

    QPointer<SystemStatsWidgetModel> model_;
    QVBoxLayout* layout_;
    SystemStatsContent* content_ = nullptr;
    std::optional<SystemStats> shownStats_;
    CPUByApp shownApps_;
};

}  // namespace corvane
