#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Short plain-language phrases for one tool use of a coding agent: what the island says when the
// agent asks to use a tool, while it runs, once it has run and when the person refused it.
// Built-in tools are phrased from their name and a few keys of their input; every other tool
// (MCP tools above all, "mcp__<server>__<tool>") from the words of its name.
// Every function is pure and safe to call from any thread.
class ToolPhrase final {
public:
    enum class Moment { asking, running, finished, refused };

    // The built-in phrase when the tool is built in, else the phrase made from its name.
    // `input` is the tool's input object; null (or any value that is not an object) means none.
    static std::string phrase(std::string_view tool, const nlohmann::json& input, Moment moment);
    static std::string phrase(std::string_view tool, const std::optional<nlohmann::json>& input, Moment moment);
    // One phrase per moment, in the order given, each equal to `phrase` at that moment; the input
    // is read and tidied once for all of them.
    static std::vector<std::string> phrases(std::string_view tool, const nlohmann::json& input,
                                            std::span<const Moment> moments);
    static std::vector<std::string> phrases(std::string_view tool, const std::optional<nlohmann::json>& input,
                                            std::span<const Moment> moments);

    // The phrase of a built-in tool, or nullopt when the tool is not built in.
    static std::optional<std::string> builtIn(std::string_view tool, const nlohmann::json& input, Moment moment);
    static std::optional<std::string> builtIn(std::string_view tool, const std::optional<nlohmann::json>& input,
                                              Moment moment);
    // The phrase made from the tool's name alone; never empty for a non-empty name.
    static std::string named(std::string_view tool, Moment moment);

    // The readable name of an MCP tool ("Tracker: create issue"), else the name unchanged.
    static std::string name(std::string_view tool);
    // Whether the name belongs to a tool of an MCP server (begins with "mcp__").
    static bool isMCP(std::string_view tool);
    // The text with every MCP tool name in it replaced by its readable name.
    static std::string humanizingToolNames(std::string_view text);

    // The words of a tool name: "_", "-", " " and "." separate words; with `splittingCase` a
    // change of case does too ("createPullRequest" gives create, pull, request).
    static std::vector<std::string> words(std::string_view text, bool splittingCase);

    ToolPhrase() = delete;
};

}  // namespace corvane
