#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/PanelNotice/InfoLabel.hpp"

namespace corvane {

class SnapshotTransition;

// What a presentable notch offers its callers: the presenter's three moves.
class PanelControllable {
public:
    virtual ~PanelControllable() = default;
    virtual void expand(const PanelScreen& screen, IslandPanel::Completion done) = 0;
    virtual void compact(const PanelScreen& screen, IslandPanel::Completion done) = 0;
    virtual void hide(IslandPanel::Completion done) = 0;
};

// A ready-made notice in the island: an icon, a title and an optional description when expanded,
// and labels beside the housing when compact. It owns its own presenter.
class PanelNotice final : public QObject, public PanelControllable {
    Q_OBJECT
public:
    struct Arguments {
        std::optional<InfoLabel> icon;
        std::string title;  // a gettext msgid
        std::optional<std::string> description;
        // Not given: the icon stands beside the housing too, and the notice converts between
        // compact and expanded directly, the icon travelling between its two places.
        std::optional<std::optional<InfoLabel>> compactLeading;
        std::optional<InfoLabel> compactTrailing;
        PanelHoverBehavior hoverBehavior;
        PanelStyle style;
    };

    PanelNotice(Arguments arguments, std::unique_ptr<PanelTimers> timers, PanelWindowLayer* layer = nullptr);
    ~PanelNotice() override;

    static constexpr double rowHeight = 40;
    static constexpr double rowSpacing = 10;

    IslandPanel& presenter() { return *presenter_; }
    const std::optional<InfoLabel>& icon() const { return icon_; }
    const std::string& title() const { return title_; }
    const std::optional<std::string>& description() const { return description_; }
    const std::optional<QColor>& textColor() const { return textColor_; }
    const std::optional<InfoLabel>& compactLeading() const { return compactLeading_; }
    const std::optional<InfoLabel>& compactTrailing() const { return compactTrailing_; }
    bool shouldSkipHideWhenConverting() const { return shouldSkipHideWhenConverting_; }
    // While the icon and the leading side are one label and conversions are direct, one widget
    // draws it: it sits in the face the state shows and, during a conversion, travels between its
    // two places above the island. None otherwise.
    bool sharesIcon() const;
    InfoLabelView* sharedIconView();
    // The icon's travel between its places, 0 to 1; running only during a direct conversion.
    const MotionAnimation& iconFlight() const { return *flight_; }

    void setIcon(std::optional<InfoLabel> icon);
    void setTitle(std::string title);
    void setDescription(std::optional<std::string> description);
    void setTextColor(std::optional<QColor> color);
    // Each side switches the presenter's side off while it has no label.
    void setCompactLeading(std::optional<InfoLabel> label);
    void setCompactTrailing(std::optional<InfoLabel> label);

    void expand(const PanelScreen& screen, IslandPanel::Completion done = {}) override;
    void compact(const PanelScreen& screen, IslandPanel::Completion done = {}) override;
    void hide(IslandPanel::Completion done = {}) override;

signals:
    void changed();

private:
    void announce();
    void stateChanged(PanelState state);
    void claimIcon(QWidget* face);
    QRect iconPlace(QWidget* face, QWidget* root) const;

    std::optional<InfoLabel> icon_;
    std::string title_;
    std::optional<std::string> description_;
    std::optional<QColor> textColor_;
    std::optional<InfoLabel> compactLeading_;
    std::optional<InfoLabel> compactTrailing_;
    bool shouldSkipHideWhenConverting_ = false;
    QPointer<InfoLabelView> sharedIcon_;
    PanelState lastState_ = PanelState::hidden;
    MotionAnimation* flight_;
    QPointer<QWidget> flightTarget_;
    QRect flightStart_;
    std::unique_ptr<IslandPanel> presenter_;
};

// The expanded row: the icon, the title over the description, then empty room.
class InfoView final : public QWidget {
    Q_OBJECT
public:
    explicit InfoView(PanelNotice& info, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    InfoLabelView* iconView() const { return icon_; }
    // The title's and the description's colours where this row is drawn.
    QColor titleColor() const;
    QColor descriptionColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QRectF textRect() const;

    PanelNotice& info_;
    QPointer<InfoLabelView> icon_;
};

// One side beside the housing: its label, brought in and out with a blur, a scale and a fade.
class InfoCompactView final : public QWidget {
    Q_OBJECT
public:
    InfoCompactView(PanelNotice& info, bool leading, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    InfoLabelView* labelView() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    PanelNotice& info_;
    bool leading_;
    QPointer<InfoLabelView> label_;
    SnapshotTransition* transition_;
    QSize size_;
};

}  // namespace corvane
