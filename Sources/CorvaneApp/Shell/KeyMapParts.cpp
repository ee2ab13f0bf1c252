#include "CorvaneApp/Shell/KeyMapParts.hpp"

#include <QPointer>

#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapTips.hpp"

namespace corvane {

KeyMapParts::KeyMapParts(DefaultsStore& defaults, std::function<bool()> reduceMotion)
    : defaults_(defaults), tips_(std::make_unique<KeyMapTips>(defaults)) {
    keys_.reduceMotion = std::move(reduceMotion);
}

KeyMapParts::~KeyMapParts() = default;

void KeyMapParts::showClipboard(ClipboardWidgetModel& clipboard) {
    keys_.clipboard = [model = QPointer<ClipboardWidgetModel>(&clipboard)]() -> std::optional<QString> {
        if (!model) return std::nullopt;
        const auto name = model->hotkeyName();
        return name ? std::optional<QString>(QString::fromStdString(*name)) : std::nullopt;
    };
}

void KeyMapParts::settle() { tips_->settle(Defaults::boolValue(defaults_, "onboarding.completed", false)); }

}  // namespace corvane
