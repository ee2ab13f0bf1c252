/*
 * Fills in what the audio sides were not given, so that they can call each hook without testing it
 * first. Both functions consume the object they are called on and return the filled one, leaving
 * whatever was set as it is.
 */
#include "CorvaneApp/Meetings/NotesController/CallSidesHooks.hpp"

namespace corvane {

CallSidesHooks CallSidesHooks::completed() && {
    CallSidesHooks hooks = std::move(*this);
    if (!hooks.log) hooks.log = [](const std::string&) {};
    if (!hooks.now) hooks.now = [] { return Date::now(); };
    if (!hooks.recording) hooks.recording = [] { return false; };
    if (!hooks.wasPaused) hooks.wasPaused = [](Date) { return false; };
    if (!hooks.wordsHeard) hooks.wordsHeard = [](MeetingSpeaker) { return int64_t(0); };
    if (!hooks.record) hooks.record = []() -> const MeetingRecord* { return nullptr; };
    if (!hooks.setRecord) hooks.setRecord = [](MeetingRecord) {};
    if (!hooks.saveSoon) hooks.saveSoon = [] {};
    if (!hooks.heard) hooks.heard = [](const CallTrack::Event&, MeetingSpeaker) {};
    if (!hooks.hearing) hooks.hearing = [](const std::vector<MeetingSegment>&, const std::string&, MeetingSpeaker) {};
    if (!hooks.health) hooks.health = [] { return CallChannelHealth{}; };
    if (!hooks.setHealth) hooks.setHealth = [](CallChannelHealth) {};
    if (!hooks.setMuted) hooks.setMuted = [](bool) {};
    if (!hooks.startCheck) hooks.startCheck = [] { return std::optional<CallStartCheck>(); };
    if (!hooks.setStartCheck) hooks.setStartCheck = [](CallStartCheck) {};
    if (!hooks.setSplittingVoices) hooks.setSplittingVoices = [](bool) {};
    return hooks;
}

// Other callbacks, such as makeMute, stay empty here and have to be tested before a call.
CallSidesServices CallSidesServices::completed() && {
    CallSidesServices services = std::move(*this);
    if (!services.audioClock) services.audioClock = Clock::steady();
    // The given devices come before the standard engine. The pointer is kept, so the devices must
    // outlive this callback.
    if (!services.makeMicrophone && services.devices)
        services.makeMicrophone = [devices = services.devices] { return devices->microphone(); };
    if (!services.makeMicrophone) services.makeMicrophone = makePulseMicrophoneEngine;
    return services;
}

}  // namespace corvane
