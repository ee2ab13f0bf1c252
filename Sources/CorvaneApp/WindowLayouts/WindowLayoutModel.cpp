/*
 * Loads the layout switches and key bindings from the defaults store, keeps them stored, and
 * places the front window on request. The constructor registers no hot keys; that waits for the
 * first applyShortcuts. Setters that affect hot keys store the new value and then call
 * applyShortcuts, which rebuilds the registrations and emits changed. A hot key leads to perform,
 * which moves the window and passes the old and new frames to remember; restore later takes the
 * entry out of that same list.
 */
#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"

#include <QPointer>
#include <cmath>

#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"
#include "WindowLayouts/WindowLayout.hpp"

namespace corvane {

namespace {

// Each of the four values may differ by less than 2, so x at 100 and 101.5 match while 100 and 102
// do not.
bool sameFrame(const LayoutRect& a, const LayoutRect& b) {
    return std::abs(a.x - b.x) < 2 && std::abs(a.y - b.y) < 2 && std::abs(a.width - b.width) < 2 &&
           std::abs(a.height - b.height) < 2;
}

}  // namespace

WindowLayoutModel::WindowLayoutModel(DefaultsStore& defaults, WindowMover& mover, HotkeyCenter* hotkeys,
                                     QObject* parent)
    : QObject(parent), defaults_(defaults), mover_(mover), hotkeys_(hotkeys) {
    enabled_ = Defaults::boolValue(defaults_, kEnabledKey, true);
    shortcutsEnabled_ = Defaults::boolValue(defaults_, kShortcutsKey, true);
    greenButtonEnabled_ = Defaults::boolValue(defaults_, kGreenButtonKey, true);
    for (const WindowLayoutAction& action : WindowLayoutAction::allCases())
        shortcuts_[action] = Defaults::binding(defaults_, action.defaultsKey(), defaultShortcut(action));
}

WindowLayoutModel::~WindowLayoutModel() {
    for (auto& [action, hotkey] : registrations_) hotkey->unregister();
}

GlobalHotkey::Binding WindowLayoutModel::defaultShortcut(const WindowLayoutAction& action) {
    return {action.defaultKeyCode(), WindowLayoutAction::kDefaultModifiers};
}

// The objects stay in the map after being unregistered, so a non-null result does not mean the key
// is active.
const GlobalHotkey* WindowLayoutModel::registration(const WindowLayoutAction& action) const {
    auto found = registrations_.find(action);
    return found == registrations_.end() ? nullptr : found->second.get();
}

void WindowLayoutModel::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    defaults_.set(kEnabledKey, on);
    applyShortcuts();
}

void WindowLayoutModel::setShortcutsEnabled(bool on) {
    if (on == shortcutsEnabled_) return;
    shortcutsEnabled_ = on;
    defaults_.set(kShortcutsKey, on);
    applyShortcuts();
}

// No hot key depends on this switch, so the signal is enough.
void WindowLayoutModel::setGreenButtonEnabled(bool on) {
    if (on == greenButtonEnabled_) return;
    greenButtonEnabled_ = on;
    defaults_.set(kGreenButtonKey, on);
    emit changed();
}

// All old keys are released before a new one is taken, so a binding that passed from one action to
// another is free again. With either switch off this leaves no keys and no errors.
void WindowLayoutModel::applyShortcuts() {
    for (auto& [action, hotkey] : registrations_) hotkey->unregister();
    shortcutErrors_.clear();
    if (enabled_ && shortcutsEnabled_) {
        QPointer<WindowLayoutModel> self(this);
        for (const WindowLayoutAction& action : WindowLayoutAction::allCases()) {
            auto binding = shortcuts_.find(action);
            if (binding == shortcuts_.end()) continue;
            auto& hotkey = registrations_[action];
            if (!hotkey) hotkey = std::make_unique<GlobalHotkey>(hotkeys_);
            // The guarded pointer makes a key that fires after the model is gone do nothing.
            hotkey->registerHotkey(binding->second, [self, action] {
                if (self) self->perform(action);
            });
            // A refused key leaves its message under its action, and the loop goes on with the
            // rest.
            if (hotkey->lastError()) shortcutErrors_[action] = *hotkey->lastError();
        }
    }
    emit changed();
}

// Another action may already hold the binding: that is not checked here, so ask conflict first.
void WindowLayoutModel::setShortcut(const GlobalHotkey::Binding& binding, const WindowLayoutAction& action) {
    auto found = shortcuts_.find(action);
    if (found != shortcuts_.end() && found->second == binding) return;
    shortcuts_[action] = binding;
    Defaults::setBinding(defaults_, binding, action.defaultsKey());
    applyShortcuts();
}

std::optional<std::string> WindowLayoutModel::conflict(const GlobalHotkey::Binding& binding,
                                                       const WindowLayoutAction& action) const {
    for (const WindowLayoutAction& other : WindowLayoutAction::allCases()) {
        // An action's own present binding is no conflict with itself.
        if (other == action) continue;
        auto found = shortcuts_.find(other);
        if (found != shortcuts_.end() && found->second == binding)
            return l10n::tr("%@ is already used for %@.", {binding.displayName(), other.name()});
    }
    return std::nullopt;
}

void WindowLayoutModel::perform(const WindowLayoutAction& action) {
    auto window = mover_.frontWindow();
    if (!window) return;
    if (action.isRestore()) {
        restore(*window);
        return;
    }
    auto was = mover_.frame(*window);
    if (!was) return;
    auto screen = mover_.screen(*was);
    if (!screen) return;
    if (mover_.isFullScreen(*window)) return;
    const LayoutRect& bound = screen->visible;
    // Centring works from the window's present size; other layouts need only the visible area.
    // Restore has returned above, so the action must carry a layout when it is not centring.
    const LayoutRect target = action.isCentre() ? WindowLayouts::placement(was->size(), bound, bound)
                                                : WindowLayouts::frame(*action.layoutValue(), bound);
    auto now = mover_.move(*window, target, bound);
    if (!now) return;
    // The frame reported by move is kept rather than the target, because the next placement is
    // compared with it.
    remember(*window, *was, *now);
}

// Keeps one entry per window. Placed from A to B and then from B to C, a window has A as its frame
// and C as placed; dragged to D in between, it has D as its frame.
void WindowLayoutModel::remember(const LayoutWindow& window, const LayoutRect& was, const LayoutRect& now) {
    LayoutRect kept = was;
    for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
        if (!(it->window == window)) continue;
        // Placed again without being moved in between: the frame before the first placement stays.
        if (sameFrame(it->placed, was)) kept = it->frame;
        // A reverse iterator's base is one element further on, hence the next. The erase
        // invalidates the iterator, so the loop must end here.
        before_.erase(std::next(it).base());
        break;
    }
    before_.push_back({window, kept, now});
    while (before_.size() > kRemembered) before_.pop_front();
}

void WindowLayoutModel::restore(const LayoutWindow& window) {
    auto it = before_.rbegin();
    for (; it != before_.rend(); ++it)
        if (it->window == window) break;
    if (it == before_.rend()) return;
    const LayoutRect frame = it->frame;
    // The entry goes before the move, so a placement can be put back once, even if the move fails.
    // The frame was copied because the erase destroys it.
    before_.erase(std::next(it).base());
    // The id may have passed to another window since: never move that one.
    if (!mover_.isSameWindow(window)) return;
    // Bounds come from the old frame's screen, else the main screen, else the frame itself.
    LayoutRect bound = frame;
    if (auto screen = mover_.screen(frame))
        bound = screen->visible;
    else if (auto main = mover_.mainScreen())
        bound = main->visible;
    mover_.move(window, frame, bound);
}

}  // namespace corvane

#include "moc_WindowLayoutModel.cpp"
