#include <ostream>

#include "CallRulesCommand.hpp"
#include "MeetingStore/CallLanguageFollow.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::splitscript {
namespace {

std::optional<double> seconds(const std::string& text) {
    if (text == "-") return std::nullopt;
    size_t used = 0;
    const double value = std::stod(text, &used);
    if (used != text.size()) throw watch::BadLine{"not a time"};
    return value;
}

std::string shown(const std::optional<double>& time) { return time ? watch::show(*time) : std::string("-"); }

// Timed runs, then the stretches of speech they are split into:
//   run <start|-> <end|-> "<text, its own spacing kept>"
//   cut        prints the stretches of the runs so far and begins again (the end of the script cuts too)
// --gap=SECONDS (0.5 when not given)
int run(const Script& script, std::ostream& out, std::ostream& err) {
    const double gap = std::stod(argument(script, "gap", "0.5"));
    std::vector<CallLanguageFollow::Timed> runs;
    auto cut = [&] {
        for (const auto& stretch : CallLanguageFollow::pieces(runs, gap))
            out << "stretch " << shown(stretch.start) << " " << shown(stretch.end) << " \"" << stretch.text << "\"\n";
        out << "--\n";
        runs.clear();
    };
    for (const auto& line : script.lines) try {
            const auto words = fields(line);
            if (words[0] == "cut" && words.size() == 1) {
                cut();
                continue;
            }
            const auto open = line.find('"');
            const auto close = line.rfind('"');
            if (words[0] != "run" || words.size() < 4 || open == std::string::npos || close == open)
                throw watch::BadLine{"unknown line"};
            runs.push_back({line.substr(open + 1, close - open - 1), seconds(words[1]), seconds(words[2])});
        } catch (const watch::BadLine& bad) {
            err << "split: " << bad.message << ": " << line << "\n";
            return 2;
        } catch (const std::exception&) {
            err << "split: not a time: " << line << "\n";
            return 2;
        }
    if (!runs.empty()) cut();
    return 0;
}

const CallRulesCommand command{"split", "[--gap=SECONDS] (run START|- END|- \"TEXT\" | cut)", run};

}  // namespace
}  // namespace corvane::callrules::splitscript
