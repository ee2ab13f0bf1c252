#include "Foundation/CommandLine.hpp"

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

std::vector<std::string> argumentsAfterProgram(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        if (argv[i]) arguments.emplace_back(argv[i]);
    return arguments;
}

}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv, CommandLineSyntax syntax)
    : CommandLine(argumentsAfterProgram(argc, argv), std::move(syntax)) {}

CommandLine::CommandLine(std::vector<std::string> arguments, CommandLineSyntax syntax) : syntax_(std::move(syntax)) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (isFlag(argument) || isOption(argument)) {
            if (find(argument)) continue;
            Given given{argument, std::nullopt};
            if (isOption(argument) && i + 1 < arguments.size()) given.value = arguments[i + 1];
            given_.push_back(std::move(given));
            continue;
        }
        if (i > 0 && isOption(arguments[i - 1])) continue;  // an option's value
        if (argument.size() > 1 && argument.front() == '-') {
            unknownOptions_.push_back(argument);
            continue;
        }
        if (i == 0) commandGiven_ = true;
        positionals_.push_back(argument);
    }
}

bool CommandLine::isFlag(std::string_view argument) const {
    return std::find(syntax_.flags.begin(), syntax_.flags.end(), argument) != syntax_.flags.end();
}

bool CommandLine::isOption(std::string_view argument) const {
    return std::find(syntax_.options.begin(), syntax_.options.end(), argument) != syntax_.options.end();
}

const CommandLine::Given* CommandLine::find(std::string_view name) const {
    for (const auto& given : given_)
        if (given.name == name) return &given;
    return nullptr;
}

bool CommandLine::has(std::string_view flag) const { return find(flag) != nullptr; }

std::optional<std::string> CommandLine::value(std::string_view option) const {
    const auto* given = find(option);
    return given ? given->value : std::nullopt;
}

std::optional<std::string> CommandLine::command() const {
    if (!commandGiven_) return std::nullopt;
    return positionals_.front();
}

void CommandLine::requireKnownOptions() const {
    if (!unknownOptions_.empty()) throw CommandLineError("unknown option '" + unknownOptions_.front() + "'");
}

}  // namespace corvane
