/*
 * Reads one stored setting and checks its type first, so even the text "false" counts as on.
 */
#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"

#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

bool CallVoiceModel::isSwitchedOn(const DefaultsStore& settings) {
    auto value = settings.value(kSwitchKey);
    if (value && value->is_boolean()) return value->get<bool>();
    return true;
}

}  // namespace corvane
