// The sound player's rules with its effects replaced: level, overlap, waiting turns and the log.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/Feel/Sounds.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// A fixed instant to which each step's seconds are added, so that no result depends on the real
// time.
constexpr Date kStart{1767225600};

// A player whose clock, lengths, playing and waiting the test holds.
struct Harness {
    // The options give every setting, so the store stays empty.
    test::TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};
    Moments moments;
    SoundLevel level = SoundLevel::all;
    std::string choice = "Corvane";
    double clock = 0;
    // A name missing here lasts 0.8 seconds, the figure behind the waits in the table below.
    std::map<std::string, double> lengths;
    std::vector<std::string> played;
    // Actions the player wants run later. Their delay is dropped, and they run when the test calls
    // runWaiting, not when the clock moves.
    std::vector<std::function<void()>> waiting;
    // Declared last so that it is destroyed first, while the moments, the store and the state read
    // by its callbacks still exist. It is a pointer so that a test can end the player and keep the
    // rest.
    std::unique_ptr<Sounds> sounds;

    Harness() {
        // The callbacks hold this, so the harness must stay where it was built. They read its
        // fields at each call, so a test may set level, choice or lengths after construction.
        sounds = std::make_unique<Sounds>(
            moments, defaults,
            Sounds::Options{
                .level = [this] { return level; },
                .needsYouChoice = [this] { return choice; },
                .clock = [this] { return kStart.addingSeconds(clock); },
                .length = [this](const std::string& name) { return lengths.count(name) ? lengths[name] : 0.8; },
                .play = [this](const std::string& name) { played.push_back(name); },
                .later = [this](double, std::function<void()> action) { waiting.push_back(std::move(action)); },
            });
    }
    // The clock moves before the announcement, so that the player's own clock and the time given
    // with the moment agree when the listeners run.
    void at(double seconds, Moment moment) {
        clock = seconds;
        moments.announce(moment, std::nullopt, kStart.addingSeconds(seconds));
    }
    void runWaiting() {
        // The list is taken out before the loop because an action could ask for another wait, and
        // a push_back into the vector being walked would invalidate the iteration. Such a new
        // action stays for the next call.
        auto actions = std::move(waiting);
        waiting.clear();
        for (auto& action : actions) action();
    }
};

// Announcing a moment can log lines of its own under another category, so the expected lines are
// compared with this category alone.
std::vector<std::string> soundLines(const test::LogCapture& capture) {
    std::vector<std::string> lines;
    for (const auto& line : capture.lines())
        if (line.category == "sound") lines.push_back(line.message);
    return lines;
}

// Each case announces its steps, compares what played at once, then runs the waiting actions and
// compares what they played. The log and the turn are checked last and cover both phases.
TEST(Sounds, LevelAndOverlapRules) {
    struct Step {
        double at;
        Moment moment;
    };
    struct Case {
        const char* name;
        SoundLevel level;
        // Reaches the play callback unchanged, even when it looks like a path. Whether a name has
        // a file is decided in url and play, which have their own tests below.
        std::string choice;
        std::map<std::string, double> lengths;
        std::vector<Step> steps;
        std::vector<std::string> playedAtOnce;
        std::vector<std::string> playedAfterWaiting;
        std::vector<std::string> lines;
        // Counts the sounds that took the slot, waiting ones included, not those heard. With done
        // at 0, wentWrong at 0.3 and needsYou at 0.4 it is 3, though wentWrong never plays.
        int turn;
    };
    using M = Moment;
    // Done starts at 0 and lasts 0.8, so a higher rank arriving at 0.3 waits 0.8 - 0.3 = 0.50 and
    // one at 0.4 waits 0.40. A newer waiting sound replaces the older, whose action must then play
    // nothing. Approved ranks below done and is skipped at 0.3, but when done lasts 12 seconds
    // approved plays at once at second 1, because a long sound does not hold others back.
    const Case cases[] = {
        {"off plays nothing",
         SoundLevel::off,
         "Corvane",
         {},
         {{0, M::gateArrived}, {0.1, M::agentFinished}},
         {},
         {},
         {"needsYou silent at off", "done silent at off"},
         0},
        {"important lets the important ones through",
         SoundLevel::important,
         "Corvane",
         {},
         {{0, M::gateArrived}, {1, M::approved}, {2, M::agentFinished}},
         {"CorvaneNeedsYou", "CorvaneDone"},
         {},
         {"needsYou played \u00b7 CorvaneNeedsYou", "approved silent at important", "done played \u00b7 CorvaneDone"},
         2},
        {"a lower rank during another is skipped",
         SoundLevel::all,
         "Corvane",
         {},
         {{0, M::agentFinished}, {0.3, M::approved}},
         {"CorvaneDone"},
         {},
         {"done played \u00b7 CorvaneDone", "approved skipped under a more important sound"},
         1},
        {"a higher rank waits for the end",
         SoundLevel::all,
         "Corvane",
         {},
         {{0, M::agentFinished}, {0.3, M::gateArrived}},
         {"CorvaneDone"},
         {"CorvaneNeedsYou"},
         {"done played \u00b7 CorvaneDone", "needsYou waits 0.50s for the one playing",
          "needsYou played after waiting \u00b7 CorvaneNeedsYou"},
         2},
        {"the last waiting one takes the slot",
         SoundLevel::all,
         "Corvane",
         {},
         {{0, M::agentFinished}, {0.3, M::agentFailed}, {0.4, M::gateArrived}},
         {"CorvaneDone"},
         {"CorvaneNeedsYou"},
         {"done played \u00b7 CorvaneDone", "wentWrong waits 0.50s for the one playing",
          "needsYou waits 0.40s for the one playing", "needsYou played after waiting \u00b7 CorvaneNeedsYou"},
         3},
        {"over a long sound a new one plays at once",
         SoundLevel::all,
         "Corvane",
         {{"CorvaneDone", 12}},
         {{0, M::agentFinished}, {1, M::approved}},
         {"CorvaneDone", "CorvaneApproved"},
         {},
         {"done played \u00b7 CorvaneDone", "approved played \u00b7 CorvaneApproved"},
         2},
        {"the person's choice, kept as chosen",
         SoundLevel::important,
         "../../tmp/x",
         {},
         {{0, M::gateArrived}},
         {"../../tmp/x"},
         {},
         {"needsYou played \u00b7 ../../tmp/x"},
         1},
        {"moments without a sound",
         SoundLevel::all,
         "Corvane",
         {},
         {{0, M::denied}, {1, M::islandOpened}},
         {},
         {},
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture capture;
        // A new harness for each case starts the turn at 0 and leaves no sound from the case
        // before to overlap with.
        Harness harness;
        harness.level = c.level;
        harness.choice = c.choice;
        harness.lengths = c.lengths;
        for (const auto& step : c.steps) harness.at(step.at, step.moment);
        EXPECT_EQ(harness.played, c.playedAtOnce);
        // Emptied so that the second comparison sees only what the waiting actions play.
        harness.played.clear();
        harness.runWaiting();
        EXPECT_EQ(harness.played, c.playedAfterWaiting);
        EXPECT_EQ(soundLines(capture), c.lines);
        EXPECT_EQ(harness.sounds->turn(), c.turn);
        // A silenced moment must not be remembered as the last sound, or it could hold back a
        // later one.
        if (c.turn == 0) {
            EXPECT_FALSE(harness.sounds->overlap().last.has_value());
        }
    }
}

TEST(Sounds, NothingPlaysOnceThePlayerIsGone) {
    Harness harness;
    harness.at(0, Moment::agentFinished);
    // At 0.3 the first sound still has 0.5 seconds to go, so this one is left in the waiting list.
    harness.at(0.3, Moment::gateArrived);
    ASSERT_EQ(harness.waiting.size(), 1u);
    // The player goes while its action is still queued and the moments live on, so both the action
    // and a later announcement must do nothing.
    harness.sounds.reset();
    harness.played.clear();
    harness.runWaiting();
    // Second 5 is well past the first sound's end, so silence here comes from the missing player
    // and not from the overlap rule.
    harness.at(5, Moment::gateArrived);
    EXPECT_TRUE(harness.played.empty());
}

// Only needsYou follows the person's choice, and the choice "Corvane" stands for its own sound.
// The other sounds keep their names whatever is chosen.
TEST(Sounds, NamesAndTheirFiles) {
    EXPECT_EQ(Sounds::name(CorvaneSound::needsYou, "Corvane"), "CorvaneNeedsYou");
    EXPECT_EQ(Sounds::name(CorvaneSound::needsYou, "Glass"), "Glass");
    EXPECT_EQ(Sounds::name(CorvaneSound::done, "Glass"), "CorvaneDone");
    EXPECT_EQ(Sounds::name(CorvaneSound::approved, "Glass"), "CorvaneApproved");
    EXPECT_EQ(Sounds::name(CorvaneSound::wentWrong, "Glass"), "CorvaneWentWrong");

    const std::filesystem::path theme = "/usr/share/sounds/freedesktop/stereo";
    const std::filesystem::path own = Sounds::ownFolders().at(0);
    // Names match exactly: "Glass" has a file and "glass" has none. "Corvane" is a choice, not a
    // sound's name, so it must pass through Sounds::name before it leads to a file.
    const std::pair<std::string, std::optional<std::filesystem::path>> table[] = {
        {"CorvaneNeedsYou", own / "CorvaneNeedsYou.wav"},
        {"CorvaneDone", own / "CorvaneDone.wav"},
        {"CorvaneApproved", own / "CorvaneApproved.wav"},
        {"CorvaneWentWrong", own / "CorvaneWentWrong.wav"},
        {"Glass", theme / "complete.oga"},
        {"Submarine", theme / "message-new-instant.oga"},
        {"Ping", theme / "bell.oga"},
        {"Purr", theme / "message.oga"},
        {"Tink", theme / "dialog-information.oga"},
        {"Morse", theme / "dialog-warning.oga"},
        // Nothing else becomes a path, however it looks.
        {"Corvane", std::nullopt},
        {"glass", std::nullopt},
        {"complete", std::nullopt},
        {"../../tmp/x", std::nullopt},
        {(theme / "bell").string(), std::nullopt},
        {(theme / "bell.oga").string(), std::nullopt},
        {"Funk", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, file] : table) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Sounds::url(name), file);
    }
    // Every offered name has a file.
    for (auto offered : Sounds::offeredNames())
        EXPECT_TRUE(Sounds::url(Sounds::name(CorvaneSound::needsYou, offered))) << offered;
}

TEST(Sounds, LengthsFromTheFiles) {
    for (auto sound : kAllCorvaneSounds) {
        const std::string name(resourceName(sound));
        SCOPED_TRACE(name);
        const double seconds = Sounds::length(name);
        EXPECT_GT(seconds, 0.1);
        EXPECT_LE(seconds, 0.8);
    }
    // More than 0.5, the length given to a name without a file, so this result must come from the
    // file itself.
    EXPECT_GT(Sounds::length("Glass"), 0.5);  // complete.oga is over a second long
    EXPECT_DOUBLE_EQ(Sounds::length("../../tmp/x"), 0.5);
    EXPECT_DOUBLE_EQ(Sounds::length("Funk"), 0.5);
}

TEST(Sounds, ANameWithoutAFileIsLoggedNotPlayed) {
    test::LogCapture capture;
    Sounds::play("../../tmp/x");
    auto lines = capture.lines();
    // Exactly one line, so the refusal is all that gets logged for such a name.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].category, "sound");
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_EQ(lines[0].message, "no sound file for ../../tmp/x");
}

TEST(Sounds, StoredLevelAndChoice) {
    test::TemporaryFolder folder;
    // A known word in feel.sounds wins. Otherwise a stored boolean false in agents.gateSound means
    // off, and everything else gives important. So "loud" with false falls through to off, while
    // the text "false" is no boolean and gives important, as does the number 3.
    struct Case {
        nlohmann::json feelSounds;  // null: not stored
        nlohmann::json gateSound;
        SoundLevel level;
    } cases[] = {
        {nullptr, nullptr, SoundLevel::important},
        {nullptr, false, SoundLevel::off},
        {nullptr, true, SoundLevel::important},
        {"all", false, SoundLevel::all},
        {"off", true, SoundLevel::off},
        {"loud", false, SoundLevel::off},
        {"loud", nullptr, SoundLevel::important},
        {nullptr, "false", SoundLevel::important},
        {3, nullptr, SoundLevel::important},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // Every case gets its own file, so no key stored by one case is read by the next.
        DefaultsStore defaults(folder.path() / ("defaults" + std::to_string(n++) + ".json"));
        if (!c.feelSounds.is_null()) defaults.set("feel.sounds", c.feelSounds);
        if (!c.gateSound.is_null()) defaults.set("agents.gateSound", c.gateSound);
        EXPECT_EQ(Sounds::level(defaults), c.level);
    }
    DefaultsStore chosen(folder.path() / "chosen.json");
    // Stays stored throughout the loop. Read alone it would mean off, so the levels all and
    // important show that setLevel's key takes precedence.
    chosen.set("agents.gateSound", false);
    for (auto level : {SoundLevel::all, SoundLevel::important, SoundLevel::off}) {
        Sounds::setLevel(chosen, level);
        EXPECT_EQ(Sounds::level(chosen), level);
        EXPECT_EQ(chosen.string("feel.sounds"), std::string(toString(level)));
    }

    DefaultsStore defaults(folder.path() / "choice.json");
    EXPECT_EQ(Sounds::needsYouChoice(defaults), "Corvane");
    // The choice is handed back as stored, without a check. A name that has no file is refused
    // only when it is played.
    defaults.set("agents.gateSoundName", "../../tmp/x");
    EXPECT_EQ(Sounds::needsYouChoice(defaults), "../../tmp/x");
}

}  // namespace
}  // namespace corvane
