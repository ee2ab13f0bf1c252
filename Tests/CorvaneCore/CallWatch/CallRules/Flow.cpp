// `call-rules flow`: the note-taking flow over a script of events, one a line:
//   <seconds> <event> [arguments]
// with events callStarted APP, callEnded, accept, acceptAlways, takeNotesInPerson, takeNotesOfApp
// APP, pause, resume, saved FOLDER APP, failed APP MESSAGE…, appQuit APP, sleep, decline, stop,
// dismiss, tick [mic=yes|no] [speech=S|now] [them=S|now], and two that only the script has: `ticks UNTIL
// […]` (a tick every second up to UNTIL, printing only those that change something) and `muted
// yes|no` (whether the person is muted, for the pill mark). `saved` and `failed` name the call by
// its application: the one the last `startNotes` of that application began.
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>

#include "CallRulesCommand.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane::callrules {
namespace {

using Flow = MeetingNotesFlow;

// Script seconds count from this fixed instant, so the output depends on the script alone and not
// on the clock. at() adds it and when() takes it off again.
constexpr double kBase = 1'800'000'000;

// Thrown by the parsing helpers and by Run::step; runFlow turns it into a message and exit status
// 2.
struct ScriptError {
    std::string message;
};

Date at(double seconds) { return Date{kBase + seconds}; }

std::string when(Date date) {
    const double s = date.secondsSince1970 - kBase;
    std::ostringstream out;
    // Whole seconds print as an integer because the stream's default format keeps six digits:
    // 1234567 would come out as 1.23457e+06. A time such as 12.5 prints as it is.
    if (s == std::floor(s))
        out << static_cast<long long>(s);
    else
        out << s;
    return out.str();
}

double seconds(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        // std::stod stops at the first character it can't use and also accepts "inf" and "nan".
        // Comparing `used` with the length rejects "12s", and isfinite rejects the other two. Its
        // own exceptions are swallowed so that every bad value ends in the same ScriptError.
        if (used == text.size() && std::isfinite(value)) return value;
    } catch (const std::exception&) {
    }
    throw ScriptError{"not a number of seconds: " + text};
}

bool yes(const std::string& text) {
    if (text == "yes" || text == "true" || text == "on") return true;
    if (text == "no" || text == "false" || text == "off") return false;
    throw ScriptError{"not yes or no: " + text};
}

// The script has one word for an application, so it serves as both id and name. The id is also the
// key of Run::started.
OngoingCall detected(const std::string& app, Date at) {
    OngoingCall call;
    call.appId = app;
    call.appName = app;
    call.startedAt = at;
    return call;
}

std::string callWords(const OngoingCall& call) { return call.appId + (call.byHand ? " by hand" : ""); }

// as<>() gives a pointer to the phase's data when the phase is of that type, so the tests run in
// turn and "idle" is what remains when none matches.
std::string phaseWords(const Flow::Phase& phase) {
    using P = Flow::Phase;
    if (const auto* p = phase.as<P::Offering>()) return "offering(" + callWords(p->call) + ")";
    if (const auto* p = phase.as<P::StartingSoon>())
        return "startingSoon(" + callWords(p->call) + ", startsAt " + when(p->startsAt) + ")";
    if (const auto* p = phase.as<P::Recording>())
        return "recording(" + callWords(p->call) + ", since " + when(p->since) + ")";
    if (const auto* p = phase.as<P::Writing>()) return "writing(" + callWords(p->call) + ")";
    if (const auto* p = phase.as<P::Ready>()) return "ready(" + p->folder + ", " + callWords(p->call) + ")";
    if (const auto* p = phase.as<P::Failed>()) return "failed(\"" + p->message + "\")";
    return "idle";
}

std::string markWords(const Flow::PillMark& mark) {
    using K = Flow::PillMark::Kind;
    switch (mark.kind) {
        case K::none:
            return "none";
        case K::startingSoon:
            return "startingSoon(" + when(mark.startsAt.value_or(Date{})) + ")";
        case K::ask:
            return "ask";
        case K::offer:
            return "offer";
        case K::recording:
            return "recording";
        case K::muted:
            return "muted";
        case K::paused:
            return "paused";
    }
    // Reached only for a value outside the cases above. With no default label, a compiler can warn
    // when a new kind lacks a case.
    return "?";
}

std::string buttonWords(Flow::HandButton button) {
    switch (button) {
        case Flow::HandButton::takeNotes:
            return "takeNotes";
        case Flow::HandButton::takeNotesOfCall:
            return "takeNotesOfCall";
        case Flow::HandButton::stop:
            return "stop";
        case Flow::HandButton::busy:
            return "busy";
    }
    return "?";
}

// The last return stands for whatever the tests above did not match, so a new kind of effect needs
// its own test before it.
std::string effectWords(const Flow::Effect& effect) {
    using E = Flow::Effect;
    if (const auto* e = std::get_if<E::StartNotes>(&effect.value))
        return "startNotes(" + callWords(e->call) + (e->continuing ? ", continuing)" : ")");
    if (std::holds_alternative<E::FinishNotes>(effect.value)) return "finishNotes";
    if (std::holds_alternative<E::DropNotes>(effect.value)) return "dropNotes";
    if (std::holds_alternative<E::RememberAlways>(effect.value)) return "rememberAlways";
    if (std::holds_alternative<E::PauseNotes>(effect.value)) return "pauseNotes";
    return "resumeNotes";
}

// The state carried from one script line to the next. `muted` is kept here and not in the flow,
// which is handed it each time the pill mark is asked for.
struct Run {
    Flow flow{Flow::shortestKept};
    bool enabled = true;
    bool autoStart = false;
    bool muted = false;
    Date now = at(0);
    std::map<std::string, OngoingCall> started;  // the last call each application's notes began

    // Phase, mark and button are always printed; the other parts appear only when set. Read it
    // after an event has been applied, with `now` already moved, since the mark depends on both.
    std::string state() const {
        std::string out = phaseWords(flow.phase()) + "; mark " + markWords(flow.pillMark(now, muted)) + "; button " +
                          buttonWords(flow.handButton());
        if (flow.isWaitingForCallBack()) {
            out += "; waiting";
            if (auto g = flow.micLetGo())
                out += " (let go " + when(*g) + (flow.quitAt() ? ", quit " + when(*flow.quitAt()) : "") + ")";
        }
        if (flow.pausedSince()) out += "; paused since " + when(*flow.pausedSince());
        if (flow.endedBySleep()) out += "; ended by sleep";
        // The end time is read without a test of its own, so this relies on the flow setting it
        // together with the application id.
        if (auto app = flow.lastNotesAppId()) out += "; last " + *app + " ended " + when(*flow.lastNotesEndedAt());
        return out;
    }

    // Every event goes to the flow through here, so `started` sees each StartNotes effect. A later
    // start for the same application replaces the earlier call.
    std::vector<Flow::Effect> apply(const Flow::Event& event) {
        auto effects = flow.apply(event, enabled, autoStart);
        for (const auto& effect : effects)
            if (const auto* start = std::get_if<Flow::Effect::StartNotes>(&effect.value))
                started[start->call.appId] = start->call;
        return effects;
    }

    static std::string line(const std::string& head, const std::string& state,
                            const std::vector<Flow::Effect>& effects) {
        std::string out = head + ": " + state + "; effects ";
        if (effects.empty()) return out + "none";
        for (std::size_t i = 0; i < effects.size(); ++i) out += (i ? ", " : "") + effectWords(effects[i]);
        return out;
    }

    // `saved` and `failed` must carry the call the notes began with, including its start time. An
    // application that has begun no notes gets a new call that starts now.
    OngoingCall startedCall(const std::string& app) const {
        const auto found = started.find(app);
        if (found == started.end()) return detected(app, now);
        return found->second;
    }

    // Readings start at `from`: 2 after `tick`, 3 after `ticks UNTIL`. One that isn't given stays
    // empty, which differs from mic=no.
    static Flow::Tick tick(Date now, const std::vector<std::string>& words, std::size_t from) {
        Flow::Tick t{now, std::nullopt, std::nullopt, std::nullopt};
        for (std::size_t i = from; i < words.size(); ++i) {
            // Without "=", the whole word becomes the key and the value is empty, so a bare "mic"
            // is rejected by yes().
            const auto eq = words[i].find('=');
            const std::string key = words[i].substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : words[i].substr(eq + 1);
            // "now" stands for the tick's own time, for speech that goes on over a run of ticks.
            auto time = [&] { return value == "now" ? now : at(seconds(value)); };
            if (key == "mic")
                t.callOnMic = yes(value);
            else if (key == "speech")
                t.lastSpeech = time();
            else if (key == "them")
                t.theirLastSpeech = time();
            else
                throw ScriptError{"unknown tick reading: " + words[i]};
        }
        return t;
    }

    void step(const std::string& text, std::ostream& out) {
        const auto words = fields(text);
        if (words.size() < 2) throw ScriptError{"a line needs seconds and an event"};
        // Set before the event is built, because startedCall, tick and state all read it.
        now = at(seconds(words[0]));
        const std::string& name = words[1];
        // Counts the words after the seconds and the event name, so need(2) asks for at least four
        // words. Each branch calls it before reading words[2] or words[3]; extra words are
        // ignored.
        auto need = [&](std::size_t count) {
            if (words.size() < 2 + count) throw ScriptError{name + " needs " + std::to_string(count) + " argument(s)"};
        };
        using E = Flow::Event;
        // Empty until a branch fills it. The branches that leave it empty return or throw, so it
        // holds a value when it is applied at the end.
        std::optional<E> event;
        if (name == "callStarted") {
            need(1);
            event = E{E::CallStarted{detected(words[2], now), now}};
        } else if (name == "callEnded") {
            event = E{E::CallEnded{now}};
        } else if (name == "accept") {
            event = E{E::Accept{now}};
        } else if (name == "acceptAlways") {
            event = E{E::AcceptAlways{now}};
        } else if (name == "takeNotesInPerson") {
            event = E{E::TakeNotesInPerson{now}};
        } else if (name == "takeNotesOfApp") {
            need(1);
            event = E{E::TakeNotesOfApp{detected(words[2], now), now}};
        } else if (name == "pause") {
            event = E{E::Pause{now}};
        } else if (name == "resume") {
            event = E{E::Resume{now}};
        } else if (name == "saved") {
            // The folder comes first here and the application second; `failed` has the application
            // first, because its message takes the rest of the line.
            need(2);
            event = E{E::Saved{words[2], startedCall(words[3])}};
        } else if (name == "failed") {
            need(2);
            std::string message = words[3];
            // Joined with single spaces, as fields() has already dropped the original spacing.
            for (std::size_t i = 4; i < words.size(); ++i) message += " " + words[i];
            event = E{E::Failed{message, startedCall(words[2])}};
        } else if (name == "appQuit") {
            need(1);
            event = E{E::AppQuit{words[2], now}};
        } else if (name == "sleep") {
            event = E{E::Sleep{now}};
        } else if (name == "tick") {
            event = E{tick(now, words, 2)};
        } else if (name == "decline") {
            event = E{E::Decline{}};
        } else if (name == "stop") {
            event = E{E::Stop{}};
        } else if (name == "dismiss") {
            event = E{E::Dismiss{}};
        } else if (name == "muted") {
            need(1);
            muted = yes(words[2]);
            // No event reaches the flow, so the effects are always none; only the printed mark can
            // change.
            out << line(words[0] + " muted " + words[2], state(), {}) << "\n";
            return;
        } else if (name == "ticks") {
            need(1);
            const double from = seconds(words[0]);
            const double until = seconds(words[2]);
            // Limits one line to a span of 100,000 seconds, so a mistyped end can't run for ages.
            if (until < from || until - from > 100'000) throw ScriptError{"ticks need an end after the start"};
            // Both ends are included: "10 ticks 13" ticks at 10, 11, 12 and 13, while a start of
            // 10.5 gives 10.5, 11.5 and 12.5.
            for (double s = from; s <= until; s += 1) {
                now = at(s);
                // A copy taken before the tick shows changes that come with no effect. The
                // readings are parsed again on each pass, so that speech=now follows the tick's
                // time.
                const Flow before = flow;
                const auto effects = apply(E{tick(now, words, 3)});
                if (!effects.empty() || !(flow == before)) out << line(when(now) + " tick", state(), effects) << "\n";
            }
            return;
        } else {
            throw ScriptError{"unknown event: " + name};
        }
        // Applied before state() is called, so the line shows the flow as the event left it.
        const auto effects = apply(*event);
        out << line(text, state(), effects) << "\n";
    }
};

int runFlow(const Script& script, std::ostream& out, std::ostream& err) {
    Run run;
    // Options are checked before any line runs, so a bad one stops the program with no output.
    try {
        run.enabled = yes(argument(script, "enabled", "yes"));
        run.autoStart = yes(argument(script, "auto-start", "no"));
    } catch (const ScriptError& e) {
        err << "call-rules flow: " << e.message << "\n";
        return 2;
    }
    for (std::size_t i = 0; i < script.lines.size(); ++i) {
        try {
            run.step(script.lines[i], out);
        } catch (const ScriptError& e) {
            // The number counts the lines that were kept, without comments and blanks, so it can
            // be lower than the line's place in the file. Results of earlier lines are already
            // written.
            err << "call-rules flow: line " << i + 1 << " (" << script.lines[i] << "): " << e.message << "\n";
            return 2;
        }
    }
    return 0;
}

// Its constructor does the registering, so linking this file in is enough to offer the command.
const CallRulesCommand flowCommand{"flow", "[--enabled=yes|no] [--auto-start=yes|no]: the note-taking flow", runFlow};

}  // namespace
}  // namespace corvane::callrules
