/*
 * Pins how a model server's whole reply, its status and JSON body, becomes either the answer's
 * text or a failure with its kind. localModelAnswer() returns a variant, so the tests check which
 * side it holds before they read a failure. The kind tells a caller what happened without a look
 * at the server's own words.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "OnDeviceModel/LocalModelAnswer.hpp"

namespace corvane {
namespace {

using Kind = LocalModelFailure::Kind;

// The status alone doesn't settle the kind: a 400 is contextExceeded when its message speaks of
// the context and refused otherwise, and a 200 may still carry a refusal or a filter's stop. The
// filter's finish reason must count before the empty content, or the reply would pass for an empty
// text.
TEST(LocalModelAnswer, StatusesAndRepliesBecomeTheTextOrTheirFailure) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<Kind> kind;  // none: the text "A"
    };
    const std::vector<Case> cases = {
        {"context", 400, R"({"error": {"message": "the request exceeds the available context size"}})",
         Kind::contextExceeded},
        {"n_ctx", 400, R"({"error": "n_ctx"})", Kind::contextExceeded},
        {"other 400", 400, R"({"error": {"message": "bad field"}})", Kind::refused},
        {"busy", 429, "{}", Kind::rateLimited},
        {"loading", 503, R"({"error": "Loading model"})", Kind::loading},
        {"refusal", 200, R"({"choices": [{"message": {"content": null, "refusal": "no"}}]})", Kind::declined},
        {"filter", 200, R"({"choices": [{"finish_reason": "content_filter", "message": {"content": ""}}]})",
         Kind::contentFilter},
        {"no content", 200, R"({"choices": [{"message": {}}]})", Kind::refused},
        {"text", 200, R"({"choices": [{"finish_reason": "stop", "message": {"content": "A"}}]})", std::nullopt},
        {"other status", 302, "", Kind::refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = localModelAnswer(c.status, c.body);
        if (!c.kind) {
            EXPECT_EQ(std::get<std::string>(answer), "A");
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<LocalModelFailure>(answer));
        EXPECT_EQ(std::get<LocalModelFailure>(answer).kind, *c.kind);
    }
}

// Whatever listens at the model's address may answer anything: every such body is a failure to
// read, never a crash or a text made up of it.
TEST(LocalModelAnswer, HostileBodiesAreRefused) {
    // The deep nesting is balanced, so it tests depth and not a missing bracket; a reader that
    // recurses without a bound could run out of stack. Several bodies do hold an "A", but not
    // where a reply's text belongs, so it must not be picked up.
    const std::vector<std::pair<const char*, std::string>> bodies = {
        {"nested a hundred thousand deep", std::string(100000, '[') + std::string(100000, ']')},
        {"cut in half", R"({"choices": [{"message": {"content": "A)"},
        {"not UTF-8", "{\"choices\": [{\"message\": {\"content\": \"\xff\xfe\"}}]}"},
        {"choices an object", R"({"choices": {"message": {"content": "A"}}})"},
        {"empty choices", R"({"choices": []})"},
        {"content a number", R"({"choices": [{"message": {"content": 7}}]})"},
        {"message a string", R"({"choices": [{"message": "A"}]})"},
        {"a string", R"("A")"},
        {"nothing", ""},
    };
    // Both statuses are tried because a 200 is searched for an answer and a 400 for an error
    // message, and neither may trip over these bodies.
    for (const auto& [name, body] : bodies)
        for (int status : {200, 400}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(status));
            const auto answer = localModelAnswer(status, body);
            // std::get throws on the wrong side of the variant, so this check has to stop the test
            // first.
            ASSERT_TRUE(std::holds_alternative<LocalModelFailure>(answer));
            EXPECT_EQ(std::get<LocalModelFailure>(answer).kind, Kind::refused);
        }
}

}  // namespace
}  // namespace corvane
