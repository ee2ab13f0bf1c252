/*
 * Splits a script line into plain words and keyed values, converts the text of single fields to
 * times and flags, and formats results for printing. The readers report bad text by throwing
 * BadLine, so a command can handle a failure in one catch around its line.
 */
#include "WatchScript.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "CallRulesCommand.hpp"

namespace corvane::callrules::watch {

Line parse(const std::string& text) {
    Line line;
    for (const auto& field : fields(text)) {
        // Splits at the first "=", so "a=b=c" has key "a" and value "b=c". A repeated key keeps
        // its last value.
        const auto equals = field.find('=');
        if (equals == std::string::npos)
            line.words.push_back(field);
        else
            line.values[field.substr(0, equals)] = field.substr(equals + 1);
    }
    return line;
}

Date time(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, since strtod then leaves end on the terminator, just as after
    // a complete number.
    if (text.empty() || *end != '\0') throw BadLine{"not a time: " + text};
    return Date{seconds};
}

std::optional<Date> optionalTime(const std::string& text) {
    if (text == "-") return std::nullopt;
    return time(text);
}

bool flag(const std::string& text) {
    if (text == "1" || text == "yes" || text == "true") return true;
    if (text == "0" || text == "no" || text == "false") return false;
    throw BadLine{"not yes or no: " + text};
}

std::optional<bool> optionalFlag(const std::string& text) {
    if (text == "-") return std::nullopt;
    return flag(text);
}

std::string value(const Line& line, const std::string& key) {
    const auto found = line.values.find(key);
    if (found == line.values.end()) throw BadLine{"missing " + key + "="};
    return found->second;
}

std::string valueOr(const Line& line, const std::string& key, const std::string& fallback) {
    const auto found = line.values.find(key);
    // A key given with an empty value counts as present and doesn't get the fallback.
    return found == line.values.end() ? fallback : found->second;
}

std::string show(double seconds) { return fmt::format("{}", seconds); }
std::string show(Date date) { return show(date.secondsSince1970); }
std::string show(const std::optional<Date>& date) { return date ? show(*date) : "-"; }
const char* show(bool value) { return value ? "yes" : "no"; }

}  // namespace corvane::callrules::watch
