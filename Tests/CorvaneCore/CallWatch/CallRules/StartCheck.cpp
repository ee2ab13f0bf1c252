#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

#include "CallDetection/CallStartCheck.hpp"
#include "CallRulesCommand.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::startcheckscript {
namespace {

using namespace watch;

// A defaults.json of the script's own in a fresh folder, removed again at the end.
class DefaultsFolder {
public:
    DefaultsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "call-rules-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw BadLine{"cannot make a temporary folder"};
        folder_ = pattern;
    }
    ~DefaultsFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path file() const { return folder_ / "defaults.json"; }

private:
    std::filesystem::path folder_;
};

// One check over the script, with the last call's outcome kept in a real settings store, as the
// controller keeps it:
//   defaults <json text …>   writes defaults.json (the store reads it as it would the person's)
//   update <t> mic=<heard|silent|refused> tap=<heard|silent> notAllowed=<yes|no>
// Before each update of a call, the outcome decided so far (sound from the tap: worked; the tap
// not allowed: refused) is saved when it differs from the stored one.
int run(const Script& script, std::ostream& out, std::ostream& err) {
    const bool inPerson = argument(script, "in-person", "no") == "yes";
    try {
        DefaultsFolder folder;
        std::unique_ptr<DefaultsStore> store = std::make_unique<DefaultsStore>(folder.file());
        std::optional<CallStartCheck> check;
        for (const auto& text : script.lines) try {
                const auto line = parse(text);
                if (line.words.at(0) == "defaults") {
                    std::ofstream(folder.file()) << text.substr(text.find("defaults") + 8) << "\n";
                    store = std::make_unique<DefaultsStore>(folder.file());
                    continue;
                }
                if (line.words.at(0) != "update" || line.words.size() != 2) throw BadLine{"unknown line"};
                const Date now = time(line.words[1]);
                const auto mic = value(line, "mic");
                if (mic != "heard" && mic != "silent" && mic != "refused")
                    throw BadLine{"mic is heard, silent or refused"};
                const bool tapHeard = value(line, "tap") == "heard";
                const bool notAllowed = flag(valueOr(line, "notAllowed", "no"));

                auto stored = parseOtherSideHistory(store->string(otherSideHistoryKey));
                if (!inPerson) {
                    std::optional<OtherSideHistory> outcome;
                    if (tapHeard)
                        outcome = OtherSideHistory::worked;
                    else if (notAllowed)
                        outcome = OtherSideHistory::refused;
                    if (outcome && outcome != stored) {
                        store->set(otherSideHistoryKey, std::string(toString(*outcome)));
                        stored = outcome;
                    }
                }
                if (!check) check.emplace(inPerson);
                check->update(mic == "heard", mic == "refused", tapHeard, notAllowed,
                              stored == OtherSideHistory::refused, now);
                out << show(now) << " you=" << toString(check->you)
                    << " them=" << (check->them ? toString(*check->them) : "none")
                    << " showing=" << show(check->isShowing) << " finished=" << show(check->finished)
                    << " allGoodAt=" << show(check->allGoodAt) << " stored=" << (stored ? toString(*stored) : "none")
                    << "\n";
            } catch (const std::out_of_range&) {
                throw BadLine{"too few fields: " + text};
            }
    } catch (const BadLine& bad) {
        err << "start-check: " << bad.message << "\n";
        return 2;
    }
    return 0;
}

const CallRulesCommand command{"start-check",
                               "[--in-person=yes] (defaults JSON | update <t> mic=<heard|silent|refused> "
                               "tap=<heard|silent> [notAllowed=yes])",
                               run};

}  // namespace
}  // namespace corvane::callrules::startcheckscript
