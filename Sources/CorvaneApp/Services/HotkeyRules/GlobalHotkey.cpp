/*
 * Registers global key combinations and runs an action when one is pressed. A GlobalHotkey holds
 * at most one registration, taken through a HotkeyCenter, which gives out the ids and keeps the
 * action and binding of each. The grabber reports a press by id, and fire looks up the action.
 * Suspending gives the grabs back but keeps the registrations, so that resuming can take them
 * again under the same ids.
 */
#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"

#include "Foundation/Log.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Text/Localization.hpp"

namespace corvane {

const std::map<uint32_t, std::string>& GlobalHotkey::Binding::keyNames() {
    static const std::map<uint32_t, std::string> names = [] {
        std::map<uint32_t, std::string> t{
            {0, "A"},   {11, "B"},  {8, "C"},   {2, "D"},   {14, "E"}, {3, "F"},  {5, "G"},  {4, "H"},  {34, "I"},
            {38, "J"},  {40, "K"},  {37, "L"},  {46, "M"},  {45, "N"}, {31, "O"}, {35, "P"}, {12, "Q"}, {15, "R"},
            {1, "S"},   {17, "T"},  {32, "U"},  {9, "V"},   {13, "W"}, {7, "X"},  {16, "Y"}, {6, "Z"},  {29, "0"},
            {18, "1"},  {19, "2"},  {20, "3"},  {21, "4"},  {23, "5"}, {22, "6"}, {26, "7"}, {28, "8"}, {25, "9"},
            {123, "←"}, {124, "→"}, {126, "↑"}, {125, "↓"}, {36, "↩"}, {51, "⌫"},
        };
        // Translated when the table is first built; a later change of language does not reach it.
        t[49] = l10n::tr("Space");
        return t;
    }();
    return names;
}

std::string GlobalHotkey::Binding::keyName(uint32_t keyCode) {
    auto found = keyNames().find(keyCode);
    // A key code outside the table is shown as "?".
    return found == keyNames().end() ? "?" : found->second;
}

// The modifiers come in a fixed order, whatever their bits: key code 40 with shift and control
// gives "Ctrl+Shift+K".
std::string GlobalHotkey::Binding::displayName() const {
    std::string name;
    if (carbonModifiers & kControl) name += "Ctrl+";
    if (carbonModifiers & kOption) name += "Alt+";
    if (carbonModifiers & kShift) name += "Shift+";
    if (carbonModifiers & kCommand) name += "Super+";
    return name + keyName(keyCode);
}

// Unlike displayName, the modifiers are translated words joined by hyphens.
std::string GlobalHotkey::Binding::spokenName() const {
    std::string name;
    if (carbonModifiers & kControl) name += l10n::tr("Control") + "-";
    if (carbonModifiers & kOption) name += l10n::tr("Alt") + "-";
    if (carbonModifiers & kShift) name += l10n::tr("Shift") + "-";
    if (carbonModifiers & kCommand) name += l10n::tr("Super") + "-";
    return name + keyName(keyCode);
}

HotkeyCenter::HotkeyCenter(HotkeyGrabber* grabber) : grabber_(grabber) {
    // onPress has room for one receiver, so a second center on the same grabber would take the
    // presses away from this one. The function holds `this`, which is why the destructor clears
    // it.
    if (grabber_) grabber_->onPress = [this](uint32_t id) { fire(id); };
}

HotkeyCenter::~HotkeyCenter() {
    if (grabber_) grabber_->onPress = nullptr;
}

std::pair<uint32_t, int32_t> HotkeyCenter::grab(const GlobalHotkey::Binding& binding, std::function<void()> action) {
    // The id is used up even when the grab is refused. The grab is tried while suspended as well,
    // since its status tells whether the combination can be had.
    const uint32_t id = nextID_++;
    int32_t status =
        grabber_ ? grabber_->grab(id, binding.keyCode, binding.carbonModifiers) : HotkeyGrabber::kNoDisplay;
    // While suspended the combination is given back at once and taken again at resume.
    if (status == HotkeyGrabber::kGrabbed && suspended_) grabber_->release(id);
    // Kept also while suspended, because resumeGrabs takes its list from bindings_.
    if (status == HotkeyGrabber::kGrabbed) {
        actions_[id] = std::move(action);
        bindings_[id] = binding;
    }
    return {id, status};
}

std::optional<std::string> HotkeyCenter::holderOf(const GlobalHotkey::Binding& binding) const {
    if (!grabber_) return std::nullopt;
    return grabber_->holderOf(binding.keyCode, binding.carbonModifiers);
}

void HotkeyCenter::release(uint32_t id) {
    // While suspended the grab has already been given back, so only the entries go, and
    // resumeGrabs then passes this combination over.
    if (grabber_ && !suspended_) grabber_->release(id);
    actions_.erase(id);
    bindings_.erase(id);
}

void HotkeyCenter::suspendGrabs() {
    // A second suspend does nothing, and suspends are not counted: one resume ends them all.
    if (suspended_) return;
    suspended_ = true;
    if (grabber_)
        for (const auto& [id, binding] : bindings_) grabber_->release(id);
}

void HotkeyCenter::resumeGrabs() {
    if (!suspended_) return;
    suspended_ = false;
    if (!grabber_) return;
    for (const auto& [id, binding] : bindings_) grabber_->grab(id, binding.keyCode, binding.carbonModifiers);
}

void HotkeyCenter::fire(uint32_t id) {
    auto found = actions_.find(id);
    // A press that arrives after its registration was released finds no action and is dropped.
    if (found == actions_.end()) return;
    // A copy: the action may withdraw its own registration.
    auto action = found->second;
    if (action) action();
}

bool GlobalHotkey::registerHotkey(const Binding& binding, std::function<void()> action) {
    // The old combination goes first, so that registering the same one again does not collide with
    // its own grab. After a refusal the hotkey therefore has no registration.
    unregister();
    const auto [id, status] = center_ ? center_->grab(binding, std::move(action))
                                      : std::pair<uint32_t, int32_t>{0, HotkeyGrabber::kNoDisplay};
    if (status == HotkeyGrabber::kGrabbed) {
        id_ = id;
        lastError_.reset();
        return true;
    }
    // The holder is looked up only when the combination is taken; other refusals have none to
    // name.
    const auto holder =
        center_ && status == HotkeyGrabber::kTaken ? center_->holderOf(binding) : std::optional<std::string>();
    Log::category("hotkey").error("hotkey refused, status " + std::to_string(status) +
                                  (holder ? ", held by " + *holder : std::string()));
    lastError_ = failureMessage(binding, status, holder);
    return false;
}

void GlobalHotkey::unregister() {
    // The id is forgotten afterwards, so a second call releases nothing.
    if (id_ && center_) center_->release(*id_);
    id_.reset();
}

std::string GlobalHotkey::failureMessage(const Binding& binding, int32_t, const std::optional<std::string>& holder) {
    // The numbered places let a translation name the holder before the combination.
    if (holder)
        return l10n::tr("%1$@ is already used by %2$@. Pick a different shortcut.", {binding.displayName(), *holder});
    return l10n::tr("%@ is already used by another app. Pick a different shortcut.", {binding.displayName()});
}

}  // namespace corvane
