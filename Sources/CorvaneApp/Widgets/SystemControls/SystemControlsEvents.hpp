#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What the system controls write to their log; each line goes out under its control's name.
enum class SystemControlsEvent {
    pressedReads,        // a control was pressed, and what it reads now
    pressed,             // a control without a reading was pressed
    noNetworkManager,    // Wi-Fi: no NetworkManager to ask
    noWiFiInterface,     // Wi-Fi: no interface to switch
    wifiSetPower,        // Wi-Fi switched on or off on an interface, the result and the radio's reading
    colorScheme,         // the colour scheme asked for, and the result
    toolExited,          // a tool (a screenshot, a recording) exited with this status
    toolKilled,          // … was killed by a signal
    couldNotLaunch,      // a tool could not be launched, and why
    launched,            // a tool was launched with its arguments, and its process
    recordStopKey,       // the recording's stop key was pressed
    noScreenshotTool,    // no tool takes screenshots
    closingIslandFirst,  // the island closes before the screenshot
    noScreenRecorder,    // no tool records the screen
    stoppingRecorder,    // the recorder is asked to stop
    recorderKilled,      // … and was killed, still running after its time
    displaySlept,        // the display was put to sleep this way
    displayNotSlept,     // … and did not sleep
    inhibitHeld,         // keep awake: a hold was asked for and held
    inhibitRefused,      // … and refused
    inhibitRelease,      // keep awake: a hold was let go
    notHeldBattery,      // keep awake refused: the battery is below the cutoff
    endsIn,              // keep awake ends in this many seconds
    timeUp,              // keep awake's time is up: the hold is let go
    batteryCutoff,       // the battery fell below the cutoff: the hold is let go
    agentHeld,           // an agent is working: a hold was asked for and held
    agentRefused,        // … and refused
    agentsDone,          // the agents are done: their hold was let go
};

// The one place that words the system controls' log lines.
inline constexpr std::array kSystemControlsEventTexts{
    LogEventText{SystemControlsEvent::pressedReads, "pressed · reads {}"},
    LogEventText{SystemControlsEvent::pressed, "pressed"},
    LogEventText{SystemControlsEvent::noNetworkManager, "no NetworkManager — nothing attempted"},
    LogEventText{SystemControlsEvent::noWiFiInterface, "no Wi-Fi interface — nothing attempted"},
    LogEventText{SystemControlsEvent::wifiSetPower, "setPower({}) on {} → {}; radio reads {}"},
    LogEventText{SystemControlsEvent::colorScheme, "color-scheme: set {} → {}"},
    LogEventText{SystemControlsEvent::toolExited, "{} exited {}"},
    LogEventText{SystemControlsEvent::toolKilled, "{} killed by signal {}"},
    LogEventText{SystemControlsEvent::couldNotLaunch, "could not launch {} — {}"},
    LogEventText{SystemControlsEvent::launched, "launched {} {} → pid {}"},
    LogEventText{SystemControlsEvent::recordStopKey, "stop key pressed"},
    LogEventText{SystemControlsEvent::noScreenshotTool, "no screenshot tool"},
    LogEventText{SystemControlsEvent::closingIslandFirst, "closing the island first"},
    LogEventText{SystemControlsEvent::noScreenRecorder, "no screen recorder"},
    LogEventText{SystemControlsEvent::stoppingRecorder, "stopping pid {} (q, SIGINT)"},
    LogEventText{SystemControlsEvent::recorderKilled, "still running after 5 s — SIGKILL"},
    LogEventText{SystemControlsEvent::displaySlept, "{} → ok"},
    LogEventText{SystemControlsEvent::displayNotSlept, "{} → failed"},
    LogEventText{SystemControlsEvent::inhibitHeld, "{} → {}, holding {}"},
    LogEventText{SystemControlsEvent::inhibitRefused, "{} → {}, nothing held"},
    LogEventText{SystemControlsEvent::inhibitRelease, "Inhibit release({}) → {}"},
    LogEventText{SystemControlsEvent::notHeldBattery, "not held: battery {}% on battery, below the {}% cutoff"},
    LogEventText{SystemControlsEvent::endsIn, "ends in {}s"},
    LogEventText{SystemControlsEvent::timeUp, "time up ({}s past the end) — letting go"},
    LogEventText{SystemControlsEvent::batteryCutoff, "battery {}% on battery, below the {}% cutoff — letting go"},
    LogEventText{SystemControlsEvent::agentHeld, "agent working: {} → {}, holding {}"},
    LogEventText{SystemControlsEvent::agentRefused, "agent working: {} → {}, nothing held"},
    LogEventText{SystemControlsEvent::agentsDone, "agents done: Inhibit release({}) → {}"},
};

constexpr const auto& logEventTexts(SystemControlsEvent) { return kSystemControlsEventTexts; }

}  // namespace corvane
