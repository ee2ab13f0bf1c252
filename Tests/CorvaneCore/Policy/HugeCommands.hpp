#pragma once

#include <string>
#include <vector>

#include "Policy/PolicyStore.hpp"

namespace corvane::test {

// The policy file the huge commands are planned against: the global template with two rules whose
// wildcards a naive matcher would try at every place of a long command.
inline std::string hugeCommandsPolicy() {
    return PolicyStore::globalTemplate + "  - Bash(*rm -rf /*)\n  - Bash(*a*b*c*d*)\n";
}

// Commands of at least 400,000 characters in the shapes that make the planning's steps work
// hardest: one long word, many short ones, the risky words over and over, blanks alone. The first
// goes through every step and is allowed by "Bash(git log *)".
inline std::vector<std::string> hugeCommands() {
    const auto repeated = [](const std::string& piece, size_t length) {
        std::string out;
        while (out.size() < length) out += piece;
        out.resize(length);
        return out;
    };
    return {
        "git log " + repeated("a", 400000),
        "git log " + repeated("x ", 400000),
        repeated("git push -x ", 400000),
        repeated("curl ", 400000),
        repeated("deploy ", 400000),
        repeated("prod ", 400000),
        repeated("chmod -x ", 400000),
        repeated("git push -x curl deploy chmod -x prod rm -f git clean -x ", 400000),
        repeated("a\t \n", 400000),
    };
}

}  // namespace corvane::test
