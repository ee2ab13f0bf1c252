/*
 * Turns script lines into calls on the call-language rules and prints what they answer. One CLD2
 * reader serves the whole run, while the list of engine locales is state carried from line to
 * line: it starts from the command line, an engine line replaces it, and each later text line is
 * decided against it. The among and again lines bring their own codes and leave that list alone.
 */
#include <cstdio>
#include <ostream>
#include <sstream>

#include "CallRulesCommand.hpp"
#include "MeetingStore/CallLanguage.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"

namespace corvane::callrules::languagescript {
namespace {

std::vector<std::string> list(const std::string& joined) {
    std::vector<std::string> out;
    std::stringstream in(joined);
    // Empty items are dropped, so "en,,fr," gives en and fr, and an empty string gives an empty
    // list.
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// Keeps the rest of the line as typed, inner spacing included, which joining the split words again
// would lose. The line must start with its word. A line with nothing after that word gives an
// empty string.
std::string afterFirstWord(const std::string& line) {
    const auto space = line.find_first_of(" \t");
    if (space == std::string::npos) return {};
    const auto text = line.find_first_not_of(" \t", space);
    return text == std::string::npos ? std::string() : line.substr(text);
}

std::string probability(double value) {
    char out[32];
    std::snprintf(out, sizeof out, "%.2f", value);
    return out;
}

// The call-language rules over the real CLD2 reader:
//   engine <id,id,…|->        the locales the engine listened in (also --engine=…)
//   text <text …>             its reading, decision and log line
//   among <code,code,…> <text …>   the language of one line among those codes
//   again <heard-in> <code,code,…> <text …>   the language to hear a recording again in
int run(const Script& script, std::ostream& out, std::ostream& err) {
    const Cld2TextLanguage cld2;
    const auto reader = cld2.reader();
    auto engine = list(argument(script, "engine", ""));
    for (const auto& line : script.lines) {
        const auto words = fields(line);
        if (words[0] == "engine" && words.size() == 2) {
            // A lone dash clears the list, since an engine line without a second word is refused
            // as unknown.
            engine = words[1] == "-" ? std::vector<std::string>{} : list(words[1]);
        } else if (words[0] == "text") {
            CallLanguage::Check check;
            check.engine = engine;
            check.reading = CallLanguage::reading(afterFirstWord(line), reader);
            check.decision = CallLanguage::decide(engine, check.reading);
            out << "reading:";
            if (check.reading.hypotheses.empty()) out << " none";
            for (const auto& [code, chance] : check.reading.hypotheses)
                out << " " << code << " " << probability(chance);
            out << "\n";
            out << check.logLine() << "\n";
        } else if (words[0] == "among" && words.size() >= 3) {
            const auto codes = list(words[1]);
            // Two words are peeled off: "among en,fr Bonjour tout" becomes "en,fr Bonjour tout",
            // then "Bonjour tout".
            const auto text = afterFirstWord(afterFirstWord(line));
            const auto found =
                CallLanguageFollow::language(text, std::set<std::string>(codes.begin(), codes.end()), reader);
            out << "line among " << words[1] << ": " << found.value_or("none") << "\n";
        } else if (words[0] == "again" && words.size() >= 4) {
            const auto codes = list(words[2]);
            const auto text = afterFirstWord(afterFirstWord(afterFirstWord(line)));
            const auto again = CallLanguage::hearAgain(words[1], CallLanguage::reading(text, reader),
                                                       std::set<std::string>(codes.begin(), codes.end()));
            out << "hear again: " << again.value_or("none") << "\n";
        } else {
            err << "language: unknown line: " << line << "\n";
            // The first unknown line ends the run, but results printed for earlier lines stay in
            // the output.
            return 2;
        }
    }
    return 0;
}

const CallRulesCommand command{
    "language", "[--engine=ID,…] (engine ID,…|- | text TEXT | among CODE,… TEXT | again ID CODE,… TEXT)", run};

}  // namespace
}  // namespace corvane::callrules::languagescript
