// Times the inline Markdown reader on texts built to make a naive reader rescan: brackets, links
// that never close, unpaired emphasis and backtick runs. Prints the best of a few runs per text, in
// milliseconds; not a test, since wall-clock time on a shared machine says little.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "CardMarkup/InlineMarkdown.hpp"

int main(int argc, char** argv) {
    const size_t size = argc > 1 ? std::stoul(argv[1]) : 40 * 1024;
    const char* patterns[] = {"[", "[](", "[](x (", "[]([", "*a_", "a* ", "**a *a ", "`` ` ", "plain text "};
    for (const char* pattern : patterns) {
        std::string text;
        while (text.size() < size) text += pattern;
        double best = 1e300;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const auto runs = corvane::InlineMarkdown::parse(text);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            if (!runs) return 1;
            best = std::min(best, took.count());
        }
        std::printf("%-12s %7zu bytes  %8.3f ms\n", (std::string("\"") + pattern + "\"").c_str(), text.size(), best);
    }
    return 0;
}
