#include "CorvaneApp/Shell/ClipboardParts.hpp"

#include <unistd.h>

#include "CorvaneApp/Meetings/NotesBanner/CallNotesTyping.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidget.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/SyntheticKeys/PasteService.hpp"
#include "Platform/Windows/FrontApplication.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {

ClipboardParts::ClipboardParts(Hooks hooks) {
    windows_ = WindowSystem::makeDefault();
    paste_ = PasteService::over(hooks.syntheticKeys);
    paste_->onOpenAccessibilitySettings = hooks.openAccessibilitySettings;
    ClipboardWidgetModel::Services services;
    services.clipboard = hooks.clipboard;
    services.clock = hooks.clock;
    services.frontApplication = [windows = windows_.get(), installed = hooks.installed] {
        return clipboardSourceApplication(*windows, *installed, getpid());
    };
    services.paste = paste_.get();
    services.hotkeys = hooks.hotkeys;
    services.moments = hooks.moments;
    services.usage = hooks.usage;
    services.firstSteps = hooks.firstSteps;
    // While the notes card's jot field has the keyboard, the clipboard's keys let everything through.
    services.callNotesTyping = [] { return CallNotesTyping::isActive(); };
    model_ = std::make_shared<ClipboardWidgetModel>(*hooks.defaults, ClipboardHistory{}, std::move(services));
    model_->start();
    hooks.copy->setHistory(model_);
    widget_ = std::make_shared<ClipboardWidget>(*model_, hooks.trace);
}

ClipboardParts::~ClipboardParts() {
    widget_.reset();
    model_.reset();
    paste_.reset();
    windows_.reset();
}

}  // namespace corvane
