#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"

namespace corvane::test {

// The loopback stand-in for the model APIs (mock_model_api.py): Anthropic's Messages and OpenAI's
// Responses, streamed as server-sent events. A turn that offers a shell tool asks to run
// `command` (`calls` times in all, each after the last one's result came back) and then ends.
// As a local model server it lists `models` and answers chat completions with the text last set by
// setChatAnswer(). Every request it received is kept, so a test reads what the program really sent.
class ModelApiMock {
public:
    struct Script {
        std::string command;
        int calls = 1;
        std::vector<std::string> models = {};
    };
    // One tool result the agent sent back.
    struct ToolResult {
        std::string id;
        std::string text;
        bool error = false;
    };

    // Starts it on a free loopback port with its record in `folder`; false, with why(), when it
    // does not listen.
    bool start(const std::filesystem::path& folder, Script script);
    const std::string& why() const { return why_; }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // What the next chat completions answer; holdChats() keeps them waiting without one.
    void setChatAnswer(const std::string& text) const;
    void holdChats() const { setChatAnswer("__hold__"); }
    // Ends the stub: from then on nothing listens at its address.
    void stop() { process_.stop(); }

    // Every request so far: {"method", "path", "body"}.
    std::vector<nlohmann::json> requests() const;
    // The tool results in the requests, each once, in the order they first came.
    std::vector<ToolResult> toolResults() const;
    // Whether any request carried `fragment` (the person's prompt, say).
    bool sawPrompt(const std::string& fragment) const;

private:
    ChildProcess process_;
    std::filesystem::path record_;
    std::filesystem::path chatAnswer_;
    int port_ = 0;
    std::string why_;
};

}  // namespace corvane::test
