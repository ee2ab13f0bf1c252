#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "IslandKit/Symbols/SymbolTable.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Symbol names reach the painter from many places (views, rules returning a name, tables of
// controls), so the table is checked against the sources themselves rather than a list kept by
// hand, which is how a name like the plain cup went missing.
struct SourceName {
    std::string name;
    std::string where;
};

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string firstWord(const std::string& name) { return name.substr(0, name.find('.')); }

std::string lastWord(const std::string& name) { return name.substr(name.rfind('.') + 1); }

bool looksLikeFileOrHost(const std::string& name) {
    static const std::set<std::string> endings = {"json", "log",     "png", "txt", "yaml", "yml",  "toml", "md",
                                                  "sh",   "desktop", "pdf", "app", "ini",  "conf", "wav"};
    return endings.contains(lastWord(name)) || name.starts_with("com.") || name.starts_with("org.");
}

std::vector<SourceName> symbolNamesInSources(const fs::path& root) {
    std::set<std::string> tableWords;
    for (const auto& entry : symbolTable()) tableWords.insert(firstWord(std::string(entry.name)));
    const std::regex literal(R"re("([a-z0-9]+(?:\.[a-z0-9]+)*)")re");
    std::vector<SourceName> found;
    for (const auto& file : fs::recursive_directory_iterator(root)) {
        const auto extension = file.path().extension();
        if (!file.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) continue;
        if (file.path().filename() == "SymbolTable.cpp") continue;
        // The avatar figure's traits are keyed by dotted words ("eye.scale") and draw no symbol.
        if (file.path().parent_path().filename() == "Blobatar") continue;
        std::ifstream in(file.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            const std::string lower = lowered(line);
            const auto text = lower.find_first_not_of(" \t");
            if (text == std::string::npos || lower.compare(text, 2, "//") == 0) continue;
            // Settings keys are dotted words too.
            if (lower.find("key") != std::string::npos) continue;
            // Object names and the desktop's icon theme use plain words too.
            if (lower.find("objectname") != std::string::npos || lower.find("themedicon") != std::string::npos ||
                lower.find("fromtheme") != std::string::npos)
                continue;
            const bool drawsSymbol =
                lower.find("symbol") != std::string::npos || lower.find("icon =") != std::string::npos ||
                lower.find("iconbutton(") != std::string::npos || lower.find("glyph(") != std::string::npos;
            for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it) {
                const std::string name = (*it)[1];
                const bool dotted = name.find('.') != std::string::npos;
                const bool named = drawsSymbol || (dotted && tableWords.contains(firstWord(name)));
                if (!named || looksLikeFileOrHost(name) || name.front() < 'a') continue;
                found.push_back({name, fs::relative(file.path(), root).string() + ":" + std::to_string(number)});
            }
        }
    }
    return found;
}

TEST(SymbolNamesInSources, EveryNameTheSourcesDrawHasAGlyph) {
    const fs::path root = CORVANE_SOURCES_DIR;
    ASSERT_TRUE(fs::is_directory(root)) << root;
    const auto names = symbolNamesInSources(root);
    // The views draw well over a hundred names; far fewer means the walk found nothing.
    EXPECT_GT(names.size(), 100u);
    for (const auto& name : names) EXPECT_TRUE(symbolGlyph(name.name)) << '"' << name.name << "\" at " << name.where;
}

// The walk must see names in the forms the sources use: a painter call, a rule that returns a
// dotted name, a table of controls.
TEST(SymbolNamesInSources, TheWalkFindsNamesInEachForm) {
    const auto names = symbolNamesInSources(CORVANE_SOURCES_DIR);
    auto has = [&](const std::string& name) {
        for (const auto& found : names)
            if (found.name == name) return true;
        return false;
    };
    for (const char* name : {"cup.and.saucer", "wifi.slash", "antenna.radiowaves.left.and.right", "gear"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(has(name));
    }
    EXPECT_FALSE(has("meeting.json"));
    EXPECT_FALSE(has("app.language"));
}

}  // namespace
}  // namespace corvane
