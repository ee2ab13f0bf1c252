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
// Every request it received is kept, so a test reads what the agent really sent.
class ModelApiMock {
public:
    struct Script {
        std::string command;
        int calls = 1;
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

    // Every request so far: {"method", "path", "body"}.
    std::vector<nlohmann::json> requests() const;
    // The tool results in the requests, each once, in the order they first came.
    std::vector<ToolResult> toolResults() const;
    // Whether any request carried `fragment` (the person's prompt, say).
    bool sawPrompt(const std::string& fragment) const;

private:
    ChildProcess process_;
    std::filesystem::path record_;
    int port_ = 0;
    std::string why_;
};

}  // namespace corvane::test
