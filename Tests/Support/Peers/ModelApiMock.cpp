#include "Support/Peers/ModelApiMock.hpp"

#include <fstream>
#include <set>

#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A tool result's content as text: a string, or the text blocks of a list.
std::string textOf(const nlohmann::json& content) {
    if (content.is_string()) return content.get<std::string>();
    std::string text;
    if (content.is_array())
        for (const auto& block : content)
            if (block.is_object() && block.value("type", "") == "text") text += block.value("text", "");
    return text;
}

}  // namespace

bool ModelApiMock::start(const fs::path& folder, Script script) {
    record_ = folder / "model-api.jsonl";
    chatAnswer_ = folder / "model-api.answer";
    const fs::path portFile = folder / "model-api.port";
    std::string models;
    for (const auto& model : script.models) models += (models.empty() ? "" : ",") + model;
    process_ = ChildProcess::start("/usr/bin/python3",
                                   {CORVANE_PEERS_MOCK, "--port-file", portFile.string(), "--record", record_.string(),
                                    "--command", script.command, "--calls", std::to_string(script.calls), "--models",
                                    models, "--chat-answer", chatAnswer_.string()},
                                   {.output = ChildOutput::inherit, .errors = ChildOutput::inherit});
    if (!waitUntil([&] { return fs::exists(portFile) || !process_.running(); }, 5s) || !fs::exists(portFile)) {
        why_ = "the model API mock did not start listening";
        return false;
    }
    port_ = std::stoi(readFile(portFile));
    return true;
}

void ModelApiMock::setChatAnswer(const std::string& text) const {
    // Whole or not at all: the stub reads the file at every request.
    const fs::path part = chatAnswer_.string() + ".part";
    writeFile(part, text);
    fs::rename(part, chatAnswer_);
}

std::vector<nlohmann::json> ModelApiMock::requests() const {
    std::vector<nlohmann::json> all;
    std::ifstream file(record_);
    for (std::string line; std::getline(file, line);) {
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        // The last line may still be being written.
        if (!parsed.is_discarded()) all.push_back(std::move(parsed));
    }
    return all;
}

std::vector<ModelApiMock::ToolResult> ModelApiMock::toolResults() const {
    std::vector<ToolResult> found;
    std::set<std::string> seen;
    const auto add = [&](ToolResult result) {
        if (seen.insert(result.id).second) found.push_back(std::move(result));
    };
    for (const auto& request : requests()) {
        const auto& body = request["body"];
        if (!body.is_object()) continue;
        // Anthropic: tool_result blocks in the user's messages.
        if (body.contains("messages") && body["messages"].is_array())
            for (const auto& message : body["messages"])
                if (message.is_object() && message.contains("content") && message["content"].is_array())
                    for (const auto& block : message["content"])
                        if (block.is_object() && block.value("type", "") == "tool_result")
                            add({block.value("tool_use_id", ""), textOf(block.value("content", nlohmann::json())),
                                 block.value("is_error", false)});
        // OpenAI Responses: *_call_output items in the input.
        if (body.contains("input") && body["input"].is_array())
            for (const auto& item : body["input"]) {
                const std::string type = item.is_object() ? item.value("type", "") : "";
                if (type.size() > 12 && type.ends_with("_call_output"))
                    add({item.value("call_id", ""), textOf(item.value("output", nlohmann::json())), false});
            }
    }
    return found;
}

bool ModelApiMock::sawPrompt(const std::string& fragment) const {
    for (const auto& request : requests()) {
        const std::string text = request["body"].dump();
        if (text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace corvane::test
