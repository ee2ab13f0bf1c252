/*
 * Setting an equal value emits nothing, so a listener that writes the same value back cannot start
 * a loop.
 */
#include "CorvaneApp/Meetings/Naming/NamingState.hpp"

namespace corvane {

void NameDraftModel::set(CallNotesNameDraft draft) {
    if (draft == draft_) return;
    draft_ = std::move(draft);
    Q_EMIT changed();
}

void NameFieldFocus::set(std::optional<int64_t> value) {
    if (value == value_) return;
    value_ = value;
    Q_EMIT changed();
}

}  // namespace corvane

#include "moc_NamingState.cpp"
