#pragma once

#include <QGraphicsView>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "CorvaneApp/CompactSides/CompactSides.hpp"
#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"

class QGraphicsProxyWidget;
class QGraphicsScene;

namespace corvane {

class IslandAppearance;

// The settings' picture of the island: the closed island (the two compact views either side of the
// camera) and the open one (the expanded view at the stored width), both the island's real views
// over its live models, with a fresh UI state of their own. The open picture stands in a graphics
// view and is only ever scaled down, by min(offered width ÷ panel width, 1); clicks reach its
// controls, keys never do. Main thread.
class IslandPreview final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kOpenHeight = 300;
    static constexpr double kNominalColumn = 520;

    struct Parts {
        WidgetRegistry registry;
        CompactSideSources compact;
        ExpandedIslandSources open;
        IslandAppearance* appearance = nullptr;
        // The open island's measures on the island's screen now (its panel width already clamped).
        std::function<ExpandedIslandScreen()> measures;
    };

    explicit IslandPreview(Parts parts, QWidget* parent = nullptr);
    ~IslandPreview() override;

    IslandUiState& uiState() { return *ui_; }
    IslandExpandedView* expanded() const { return expanded_; }
    QWidget* leading() const { return leading_; }
    QWidget* trailing() const { return trailing_; }
    QGraphicsView* openView() const { return view_; }
    QGraphicsProxyWidget* openProxy() const { return proxy_; }
    // The open picture's width and its scale now.
    double openWidth() const { return measures_.panelWidth; }
    double scale() const;

    // The models changed: the pictures read them again.
    void refresh();

    // Whether `widget` stands inside a picture of the island, where no key may act.
    static bool isPicture(const QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    Parts parts_;
    std::unique_ptr<IslandUiState> ui_;
    ExpandedIslandScreen measures_;
    CompactSide* leading_ = nullptr;
    CompactSide* trailing_ = nullptr;
    QWidget* openFrame_ = nullptr;
    IslandExpandedView* expanded_ = nullptr;
    QGraphicsScene* scene_ = nullptr;
    QGraphicsView* view_ = nullptr;
    QGraphicsProxyWidget* proxy_ = nullptr;
};

}  // namespace corvane
