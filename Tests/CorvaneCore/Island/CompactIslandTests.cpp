/*
 * Tests how one CompactIslandInput turns into the slots on the leading and trailing side of the
 * compact island, whether there is content at all, and which accessibility label and symbol a
 * CompactSlot gives. Most tests are tables: a row starts from the same quiet input, changes a few
 * fields and compares the result. Ages are offsets from kNow, which the input carries as its own
 * now, so no clock is involved. The label tests also switch the language that l10n shares between
 * tests, and the Spanish one sets English again at its end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Island/CompactIsland.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Slot = CompactSlot;
using Transport = AudioOutputDevice::Transport;
// Time windows are judged by the distance between a stamp and this fixed moment, so results do not
// depend on when the tests run.
constexpr Date kNow{1767225600};

// The baseline gives Idle on the leading side, Empty on the trailing side and no content, so
// whatever a test sees comes from the fields it set itself. now must be filled in because the
// stamps are measured against it.
CompactIslandInput quiet() {
    CompactIslandInput input;
    input.agentsEnabled = true;
    input.now = kNow;
    return input;
}

// Built from fixed values, so the call placed in an input and the one in the expected slot are
// separate objects that compare equal.
OngoingCall zoomCall() { return OngoingCall{"us.zoom.xos", "Zoom", kNow.addingSeconds(-60), std::nullopt, false}; }

// Each trailing rank, from the highest down; every row must beat all the rows below it.
struct Rank {
    const char* name;
    // Adds this rank's condition and leaves the other fields alone, so that several ranks can be
    // stacked on one input. Lower rows are applied later; a row that reset a field of a higher one
    // would break that row's check.
    std::function<void(CompactIslandInput&)> set;
    Slot expected;
};

// The order of the rows is itself the expectation, so a new kind of slot has to be inserted at the
// place its priority gives it.
std::vector<Rank> trailingRanks() {
    return {
        // A recording of the screen always shows, so it can always be stopped.
        {"screen recording",
         [](auto& i) {
             i.screenRecording = true;
             i.screenRecordingStopKeys = "Ctrl+Alt+Shift+R";
         },
         {Slot::ScreenRecording{"Ctrl+Alt+Shift+R"}}},
        {"attention", [](auto& i) { i.attentionCount = 1; }, {Slot::AttentionDot{}}},
        {"file in hand", [](auto& i) { i.fileInHand = true; }, {Slot::DropHere{}}},
        {"drop work", [](auto& i) { i.dropWork = DropWorkGlance::working; }, {Slot::DropWork{DropWorkGlance::working}}},
        {"output route",
         [](auto& i) {
             // Stamped rows need an age inside their window: 1 of 2 seconds here, 10 of 30 for the
             // keep-awake stop and 5 of 30 for the usage notice. With an older stamp the row would
             // drop out and one below it would win.
             i.outputChangedAt = kNow.addingSeconds(-1);
             i.outputDeviceName = "Desk";
             i.outputTransport = Transport::usb;
             i.outputLevel = 0.5f;
         },
         {Slot::OutputRoute{"Desk", Transport::usb, 0.5f, false}}},
        {"keep-awake stop",
         [](auto& i) {
             i.keepAwakeStoppedAt = kNow.addingSeconds(-10);
             // The cutoff travels into the slot, where the label turns it into "battery below
             // 20%".
             i.keepAwakeCutoff = 20;
         },
         {Slot::KeepAwakeStopped{20}}},
        {"usage notice",
         [](auto& i) {
             i.usageNotice = UsageAlert::Notice::nearLimit(UsageAlert::Window::fiveHour, 92);
             i.usageNoticeAt = kNow.addingSeconds(-5);
         },
         {Slot::UsageNotice{UsageAlert::Notice::nearLimit(UsageAlert::Window::fiveHour, 92)}}},
        {"battery critical",
         [](auto& i) {
             // The flag alone brings up the slot; the minutes only fill it in. The leading test
             // sets the flag without them and still gets BatteryCritical.
             i.batteryCritical = true;
             i.batteryMinutesRemaining = 12;
         },
         {Slot::BatteryCritical{12}}},
        {"call", [](auto& i) { i.call = zoomCall(); }, {Slot::Call{zoomCall()}}},
        {"call notes",
         [](auto& i) { i.callNotes = CallNotesGlance{CallNotesGlance::Writing{}}; },
         {Slot::CallNotes{CallNotesGlance{CallNotesGlance::Writing{}}}}},
        {"meeting soon", [](auto& i) { i.meetingSoon = true; }, {Slot::MeetingCountdown{}}},
        {"media playing",
         [](auto& i) {
             // With hasMedia alone the leading side shows Artwork, as the leading test checks;
             // playing is what brings the Wave up on this side.
             i.hasMedia = true;
             i.mediaPlaying = true;
         },
         {Slot::Wave{}}},
        {"keeping awake", [](auto& i) { i.keepingAwake = true; }, {Slot::KeepingAwake{}}},
        {"shelf", [](auto& i) { i.shelfCount = 3; }, {Slot::ShelfCount{3}}},
    };
}

// Pass i sets row i and all the rows below it, then expects row i to win. The first pass therefore
// sets all 14 conditions and expects ScreenRecording, while the last sets the shelf alone and
// expects ShelfCount with 3.
TEST(CompactIsland, EachTrailingRankBeatsEveryRankBelowIt) {
    const auto ranks = trailingRanks();
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        CompactIslandInput input = quiet();
        for (std::size_t j = i; j < ranks.size(); ++j) ranks[j].set(input);
        SCOPED_TRACE(ranks[i].name);
        EXPECT_EQ(CompactIsland::trailing(input), ranks[i].expected);
    }
    // With no rank set, trailing still returns a slot. Its resting value is Empty, whereas the
    // leading side rests at Idle.
    EXPECT_EQ(CompactIsland::trailing(quiet()), Slot{Slot::Empty{}});
}

// With the switch on, a tick beats the lamp, and the lamp shows for attention or for a session.
// With it off, only attention opens the agents' part, and then a tick counts again: 3 sessions and
// a tick without attention give Idle, but 2 waiting answers and a tick give CompletionTick.
TEST(CompactIsland, LeadingWithTheAgentsSwitchOnAndOff) {
    struct Case {
        const char* name;
        bool agentsEnabled;
        int64_t attention;
        int64_t sessions;
        // Becomes the second flag of AgentLamp; the first one tells whether attention is above
        // zero.
        bool running;
        bool tick;
        Slot expected;
    };
    const Case cases[] = {
        {"on: the tick beats the lamp", true, 1, 1, false, true, {Slot::CompletionTick{}}},
        {"on: attention", true, 1, 1, true, false, {Slot::AgentLamp{true, true}}},
        {"on: sessions", true, 0, 2, true, false, {Slot::AgentLamp{false, true}}},
        {"on: idle sessions", true, 0, 1, false, false, {Slot::AgentLamp{false, false}}},
        {"on: nothing", true, 0, 0, false, false, {Slot::Idle{}}},
        {"on: a tick with no session", true, 0, 0, false, true, {Slot::CompletionTick{}}},
        {"off: sessions do not show", false, 0, 3, true, false, {Slot::Idle{}}},
        {"off: a tick without attention does not show", false, 0, 3, false, true, {Slot::Idle{}}},
        {"off: attention shows the lamp", false, 1, 1, false, false, {Slot::AgentLamp{true, false}}},
        {"off: attention and a tick", false, 2, 2, true, true, {Slot::CompletionTick{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompactIslandInput input = quiet();
        input.agentsEnabled = c.agentsEnabled;
        input.attentionCount = c.attention;
        input.sessionCount = c.sessions;
        input.anyRunning = c.running;
        input.completionTick = c.tick;
        EXPECT_EQ(CompactIsland::leading(input), c.expected);
        // The gate behind the "off" rows: one waiting answer is enough to show agents although the
        // switch is off.
        EXPECT_EQ(input.showsAgents(), c.agentsEnabled || c.attention > 0);
    }

    CompactIslandInput media = quiet();
    // No pause date is set here, and media that is not playing still leads with Artwork.
    media.hasMedia = true;
    EXPECT_EQ(CompactIsland::leading(media), Slot{Slot::Artwork{}});
    media.mediaPlaying = true;
    EXPECT_EQ(CompactIsland::leading(media), Slot{Slot::Idle{}}) << "playing media shows on the trailing side";

    CompactIslandInput meeting = quiet();
    meeting.meetingSoon = true;
    EXPECT_EQ(CompactIsland::leading(meeting), Slot{Slot::Idle{}});
    EXPECT_TRUE(CompactIsland::showsMeeting(meeting));
    // The meeting normally has the trailing side. Once a higher rank such as the critical battery
    // takes that side, the meeting moves to the leading side as an icon, so showsMeeting stays
    // true throughout.
    meeting.batteryCritical = true;
    EXPECT_EQ(CompactIsland::leading(meeting), Slot{Slot::MeetingIcon{}});
    EXPECT_EQ(CompactIsland::trailing(meeting), Slot{Slot::BatteryCritical{}});
    EXPECT_TRUE(CompactIsland::showsMeeting(meeting));
    EXPECT_FALSE(CompactIsland::showsMeeting(quiet()));
}

// A window includes its start and excludes its end: a stamp shows while its age is at least 0 and
// below the length. A stamp later than now does not show, so a date in the future cannot hold a
// slot open until that date comes.
TEST(CompactIsland, WindowEdgesAndFutureStamps) {
    struct Window {
        const char* name;
        double length;
        // Sets the date together with whatever else the slot needs, such as the notice itself, so
        // that the age alone decides the outcome.
        std::function<void(CompactIslandInput&, Date)> stamp;
        // Asks only for the kind of slot, not for what it carries. The lambdas below take the
        // input by a deduced type, so their call to is needs the template keyword; without it the
        // < would be read as less-than.
        std::function<bool(const CompactIslandInput&)> shows;
    };
    const Window windows[] = {
        {"route", 2, [](auto& i, Date at) { i.outputChangedAt = at; },
         [](const auto& i) { return CompactIsland::trailing(i).template is<Slot::OutputRoute>(); }},
        {"keep-awake stop", 30, [](auto& i, Date at) { i.keepAwakeStoppedAt = at; },
         [](const auto& i) { return CompactIsland::trailing(i).template is<Slot::KeepAwakeStopped>(); }},
        {"usage notice", 30,
         [](auto& i, Date at) {
             i.usageNotice = UsageAlert::Notice::reset(UsageAlert::Window::sevenDay);
             i.usageNoticeAt = at;
         },
         [](const auto& i) { return CompactIsland::trailing(i).template is<Slot::UsageNotice>(); }},
        {"call notes ready", 8,
         [](auto& i, Date at) {
             // Ready is the state tested against the 8 seconds; Writing, checked further down,
             // shows without any stamp.
             i.callNotes = CallNotesGlance{CallNotesGlance::Ready{2}};
             i.callNotesAt = at;
         },
         [](const auto& i) { return CompactIsland::trailing(i).template is<Slot::CallNotes>(); }},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        struct Edge {
            double age;
            bool shows;
        };
        // For the 2-second route window these ages are 0, 1.99, 2 and -1, and only the first two
        // show.
        const Edge edges[] = {{0, true}, {w.length - 0.01, true}, {w.length, false}, {-1, false}};
        for (const Edge& e : edges) {
            SCOPED_TRACE(e.age);
            CompactIslandInput input = quiet();
            // Subtracting a negative age moves the stamp forward, so -1 gives a date one second
            // after now.
            w.stamp(input, kNow.addingSeconds(-e.age));
            EXPECT_EQ(w.shows(input), e.shows);
        }
    }

    CompactIslandInput writing = quiet();
    writing.callNotes = CallNotesGlance{CallNotesGlance::Writing{}};
    EXPECT_TRUE(CompactIsland::trailing(writing).is<Slot::CallNotes>()) << "writing needs no date";
    // A notice without its date cannot be placed in a window, so it counts as not showing.
    CompactIslandInput undated = quiet();
    undated.usageNotice = UsageAlert::Notice::reset(UsageAlert::Window::sevenDay);
    EXPECT_EQ(undated.showingUsageNotice(), std::nullopt);

    struct Media {
        double pausedAgo;
        bool leadsWithArtwork;
    };
    // Paused media leads for 900 seconds, with the end excluded: 899 still shows and 900 does not.
    // Unlike the windows above, a pause date in the future keeps the artwork.
    for (const Media m : {Media{899, true}, Media{900, false}, Media{-5, true}}) {
        SCOPED_TRACE(m.pausedAgo);
        CompactIslandInput input = quiet();
        input.hasMedia = true;
        input.mediaPausedAt = kNow.addingSeconds(-m.pausedAgo);
        EXPECT_EQ(CompactIsland::leading(input).is<Slot::Artwork>(), m.leadsWithArtwork);
        // The artwork is the only thing this input could show, so content ends at the same moment
        // as it does.
        EXPECT_EQ(CompactIsland::hasContent(input), m.leadsWithArtwork);
    }
}

// A shelf count or keep-awake fills the trailing side but is not content by itself, so hasContent
// cannot be replaced by a check that trailing is not Empty.
TEST(CompactIsland, HasContentExceptions) {
    struct Case {
        const char* name;
        std::function<void(CompactIslandInput&)> set;
        bool expected;
    };
    const Case cases[] = {
        {"nothing", [](auto&) {}, false},
        {"a shelf count alone", [](auto& i) { i.shelfCount = 2; }, false},
        {"keep-awake alone", [](auto& i) { i.keepingAwake = true; }, false},
        {"a file in hand", [](auto& i) { i.fileInHand = true; }, true},
        {"a session", [](auto& i) { i.sessionCount = 1; }, true},
        {"a shelf beside a session",
         [](auto& i) {
             i.sessionCount = 1;
             i.shelfCount = 1;
         },
         true},
        {"media playing",
         [](auto& i) {
             i.hasMedia = true;
             i.mediaPlaying = true;
         },
         true},
        {"meeting soon", [](auto& i) { i.meetingSoon = true; }, true},
        {"recording the screen", [](auto& i) { i.screenRecording = true; }, true},
        {"recording the screen beside a shelf and keep-awake",
         [](auto& i) {
             // Conditions that count for nothing alone must not cancel one that does.
             i.screenRecording = true;
             i.shelfCount = 2;
             i.keepingAwake = true;
         },
         true},
        {"stop keys without a recording", [](auto& i) { i.screenRecordingStopKeys = "Ctrl+Alt+Shift+R"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompactIslandInput input = quiet();
        c.set(input);
        EXPECT_EQ(CompactIsland::hasContent(input), c.expected);
    }
}

// One row serves both languages, so a slot added for English is checked in Spanish too.
struct LabelCase {
    Slot slot;
    // No value means that the slot has no label at all, which is not the same as an empty one.
    std::optional<std::string> english;
    std::optional<std::string> spanish;
};

// Minutes are split into hours and a rest: 125 gives 2 hours 5 minutes, 120 leaves out the
// minutes, and 0 or no value drops the time altogether. A level is shown as a rounded percentage,
// so 0.125 is 12.5 and reads 13%. Muted takes the place of the level, and without a device name
// both are left out. Ready notes mention to-dos only for a count above zero, so 0 and -1 read
// alike.
std::vector<LabelCase> labelCases() {
    // Used for Empty, Idle and MeetingCountdown, which are listed so that the absence of a label
    // is checked as well.
    const auto none = std::optional<std::string>{};
    return {
        {{Slot::AgentLamp{true, true}}, "Agent needs an answer", "Un agente necesita una respuesta"},
        {{Slot::AgentLamp{false, true}}, "Agent working", "Agente trabajando"},
        {{Slot::AgentLamp{false, false}}, "Agent idle", "Agente en reposo"},
        {{Slot::OutputRoute{"", Transport::usb, 0.5f, false}}, "Output changed", "Salida cambiada"},
        {{Slot::OutputRoute{std::nullopt, Transport::usb, 0.5f, true}}, "Output changed", "Salida cambiada"},
        {{Slot::OutputRoute{"Desk", Transport::usb, 0.5f, true}}, "Output: Desk, muted", "Salida: Desk, silenciada"},
        {{Slot::OutputRoute{"Desk", Transport::usb, std::nullopt, false}}, "Output: Desk", "Salida: Desk"},
        {{Slot::OutputRoute{"Desk", Transport::usb, 0.5f, false}}, "Output: Desk, 50%", "Salida: Desk, 50 %"},
        {{Slot::OutputRoute{"Desk", Transport::usb, 0.125f, false}}, "Output: Desk, 13%", "Salida: Desk, 13 %"},
        {{Slot::BatteryCritical{125}},
         "Battery critical, 2 hours 5 minutes left",
         "Batería crítica, quedan 2 horas 5 minutos"},
        {{Slot::BatteryCritical{61}},
         "Battery critical, 1 hour 1 minute left",
         "Batería crítica, quedan 1 hora 1 minuto"},
        {{Slot::BatteryCritical{1}}, "Battery critical, 1 minute left", "Batería crítica, quedan 1 minuto"},
        {{Slot::BatteryCritical{120}}, "Battery critical, 2 hours left", "Batería crítica, quedan 2 horas"},
        {{Slot::BatteryCritical{0}}, "Battery critical", "Batería crítica"},
        {{Slot::BatteryCritical{std::nullopt}}, "Battery critical", "Batería crítica"},
        {{Slot::KeepAwakeStopped{20}},
         "Keep awake stopped, battery below 20%",
         "Mantener despierto detenido, batería por debajo del 20 %"},
        {{Slot::ShelfCount{1}}, "1 file on the shelf", "1 archivo en la estantería"},
        {{Slot::ShelfCount{4}}, "4 files on the shelf", "4 archivos en la estantería"},
        {{Slot::Call{OngoingCall{"com.corvane.in-person", "Corvane", kNow, std::nullopt, true}}},
         "Taking notes of a meeting in person",
         "Tomando notas de una reunión en persona"},
        {{Slot::Call{zoomCall()}}, "On a call in Zoom", "En una llamada en Zoom"},
        {{Slot::CallNotes{{CallNotesGlance::Writing{}}}}, "Writing call notes", "Escribiendo las notas de la llamada"},
        {{Slot::CallNotes{{CallNotesGlance::Ready{0}}}}, "Call notes ready", "Notas de la llamada listas"},
        {{Slot::CallNotes{{CallNotesGlance::Ready{-1}}}}, "Call notes ready", "Notas de la llamada listas"},
        {{Slot::CallNotes{{CallNotesGlance::Ready{1}}}},
         "Call notes ready, 1 to-do",
         "Notas de la llamada listas, 1 tarea"},
        {{Slot::CallNotes{{CallNotesGlance::Ready{3}}}},
         "Call notes ready, 3 to-dos",
         "Notas de la llamada listas, 3 tareas"},
        {{Slot::CallNotes{{CallNotesGlance::TooLittleSaid{}}}},
         "Not enough was said for notes",
         "No se dijo lo suficiente para tomar notas"},
        {{Slot::CallNotes{{CallNotesGlance::Later{}}}}, "Call saved, notes later", "Llamada guardada, notas más tarde"},
        {{Slot::DropWork{DropWorkGlance::working}},
         "Making a new file for the shelf",
         "Creando un archivo nuevo para la estantería"},
        {{Slot::DropWork{DropWorkGlance::done}}, "New file on the shelf", "Archivo nuevo en la estantería"},
        {{Slot::AttentionDot{}}, "Needs an answer", "Necesita una respuesta"},
        {{Slot::CompletionTick{}}, "Session finished", "Sesión terminada"},
        {{Slot::Artwork{}}, "Media", "Multimedia"},
        {{Slot::Wave{}}, "Playing", "Reproduciendo"},
        {{Slot::MeetingIcon{}}, "Meeting soon", "Reunión pronto"},
        {{Slot::KeepingAwake{}}, "Keeping this computer awake", "Manteniendo este ordenador despierto"},
        {{Slot::DropHere{}},
         "Drop at the top of the screen to keep it on the shelf",
         "Suelta en la parte superior de la pantalla para guardarlo en la estantería"},
        {{Slot::ScreenRecording{"Ctrl+Alt+Shift+R"}}, "Recording the screen", "Grabando la pantalla"},
        {{Slot::ScreenRecording{std::nullopt}}, "Recording the screen", "Grabando la pantalla"},
        {{Slot::Empty{}}, none, none},
        {{Slot::Idle{}}, none, none},
        {{Slot::MeetingCountdown{}}, none, none},
    };
}

TEST(CompactSlot, EveryLabelInEnglish) {
    // The language has to be set before the labels are asked for, because they are worded at that
    // point.
    l10n::setUp("en");
    for (const LabelCase& c : labelCases()) {
        SCOPED_TRACE(c.english.value_or("(none)"));
        EXPECT_EQ(c.slot.accessibilityLabel(), c.english);
    }
    // The notice words its own sentence, so this checks that the label passes it on unchanged.
    const Slot usage{Slot::UsageNotice{UsageAlert::Notice::nearLimit(UsageAlert::Window::fiveHour, 92)}};
    EXPECT_EQ(usage.accessibilityLabel(), UsageAlert::Notice::nearLimit(UsageAlert::Window::fiveHour, 92).sentence());
}

TEST(CompactSlot, EveryLabelInSpanish) {
    // Spanish must also be in place before the first call to keepAwakeStoppedWord in the process,
    // since that word is kept from then on. The English test above does not call it.
    l10n::setUp("es");
    for (const LabelCase& c : labelCases()) {
        // The English text names the row in this run too, so a failure is found under the same
        // name in both tests.
        SCOPED_TRACE(c.english.value_or("(none)"));
        EXPECT_EQ(c.slot.accessibilityLabel(), c.spanish);
    }
    // The word is taken once, in the language of its first use.
    EXPECT_EQ(CompactSlot::keepAwakeStoppedWord(), "apagado");
    // Tests that run later in the same process would otherwise get Spanish text.
    l10n::setUp("en");
}

// The transport picks the symbol only while the output is not muted; a muted route shows the
// crossed-out speaker whatever it runs over.
TEST(CompactSlot, EachTransportsSymbol) {
    struct Case {
        Transport transport;
        const char* symbol;
    };
    const Case cases[] = {
        {Transport::builtIn, "laptopcomputer"},
        {Transport::aggregate, "hifispeaker.2.fill"},
        {Transport::virtual_, "waveform"},
        {Transport::pci, "cable.connector"},
        {Transport::usb, "cable.connector"},
        {Transport::fireWire, "cable.connector"},
        {Transport::bluetooth, "wave.3.right"},
        {Transport::bluetoothLE, "wave.3.right"},
        {Transport::hdmi, "tv"},
        {Transport::displayPort, "display"},
        {Transport::airPlay, "airplayaudio"},
        {Transport::avb, "cable.connector"},
        {Transport::thunderbolt, "cable.connector"},
        {Transport::continuityWired, "iphone"},
        {Transport::continuityWireless, "iphone"},
        {Transport::continuity, "iphone"},
        {Transport::unknown, "speaker.wave.2.fill"},
    };
    // Pins the number of rows, so that none can be dropped unnoticed; adding a transport to the
    // table means raising this number too.
    ASSERT_EQ(std::size(cases), 17u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        // The extra parentheses are needed because braces do not shield commas from the
        // preprocessor, which would otherwise split the slot into several macro arguments.
        EXPECT_EQ((Slot{Slot::OutputRoute{"Desk", c.transport, 0.3f, false}}.outputRouteSymbol()), c.symbol);
        EXPECT_EQ((Slot{Slot::OutputRoute{"Desk", c.transport, 0.3f, true}}.outputRouteSymbol()), "speaker.slash.fill");
    }
    // A slot that is not an output route has no route symbol, and the answer is no value rather
    // than the symbol for an unknown transport.
    EXPECT_EQ(Slot{Slot::Wave{}}.outputRouteSymbol(), std::nullopt);
}

}  // namespace
}  // namespace corvane
