/*
 * Builds the window-layout objects from the bottom up and takes them down in reverse. Later
 * objects are handed references or raw pointers to earlier ones, so an earlier object has to
 * outlive those built on it. The drag comes last because its services need both the model and the
 * desktop pointer.
 */
#include "CorvaneApp/Shell/WindowLayoutParts.hpp"

#include <QGuiApplication>
#include <QPointer>

#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "CorvaneApp/Shell/AfterFirstFrame.hpp"
#include "CorvaneApp/WindowLayouts/WindowDragToIsland.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutsMenu.hpp"
#include "CorvaneApp/WindowLayouts/WindowMover.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {

WindowLayoutParts::WindowLayoutParts(Hooks hooks) {
    windows_ = WindowSystem::makeDefault();
    mover_ = WindowMover::desktop(*windows_);
    model_ = std::make_unique<WindowLayoutModel>(*hooks.defaults, *mover_, hooks.hotkeys);
    // Each global shortcut is a grab the display server answers in turn; none is pressed before the
    // island is up, so they are taken once its first frame is out.
    QPointer<WindowLayoutModel> model(model_.get());
    // The QPointer turns the callback into a no-op when the model is gone before the first frame.
    AfterFirstFrame::run(model_.get(), [model] {
        if (model) model->applyShortcuts();
    });
    menu_ = std::make_unique<WindowLayoutsMenu>(*model_, hooks.openSettings);
    // On other platforms pointer_ stays null, and so does services.desktop.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) pointer_ = DesktopPointer::x11();
    WindowDragToIsland::Services services;
    services.model = model_.get();
    services.desktop = pointer_.get();
    services.layer = hooks.layer;
    IslandDisplayPolicy* policy = hooks.displayPolicy;
    // Screens and settings are read afresh on each call; policy is captured as a raw pointer, so
    // it has to be non-null and valid whenever this runs.
    services.islandScreen = [policy]() -> std::optional<WindowDragToIsland::IslandScreen> {
        const std::vector<ScreenFacts> screens = ScreenFacts::current();
        const auto index = IslandScreenChoice::target(screens, policy->settings());
        if (!index) return std::nullopt;
        const ScreenFacts& facts = screens[*index];
        return WindowDragToIsland::IslandScreen{
            {WindowMover::screenRect(facts.frame), WindowMover::screenRect(facts.visibleFrame)},
            facts.islandMetrics().notchHeight};
    };
    services.reduceMotion = hooks.reduceMotion;
    services.trace = hooks.trace;
    drag_ = std::make_unique<WindowDragToIsland>(std::move(services));
    drag_->start();
}

WindowLayoutParts::~WindowLayoutParts() {
    // The drag was handed raw pointers to pointer_ and model_, so it goes before both; windows_
    // goes last because mover_ was made from it.
    drag_.reset();
    pointer_.reset();
    menu_.reset();
    model_.reset();
    mover_.reset();
    windows_.reset();
}

}  // namespace corvane
