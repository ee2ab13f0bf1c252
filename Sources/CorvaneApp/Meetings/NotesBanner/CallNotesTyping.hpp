#pragma once

namespace corvane {

// Whether the notes card's jot field has the keyboard: while it does, the island's clipboard keys
// let every key through. Main thread only; false at launch and whenever the card goes.
namespace CallNotesTyping {
bool isActive();
void setActive(bool active);
}  // namespace CallNotesTyping

}  // namespace corvane
