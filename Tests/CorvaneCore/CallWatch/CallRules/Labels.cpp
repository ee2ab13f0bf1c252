#include <ostream>

#include "CallDetection/CallMuteLabels.hpp"
#include "CallRulesCommand.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::labelsscript {
namespace {

using namespace watch;

// The text after the first `count` fields of a line, as written.
std::string rest(const std::string& text, size_t count) {
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        at = text.find_first_not_of(" \t", at);
        at = text.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    const auto first = text.find_first_not_of(" \t", at);
    return first == std::string::npos ? std::string() : text.substr(first);
}

const char* answer(std::optional<bool> muted) {
    if (!muted) return "unknown";
    return *muted ? "muted" : "not muted";
}

// Each line is judged alone:
//   label <app|browser|page=<address>> <checked: yes|no|-> <label text …>
//       (page=: the family of a browser page, app when the address is a call page)
//   page <address>     whether it is a call page
//   hint <label …>     whether the label ends with a browser microphone button's keyboard hint
int run(const Script& script, std::ostream& out, std::ostream& err) {
    using CallMuteLabels::Family;
    for (const auto& text : script.lines) try {
            const auto words = fields(text);
            if (words.size() >= 4 && words[0] == "label") {
                Family family;
                if (words[1] == "app")
                    family = Family::app;
                else if (words[1] == "browser")
                    family = Family::browser;
                else if (words[1].rfind("page=", 0) == 0)
                    family = CallMuteLabels::isCallPage(words[1].substr(5)) ? Family::app : Family::browser;
                else
                    throw BadLine{"not a family"};
                const auto label = rest(text, 3);
                out << "\"" << label << "\" " << (family == Family::app ? "app" : "browser") << " checked=" << words[2]
                    << ": " << answer(CallMuteLabels::isMuted(label, optionalFlag(words[2]), family)) << "\n";
            } else if (words.size() >= 1 && words[0] == "page") {
                const auto address = rest(text, 1);
                out << "page \"" << address
                    << "\": " << (CallMuteLabels::isCallPage(address) ? "call page" : "no call page") << "\n";
            } else if (words.size() >= 2 && words[0] == "hint") {
                const auto label = rest(text, 1);
                out << "hint \"" << label << "\": " << show(CallMuteLabels::looksLikeMeetMicButton(label)) << "\n";
            } else {
                throw BadLine{"unknown line"};
            }
        } catch (const BadLine& bad) {
            err << "labels: " << bad.message << ": " << text << "\n";
            return 2;
        }
    return 0;
}

const CallRulesCommand command{"labels",
                               "(label <app|browser|page=ADDRESS> <yes|no|-> TEXT | page ADDRESS | hint TEXT)", run};

}  // namespace
}  // namespace corvane::callrules::labelsscript
