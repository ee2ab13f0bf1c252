/*
 * Checks how CleanupService chooses between the model's answer and the words as said, with a fake
 * model that gives scripted answers and records the requests it gets. A test scripts an answer,
 * calls clean and looks at the typed text, the last rejection and the log. The tests also follow
 * the session that prewarm prepares, which one tidy-up uses up and a fresh one replaces, and the
 * conditions under which the model isn't asked.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Dictation/CleanupService.hpp"
#include "Dictation/TranscriptCleanup.hpp"
#include "Support/Fakes/FakeLocalModel.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Failure = LocalModel::Failure;
const std::string kSaid = "so um we should meet on friday";
const std::string kTidy = "So we should meet on Friday.";
const std::string kFailed = "Tidying up didn't work, so your words were typed as you said them.";

class CleanupServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        l10n::setUp("en");
    }

    // Cleans and waits for the text to type.
    std::string clean(CleanupService& service, const std::string& text, const std::string& instructions) {
        std::optional<std::string> typed;
        service.clean(text, instructions, [&](std::string t) { typed = std::move(t); });
        // The callback must not run inside clean, even when no request is made and the text is
        // known at once, so callers can rely on clean returning first.
        EXPECT_FALSE(typed.has_value()) << "answered before clean returned";
        EXPECT_TRUE(test::waitUntil([&] { return typed.has_value(); }));
        return typed.value_or("");
    }

    test::FakeLocalModel model;
    std::vector<std::string> lines;
    // Writes into lines, which the tests read to tell a logged failure from an answer quietly
    // turned down.
    CleanupService::Log log = [this](const std::string& line) { lines.push_back(line); };
};

TEST_F(CleanupServiceTest, AnAnswerThatPassesIsTyped) {
    CleanupService service(model, false, log);
    model.script(std::string(kTidy));
    EXPECT_EQ(clean(service, kSaid, "mine"), kTidy);
    EXPECT_EQ(service.lastRejection(), std::nullopt);
    ASSERT_EQ(model.requests.size(), 1u);
    const auto& request = model.requests[0];
    EXPECT_EQ(request.instructions, "mine");
    EXPECT_EQ(request.prompt, "<transcript>\n" + kSaid + "\n</transcript>");
    EXPECT_EQ(request.options.temperature, 0);
    EXPECT_EQ(request.options.topK, 1);
    EXPECT_EQ(request.options.maxTokens, 64);
    // This is answerLimit(64), from the same budget as maxTokens; the tolerance is there because
    // the value is a floating-point result.
    EXPECT_NEAR(request.options.timeLimit.value_or(0), 16.4, 1e-9);
    EXPECT_TRUE(lines.empty());
}

TEST_F(CleanupServiceTest, AnswersThatFailGiveTheWordsAsSaid) {
    // Each row ends in the words as said and the same rejection, but only a Failure is logged. The
    // second answer is turned down for two words nobody said, "absolutely" and "definitely", and
    // leaves no log line.
    struct Case {
        const char* name;
        LocalModel::Answer answer;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", std::string(), {}},
        {"too many new words", std::string("So we should absolutely definitely meet on Friday."), {}},
        {"failure",
         Failure{Failure::Kind::refused, "the local model answered 500"},
         {"  cleanup failed: the local model answered 500"}},
        {"no answer in time",
         Failure{Failure::Kind::timedOut, "the local model did not answer in time"},
         {"  cleanup failed: the local model did not answer in time"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's lines are shared by the rows, so without this a row would also see the
        // failures logged before it.
        lines.clear();
        CleanupService service(model, false, log);
        model.script(c.answer);
        EXPECT_EQ(clean(service, kSaid, "mine"), kSaid);
        EXPECT_EQ(service.lastRejection(), kFailed);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(CleanupServiceTest, OneSessionPerInstructionsRetiredAfterEachAnswer) {
    CleanupService service(model, false, log);
    EXPECT_EQ(service.session(), std::nullopt);
    service.prewarm("first");
    ASSERT_TRUE(service.session());
    // A copy, so it can still be compared after the service has replaced its session.
    const auto warmed = *service.session();
    EXPECT_EQ(warmed.instructions, "first");
    service.prewarm("first");
    // Warming again with the same instructions keeps the waiting session instead of starting
    // another.
    EXPECT_EQ(service.session(), warmed);

    model.script(std::string(kTidy));
    clean(service, kSaid, "first");
    // The warmed session answered; a fresh one for the same instructions waits for the next.
    ASSERT_TRUE(service.session());
    EXPECT_EQ(service.session()->instructions, "first");
    EXPECT_NE(service.session()->serial, warmed.serial);

    const int before = service.session()->serial;
    model.script(std::string(kTidy));
    clean(service, kSaid, "second");
    EXPECT_EQ(model.requests.back().instructions, "second");
    ASSERT_TRUE(service.session());
    EXPECT_EQ(service.session()->instructions, "second");
    // The session waiting for "first" can't serve "second", so one is made to answer and another
    // to wait afterwards. That uses at least two new serials: from a before of 2, the waiting
    // session has 4 or more.
    EXPECT_GT(service.session()->serial, before + 1);
}

TEST_F(CleanupServiceTest, NoCallWhileNotReadyUnderTheDrillOrForFewWords) {
    struct Case {
        const char* name;
        ModelAvailability availability;
        bool drill;
        std::string text;
    } cases[] = {
        {"switched off", ModelAvailability::needsOnDeviceModel(), false, kSaid},
        {"not ready", ModelAvailability::modelNotReady(), false, kSaid},
        {"unknown", ModelAvailability::unknown("refused"), false, kSaid},
        {"drill", ModelAvailability::ready(), true, kSaid},
        {"four words", ModelAvailability::ready(), false, "meet me on friday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.requests.clear();
        model.setAvailability(c.availability);
        // Built after the availability is set, so the service meets the row's state from the
        // start.
        CleanupService service(model, c.drill, log);
        service.prewarm("mine");
        // Few words don't stop the warming, since prewarm sees only the instructions: the
        // four-word row has a session but still sends no request.
        EXPECT_EQ(service.session().has_value(), c.availability.isReady() && !c.drill);
        EXPECT_EQ(clean(service, c.text, "mine"), c.text);
        EXPECT_TRUE(model.requests.empty());
        EXPECT_EQ(service.lastRejection(), std::nullopt);
        // Under the drill the service reports the model as missing although the fake one is ready.
        if (c.drill) {
            EXPECT_EQ(service.systemAvailability(), ModelAvailability::needsOnDeviceModel());
        }
    }
}

TEST_F(CleanupServiceTest, ATidyUpStartsWithoutTheLastRejection) {
    CleanupService service(model, false, log);
    model.script(std::string());
    clean(service, kSaid, "mine");
    ASSERT_TRUE(service.lastRejection());
    model.script(std::string(kTidy));
    clean(service, kSaid, "mine");
    // The good answer alone would not show this: the rejection left by the empty answer has to be
    // cleared by the next tidy-up.
    EXPECT_EQ(service.lastRejection(), std::nullopt);
}

TEST(CleanupServiceLimit, GrowsWithTheBudget) {
    // Both values fit ten seconds plus a tenth of a second per token: 10 + 6.4 for 64 tokens and
    // 10 + 12 for 120.
    EXPECT_NEAR(CleanupService::answerLimit(64), 16.4, 1e-9);
    EXPECT_NEAR(CleanupService::answerLimit(120), 22.0, 1e-9);
}

}  // namespace
}  // namespace corvane
