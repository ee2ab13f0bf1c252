#pragma once

namespace corvane {

// Where a call's notes are written. Only the reasons for keeping them on this computer are needed
// by the stored record so far.
struct CloudNotesRoute {
    enum class Reason { hiddenSwitchOff, settingOff, noToken, noServer, tooShort, tooLong, offline };
};

}  // namespace corvane
