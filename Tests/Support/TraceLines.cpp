#include "Support/TraceLines.hpp"

#include <cctype>

namespace corvane::test {

bool isTraceLine(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t digits = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    if (i == digits || i + 5 >= line.size() || line[i] != '.') return false;
    if (!std::isdigit(static_cast<unsigned char>(line[i + 1])) ||
        !std::isdigit(static_cast<unsigned char>(line[i + 2])))
        return false;
    return line[i + 3] == ' ' && line[i + 4] == ' ' && !std::isspace(static_cast<unsigned char>(line[i + 5]));
}

}  // namespace corvane::test
