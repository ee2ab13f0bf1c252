#pragma once

namespace corvane::synthetickeys {

// Every key press and release the program sends through XTest raises this count, so that the
// program's own watch of the keyboard can tell them from the person's: it drops as many events of
// the XTest keyboard as were counted, and hears other senders (xdotool) as keys.
void noteSent(unsigned events);
// Takes one counted event; false when none is left.
bool takeOne();

}  // namespace corvane::synthetickeys
