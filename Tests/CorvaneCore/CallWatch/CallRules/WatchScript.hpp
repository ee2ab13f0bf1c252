#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.hpp"

// Reading and writing the watch rules' scripts: times in seconds, "-" for none, "key=value" fields.
namespace corvane::callrules::watch {

// A line's fields: the leading ones without "=", then the "key=value" ones by key.
struct Line {
    std::vector<std::string> words;
    std::map<std::string, std::string> values;
};
Line parse(const std::string& text);

// Thrown for a line the script's command cannot read; the command reports it and exits with 2.
struct BadLine {
    std::string message;
};

Date time(const std::string& text);
std::optional<Date> optionalTime(const std::string& text);  // "-" is none
bool flag(const std::string& text);                         // "1"/"yes"/"true" or "0"/"no"/"false"
std::optional<bool> optionalFlag(const std::string& text);  // "-" is none

std::string value(const Line& line, const std::string& key);  // BadLine when missing
std::string valueOr(const Line& line, const std::string& key, const std::string& fallback);

std::string show(Date date);  // seconds, shortest form: "10.9"
std::string show(const std::optional<Date>& date);
std::string show(double seconds);
const char* show(bool value);  // "yes"/"no"

}  // namespace corvane::callrules::watch
