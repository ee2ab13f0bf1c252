/*
 * Keeps one plain process-wide flag, uncounted: the latest call to set it wins.
 */
#include "CorvaneApp/Meetings/NotesBanner/CallNotesTyping.hpp"

namespace corvane::CallNotesTyping {

namespace {
bool active = false;
}

bool isActive() { return active; }
void setActive(bool value) { active = value; }

}  // namespace corvane::CallNotesTyping
