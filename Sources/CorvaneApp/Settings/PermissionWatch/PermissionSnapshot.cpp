/*
 * Puts the probe's five questions one after another on the calling thread, so the caller waits for
 * the sum of the answers, and nothing is kept between calls.
 */
#include "CorvaneApp/Settings/PermissionWatch/PermissionSnapshot.hpp"

#include "Platform/Permissions/PermissionProbe.hpp"

namespace corvane {

PermissionSnapshot PermissionSnapshot::read(PermissionProbe& probe) {
    PermissionSnapshot snapshot;
    snapshot.calendarStore = probe.calendarStoreAnswers();
    snapshot.microphone = probe.microphoneReachable();
    snapshot.listenKeys = probe.canListenToKeys();
    snapshot.synthesizeInput = probe.canSynthesizeInput();
    snapshot.readScreen = probe.canReadScreen();
    return snapshot;
}

}  // namespace corvane
