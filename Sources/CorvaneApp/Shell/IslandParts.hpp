#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

class AgentsWidgets;
class AppModel;
class CrashReporterController;
struct NotesBannerSource;
struct IslandCalls;
struct IslandDictation;
class DefaultsStore;
class IslandController;
class PanelWindowLayer;
class ScreenParts;
class SharedParts;
class UsageCounter;
class WidgetParts;
class WindowSystem;

// The island over the session model, its usage alerts, the look settings and every widget: its own
// window connection and panel layer, the controller, the open panel's drops onto the shelf, and the
// frame-loop check a launch may ask for. The one-off cards are shown on it.
class IslandParts final : public QObject {
public:
    struct Hooks {
        AppModel* model = nullptr;
        DefaultsStore* defaults = nullptr;
        SharedParts* shared = nullptr;
        ScreenParts* screens = nullptr;
        WidgetParts* widgets = nullptr;
        AgentsWidgets* agents = nullptr;
        UsageCounter* usage = nullptr;
        CrashReporterController* crashes = nullptr;
        // The ongoing call shown in the pill; none shows no call.
        IslandCalls* calls = nullptr;
        // The notes of calls: the pill's mark, the last call's glance.
        IslandCallNotes* callNotes = nullptr;
        // Dictation's overlay, badge and compact indicator; none shows no dictation.
        IslandDictation* dictation = nullptr;
        // The call notes banner that heads every tab of the open island; none shows none.
        NotesBannerSource* notesBanner = nullptr;
        std::function<void()> openSettings;
        std::function<void(const std::string& pane, const std::optional<std::string>& anchor)> openSettingsNamed;
    };

    explicit IslandParts(Hooks hooks, QObject* parent = nullptr);
    ~IslandParts() override;

    IslandController& controller() { return *island_; }
    PanelWindowLayer* layer() const { return layer_.get(); }

private:
    std::unique_ptr<WindowSystem> windows_;
    std::unique_ptr<PanelWindowLayer> layer_;
    std::unique_ptr<IslandController> island_;
};

}  // namespace corvane
