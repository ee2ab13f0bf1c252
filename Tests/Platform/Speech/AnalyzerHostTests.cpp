// The plumbing both engines' analyzers share: handlers fenced by cancel, and quick modules that
// join, follow and leave a full module of their locale in their group.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Speech/AnalyzerHost.hpp"

namespace corvane {
namespace {

// What one analyzer's handlers were called with, in order ("result quick: Hello", "failed x: …").
struct Heard {
    std::vector<std::string> calls;

    SpeechAnalyzer::Handlers handlers() {
        // The lambdas keep a pointer to this Heard, so it must stay in place and outlive every
        // call the host makes to them.
        return {[this](const SpeechResult& result) {
                    calls.push_back("result " + result.module + (result.isFinal ? " final: " : ": ") + result.text());
                },
                [this](const std::string& module, const std::string& error) {
                    calls.push_back("failed " + module + ": " + error);
                },
                [this] { calls.push_back("finished"); }};
    }
};

// `fast` makes a quick module, one that may follow a full one; `guesses` is the module's own wish
// for results that are not final yet.
SpeechModule module(std::string name, std::string locale, bool fast, bool guesses = false) {
    SpeechModule out;
    out.name = std::move(name);
    out.locale = std::move(locale);
    out.fastResults = fast;
    out.volatileResults = guesses;
    return out;
}

// The result is stamped "full" whoever receives it, so a call recorded as "result quick" proves
// that the name was replaced on the way to the follower.
SpeechResult said(std::string text, bool isFinal = true) {
    SpeechResult result;
    result.module = "full";
    result.isFinal = isFinal;
    result.runs.push_back({std::move(text), std::nullopt, std::nullopt, std::nullopt});
    return result;
}

// The same three sends are made on both sides of cancel(), and only the first three may be
// recorded.
TEST(AnalyzerHost, HandlersRunUntilCancelled) {
    Heard heard;
    auto host = std::make_shared<AnalyzerHost>(heard.handlers());
    host->sendResult(said("One"));
    host->sendFailure("full", "No model.");
    host->sendFinished();
    host->cancel();
    host->sendResult(said("Two"));
    host->sendFailure("full", "Late.");
    host->sendFinished();
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"result full final: One", "failed full: No model.", "finished"}));
}

// cancel() is called here from inside sendResult(), so a non-recursive lock held across the
// handler call and taken again by cancel() would deadlock.
TEST(AnalyzerHost, AHandlerMayCancelItsOwnAnalyzer) {
    std::shared_ptr<AnalyzerHost> host;
    int results = 0;
    SpeechAnalyzer::Handlers handlers;
    // Captured by reference because `host` is still empty at this point and is assigned only after
    // the handlers exist. A copy would stay null, and a copy of the finished pointer would make
    // the host own itself.
    handlers.result = [&](const SpeechResult&) {
        ++results;
        host->cancel();
    };
    host = std::make_shared<AnalyzerHost>(handlers);
    host->sendResult(said("One"));
    host->sendResult(said("Two"));
    EXPECT_EQ(results, 1);
}

// Only `finished` is set, so sendResult() and sendFailure() have to notice the missing handlers
// and do nothing.
TEST(AnalyzerHost, HandlersNotGivenAreSkipped) {
    int finished = 0;
    SpeechAnalyzer::Handlers handlers;
    handlers.finished = [&] { ++finished; };
    auto host = std::make_shared<AnalyzerHost>(handlers);
    host->sendResult(said("One"));
    host->sendFailure("full", "No model.");
    host->sendFinished();
    EXPECT_EQ(finished, 1);
}

// A quick module joins a full module of its locale in its group, or decodes alone.
TEST(AnalyzerHost, AQuickModuleFollowsOnlyAFullModuleOfItsLocaleInItsGroup) {
    struct Case {
        const char* what;
        std::string fullGroup;
        std::string fullLocale;
        std::string quickGroup;
        SpeechModule quick;
        bool follows;
    };
    // The first row meets every condition for following. Each later row breaks one of them: the
    // group differs, the locale differs, the group is empty on both sides although it matches, or
    // the joining module is not fast.
    const Case cases[] = {
        {"same group and locale", "me@1", "en_US", "me@1", module("quick", "en_US", true), true},
        {"another side", "me@1", "en_US", "them@1", module("quick", "en_US", true), false},
        {"another locale", "me@1", "en_US", "me@1", module("quick", "es_ES", true), false},
        {"no group", "", "en_US", "", module("quick", "en_US", true), false},
        {"a full module decodes alone", "me@1", "en_US", "me@1", module("second", "en_US", false), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpeechHubs hubs;
        Heard fullHeard, quickHeard;
        auto full = std::make_shared<AnalyzerHost>(fullHeard.handlers());
        // The caller has to hold the returned pointer, since the registry does not keep a hub
        // alive. With an empty group there is no hub at all, hence the null checks below.
        const auto hub = AnalyzerHost::hubFor(hubs, c.fullGroup, module("full", c.fullLocale, false));
        EXPECT_EQ(hub != nullptr, !c.fullGroup.empty());
        auto quick = std::make_shared<AnalyzerHost>(quickHeard.handlers());
        // Joining is checked from both ends: the quick host reports that it follows under its
        // module's name, and the hub reports that it is followed. A refusal must leave neither
        // trace.
        EXPECT_EQ(quick->followIfDecoded(hubs, c.quickGroup, c.quick), c.follows);
        EXPECT_EQ(quick->follows(c.quick.name), c.follows);
        EXPECT_EQ(hub && hub->followed(), c.follows);
        // tell() passes the result to the full module's own handlers and then relies on the hub
        // for the followers; a null hub means there are none to reach.
        full->tell(said("Hello"), hub);
        EXPECT_EQ(fullHeard.calls, std::vector<std::string>{"result full final: Hello"});
        EXPECT_EQ(quickHeard.calls, c.follows ? std::vector<std::string>{"result " + c.quick.name + " final: Hello"}
                                              : std::vector<std::string>{});
    }
}

TEST(AnalyzerHost, AQuickModuleHasNoHubOfItsOwn) {
    SpeechHubs hubs;
    // Asking for a hub with a fast module gives null and must also register nothing, or a later
    // quick module would find a hub that no full module feeds.
    EXPECT_EQ(AnalyzerHost::hubFor(hubs, "me@1", module("quick", "en_US", true)), nullptr);
    EXPECT_EQ(hubs.find("me@1", "en_US"), nullptr);
}

TEST(AnalyzerHost, GuessesAreWantedForTheModuleOrItsFollowers) {
    SpeechHubs hubs;
    const auto quiet = module("full", "en_US", false);
    const auto guessing = module("full", "en_US", false, true);
    EXPECT_FALSE(guessesWanted(quiet, nullptr));
    EXPECT_TRUE(guessesWanted(guessing, nullptr));
    const auto hub = AnalyzerHost::hubFor(hubs, "me@1", quiet);
    EXPECT_FALSE(guessesWanted(quiet, hub));
    auto quick = std::make_shared<AnalyzerHost>(SpeechAnalyzer::Handlers{});
    // The quick module has volatileResults false as well, so it is the following itself that makes
    // guesses wanted. The answer for the unchanged `quiet` and the same hub turns from false to
    // true, so it has to be asked again after a module joins.
    ASSERT_TRUE(quick->followIfDecoded(hubs, "me@1", module("quick", "en_US", true)));
    EXPECT_TRUE(guessesWanted(quiet, hub));
}

TEST(AnalyzerHost, AGuessTheModuleDidNotAskForStillReachesItsFollowers) {
    SpeechHubs hubs;
    Heard fullHeard, quickHeard;
    auto full = std::make_shared<AnalyzerHost>(fullHeard.handlers());
    const auto hub = AnalyzerHost::hubFor(hubs, "me@1", module("full", "en_US", false));
    auto quick = std::make_shared<AnalyzerHost>(quickHeard.handlers());
    ASSERT_TRUE(quick->followIfDecoded(hubs, "me@1", module("quick", "en_US", true)));
    // The last argument keeps the result from the full module's own handlers, while the hub still
    // gets it. "Hel" therefore reaches only the quick module, recorded without "final".
    full->tell(said("Hel", false), hub, false);
    EXPECT_TRUE(fullHeard.calls.empty());
    EXPECT_EQ(quickHeard.calls, std::vector<std::string>{"result quick: Hel"});
}

// Followers leave by their analyzer's module list, by its end, by its cancel, or by going away.
TEST(AnalyzerHost, AFollowerThatLeftHearsNoMore) {
    struct Case {
        const char* what;
        // Takes the shared pointer by reference so that a row can drop the test's only owner, not
        // just call the host.
        void (*leave)(std::shared_ptr<AnalyzerHost>&);
        bool hears;
    };
    // keepFollowing() takes the names of the modules to keep: "quick" goes on hearing if it is
    // listed and leaves otherwise. An empty list drops every follower, which is how the finishing
    // row leaves.
    const Case cases[] = {
        {"stays", [](std::shared_ptr<AnalyzerHost>&) {}, true},
        {"kept in the list",
         [](std::shared_ptr<AnalyzerHost>& host) {
             host->keepFollowing({"quick", "other"});
         },
         true},
        {"left out of the list", [](std::shared_ptr<AnalyzerHost>& host) { host->keepFollowing({"other"}); }, false},
        {"its analyzer finishes", [](std::shared_ptr<AnalyzerHost>& host) { host->keepFollowing({}); }, false},
        {"its analyzer is cancelled", [](std::shared_ptr<AnalyzerHost>& host) { host->cancel(); }, false},
        {"its analyzer is gone", [](std::shared_ptr<AnalyzerHost>& host) { host.reset(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpeechHubs hubs;
        Heard fullHeard, quickHeard;
        auto full = std::make_shared<AnalyzerHost>(fullHeard.handlers());
        const auto hub = AnalyzerHost::hubFor(hubs, "me@1", module("full", "en_US", false));
        auto quick = std::make_shared<AnalyzerHost>(quickHeard.handlers());
        ASSERT_TRUE(quick->followIfDecoded(hubs, "me@1", module("quick", "en_US", true)));
        // `quick` may be null from here on and must not be used. The hub must not own its
        // followers: if it did, the host in the last row would live on and still hear "Hello".
        c.leave(quick);
        full->tell(said("Hello"), hub);
        EXPECT_EQ(quickHeard.calls,
                  c.hears ? std::vector<std::string>{"result quick final: Hello"} : std::vector<std::string>{});
        // Whatever the follower did, the full module's own result must arrive unchanged.
        EXPECT_EQ(fullHeard.calls, std::vector<std::string>{"result full final: Hello"});
    }
}

// Both followers share one hub and one result, so the name has to be set for each of them
// separately: a name left over from the first would show up in the second's record.
TEST(AnalyzerHost, EveryFollowerHearsUnderItsOwnName) {
    SpeechHubs hubs;
    Heard fullHeard, firstHeard, secondHeard;
    auto full = std::make_shared<AnalyzerHost>(fullHeard.handlers());
    const auto hub = AnalyzerHost::hubFor(hubs, "them@1", module("full", "en_US", false));
    auto first = std::make_shared<AnalyzerHost>(firstHeard.handlers());
    auto second = std::make_shared<AnalyzerHost>(secondHeard.handlers());
    ASSERT_TRUE(first->followIfDecoded(hubs, "them@1", module("live", "en_US", true)));
    ASSERT_TRUE(second->followIfDecoded(hubs, "them@1", module("words", "en_US", true)));
    full->tell(said("Hello"), hub);
    EXPECT_EQ(firstHeard.calls, std::vector<std::string>{"result live final: Hello"});
    EXPECT_EQ(secondHeard.calls, std::vector<std::string>{"result words final: Hello"});
}

TEST(AnalyzerHost, AHubLastsAsLongAsItsFullModule) {
    SpeechHubs hubs;
    auto hub = AnalyzerHost::hubFor(hubs, "me@1", module("full", "en_US", false));
    EXPECT_EQ(hubs.find("me@1", "en_US"), hub);
    // A later full module of the locale in the group takes the quick modules joining after it.
    auto newer = AnalyzerHost::hubFor(hubs, "me@1", module("again", "en_US", false));
    // The older hub is still held here, so the newer one replaces it in the lookup while both are
    // alive. Quick modules that joined the older hub are not covered by this check.
    EXPECT_EQ(hubs.find("me@1", "en_US"), newer);
    newer.reset();
    hub.reset();
    // With both owners gone the lookup must give null, not a dangling hub. A quick module that
    // comes now is told false and has to decode for itself.
    EXPECT_EQ(hubs.find("me@1", "en_US"), nullptr);
    auto quick = std::make_shared<AnalyzerHost>(SpeechAnalyzer::Handlers{});
    EXPECT_FALSE(quick->followIfDecoded(hubs, "me@1", module("quick", "en_US", true)));
}

}  // namespace
}  // namespace corvane
