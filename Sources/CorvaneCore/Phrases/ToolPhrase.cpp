/*
 * Turns a tool's name and JSON input into a short phrase for the moment it is shown: asking,
 * running, finished or refused. The built-in tools are tried first, with wording that draws on
 * their input; a tool that is not among them gets a phrase made from the words of its name. The
 * helpers share one output list and add one phrase per moment when they know the tool, or nothing
 * when they don't, so the next one can be tried on the same list. Names that start with "mcp__"
 * are taken apart into a service and an action, and the same parser also rewrites such names
 * inside running text. The word tables are built on first use and kept.
 */
#include "Phrases/ToolPhrase.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <span>

#include "Foundation/JsonWriter.hpp"
#include "Foundation/Paths.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

using Moment = ToolPhrase::Moment;

// The three written forms of one verb. They are stored in lower case, and line() raises the first
// letter once the phrase is complete.
struct Verb {
    std::string base;
    std::string ongoing;
    std::string past;

    // Asking and refused share the base form, so a verb needs three forms for four moments.
    const std::string& form(Moment moment) const {
        switch (moment) {
            case Moment::running:
                return ongoing;
            case Moment::finished:
                return past;
            case Moment::asking:
            case Moment::refused:
                break;
        }
        return base;
    }

    // The form for the moment and the object, first character upper-cased; its parts are
    // already localized, so the line is not looked up again.
    std::string line(Moment moment, std::string_view object) const {
        // A copy is taken because form() returns a reference to the stored verb, which must not
        // grow with the object.
        std::string text = form(moment);
        // An empty object adds no space, so the verb can stand alone.
        if (!object.empty()) {
            text += ' ';
            text += object;
        }
        return text::capitalizedFirst(text);
    }
};

// A dotted catalogue key with an English default: gettext hands back the key when the catalogue
// has no entry for it.
std::string localizedKey(const std::string& key, const char* english) {
    std::string value = l10n::tr(key);
    return value == key ? std::string(english) : value;
}

// The three keys come from one stem: "look-for" is looked up as "tool.look-for.base",
// "tool.look-for.ongoing" and "tool.look-for.past".
Verb localizedVerb(const char* key, const char* base, const char* ongoing, const char* past) {
    std::string prefix = std::string("tool.") + key;
    return Verb{localizedKey(prefix + ".base", base), localizedKey(prefix + ".ongoing", ongoing),
                localizedKey(prefix + ".past", past)};
}

// The verbs of the built-in tools, looked up once and kept for the life of the process.
struct BuiltInVerbs {
    Verb read = localizedVerb("read", "read", "reading", "read");
    Verb write = localizedVerb("write", "write", "writing", "wrote");
    Verb edit = localizedVerb("edit", "edit", "editing", "edited");
    Verb search = localizedVerb("search", "search", "searching", "searched");
    Verb list = localizedVerb("list", "list", "listing", "listed");
    Verb lookFor = localizedVerb("look-for", "look for", "looking for", "looked for");
    Verb lookUp = localizedVerb("look-up", "look up", "looking up", "looked up");
    Verb update = localizedVerb("update", "update", "updating", "updated");
    Verb check = localizedVerb("check", "check", "checking", "checked");
    Verb use = localizedVerb("use", "use", "using", "used");
    Verb run = localizedVerb("run", "run", "running", "ran");
    Verb stop = localizedVerb("stop", "stop", "stopping", "stopped");
    Verb switchTo = localizedVerb("switch", "switch", "switching", "switched");
};

// Built at the first call, so the catalogue in use at that moment decides the wording for the rest
// of the process.
const BuiltInVerbs& verbs() {
    static const BuiltInVerbs instance;
    return instance;
}

// English verbs for the tools that are not built in; those phrases stay English.
const std::map<std::string, Verb, std::less<>>& commonVerbs() {
    // The transparent comparison lets a string view be looked up without first making a string of
    // it.
    static const std::map<std::string, Verb, std::less<>> table = [] {
        const char* entries[][3] = {
            {"add", "adding", "added"},
            {"analyze", "analyzing", "analyzed"},
            {"apply", "applying", "applied"},
            {"archive", "archiving", "archived"},
            {"build", "building", "built"},
            {"cancel", "cancelling", "cancelled"},
            {"check", "checking", "checked"},
            {"clear", "clearing", "cleared"},
            {"click", "clicking", "clicked"},
            {"close", "closing", "closed"},
            {"copy", "copying", "copied"},
            {"create", "creating", "created"},
            {"delete", "deleting", "deleted"},
            {"deploy", "deploying", "deployed"},
            {"download", "downloading", "downloaded"},
            {"edit", "editing", "edited"},
            {"enter", "entering", "entered"},
            {"execute", "executing", "executed"},
            {"exit", "exiting", "exited"},
            {"export", "exporting", "exported"},
            {"fetch", "fetching", "fetched"},
            {"find", "finding", "found"},
            {"generate", "generating", "generated"},
            {"get", "getting", "got"},
            {"import", "importing", "imported"},
            {"install", "installing", "installed"},
            {"list", "listing", "listed"},
            {"load", "loading", "loaded"},
            {"merge", "merging", "merged"},
            {"move", "moving", "moved"},
            {"navigate", "navigating", "navigated"},
            {"open", "opening", "opened"},
            {"post", "posting", "posted"},
            {"preview", "previewing", "previewed"},
            {"publish", "publishing", "published"},
            {"query", "querying", "queried"},
            {"read", "reading", "read"},
            {"remove", "removing", "removed"},
            {"rename", "renaming", "renamed"},
            {"reply", "replying", "replied"},
            {"resize", "resizing", "resized"},
            {"restore", "restoring", "restored"},
            {"run", "running", "ran"},
            {"save", "saving", "saved"},
            {"schedule", "scheduling", "scheduled"},
            {"search", "searching", "searched"},
            {"select", "selecting", "selected"},
            {"send", "sending", "sent"},
            {"set", "setting", "set"},
            {"share", "sharing", "shared"},
            {"show", "showing", "showed"},
            {"start", "starting", "started"},
            {"stop", "stopping", "stopped"},
            {"submit", "submitting", "submitted"},
            {"switch", "switching", "switched"},
            {"sync", "syncing", "synced"},
            {"take", "taking", "took"},
            {"type", "typing", "typed"},
            {"update", "updating", "updated"},
            {"upload", "uploading", "uploaded"},
            {"view", "viewing", "viewed"},
            {"write", "writing", "wrote"},
        };
        std::map<std::string, Verb, std::less<>> map;
        // The base form serves as both the key and the first form of the verb.
        for (const auto& entry : entries) map.emplace(entry[0], Verb{entry[0], entry[1], entry[2]});
        return map;
    }();
    return table;
}

// The match is exact, so the word has to be in lower case already, as words() leaves most split
// names. The pointer stays valid because the table is not changed once built.
const Verb* commonVerb(std::string_view word) {
    const auto& table = commonVerbs();
    auto found = table.find(word);
    return found == table.end() ? nullptr : &found->second;
}

// The keys are in lower case, so a word is lowered before it is looked up; the value holds the
// spelling to show, such as "iOS" for "ios".
const std::map<std::string, std::string, std::less<>>& acronyms() {
    static const std::map<std::string, std::string, std::less<>> table{
        {"ai", "AI"},   {"api", "API"}, {"csv", "CSV"},   {"db", "DB"},   {"html", "HTML"}, {"id", "ID"},
        {"ids", "IDs"}, {"ios", "iOS"}, {"json", "JSON"}, {"mcp", "MCP"}, {"pdf", "PDF"},   {"pr", "PR"},
        {"prs", "PRs"}, {"sql", "SQL"}, {"ui", "UI"},     {"url", "URL"}, {"urls", "URLs"},
    };
    return table;
}

std::string joined(const std::vector<std::string>& words, std::string_view separator = " ") {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += separator;
        out += words[i];
    }
    return out;
}

// --- Reading the tool's input --------------------------------------------------------------

// The value of a key when it is text, tidied; nullopt when missing, not text or blank.
std::optional<std::string> inputValue(const nlohmann::json& input, const char* key) {
    // Tidied where it lies in the input: a long description is copied once, not twice.
    if (!input.is_object()) return std::nullopt;
    auto found = input.find(key);
    // A number, a list or null under the key counts as missing, so callers fall back to their
    // default wording.
    if (found == input.end() || !found->is_string()) return std::nullopt;
    std::string value = text::tidy(found->get_ref<const std::string&>());
    if (value.empty()) return std::nullopt;
    return value;
}

// Cuts a path down to its last component, so the phrase names the file and not where it lies.
std::optional<std::string> lastComponentOf(const nlohmann::json& input, const char* key) {
    auto value = inputValue(input, key);
    if (!value) return std::nullopt;
    return lastPathComponent(*value);
}

// The host of a web address ("https://www.example.com/a" gives "www.example.com"); nullopt when
// the text is not an absolute address with a non-empty host.
std::optional<std::string> webHost(std::string_view address) {
    // Read as unsigned, so bytes of non-ASCII characters are above 0x7F and pass; as signed values
    // they could fall below 0x20 and be refused as control characters.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}')
            return std::nullopt;
    auto colon = address.find(':');
    // A colon in first place would leave the scheme empty.
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(address[0])) return std::nullopt;
    // The scheme may hold letters, digits, "+", "-" and "." after its first letter; anything else
    // means the colon belongs to ordinary text.
    for (size_t i = 1; i < colon; ++i) {
        char c = address[i];
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    auto rest = address.substr(colon + 1);
    // A scheme without "//" after it, such as "mailto:", names no host.
    if (!rest.starts_with("//")) return std::nullopt;
    rest.remove_prefix(2);
    // The host part ends at the path, the query or the fragment, whichever comes first; with none
    // of them it runs to the end.
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    // Drops a user name and password in front of the last "@", so they don't end up in the phrase.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    // A bracketed IPv6 host has colons of its own, so it is taken from between the brackets before
    // any port is looked for: "[::1]:80" gives "::1".
    if (host.starts_with("[")) {
        auto close = host.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = host.substr(1, close - 1);
    } else if (auto portColon = host.rfind(':'); portColon != std::string_view::npos) {
        host = host.substr(0, portColon);
    }
    if (host.empty()) return std::nullopt;
    return std::string(host);
}

std::string curlyQuoted(std::string_view text) { return "\u201C" + std::string(text) + "\u201D"; }

// The search pattern as the person would read it, or nullopt when it is long or uses pattern
// syntax ("." alone is allowed).
std::optional<std::string> plainSearch(std::string_view pattern) {
    if (text::length(pattern) > 40) return std::nullopt;
    // With "." allowed, "main.cpp" is quoted in the phrase, while "foo|bar" is dropped and the
    // phrase just says files.
    if (pattern.find_first_of("\\^$*+?()[]{}|") != std::string_view::npos) return std::nullopt;
    return curlyQuoted(pattern);
}

// Splits at the separator and leaves out empty pieces, so "a::b" gives "a" and "b", and a text
// made of separators alone gives an empty list.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        // At the last piece the end equals the text's size, so this steps one past it and ends the
        // loop.
        start = end + 1;
    }
    return pieces;
}

// --- Built-in tools -----------------------------------------------------------------------

using Moments = std::span<const Moment>;
using Phrases = std::vector<std::string>;

// The phrases of one verb and one object at every moment asked for.
bool verbLines(const Verb& verb, const std::string& object, Moments moments, Phrases& out) {
    // Returns true in every case, so a caller can hand the result straight back as "this tool was
    // recognised".
    for (Moment moment : moments) out.push_back(verb.line(moment, object));
    return true;
}

// Appends one phrase per moment when the tool is one of the verb-and-object tools; the input is
// read once whatever the number of moments.
bool verbPhrases(std::string_view tool, const nlohmann::json& input, Moments moments, Phrases& out) {
    const auto& v = verbs();
    // The default is translated only when the input gave no value.
    auto withDefault = [](std::optional<std::string> value, const char* english) {
        return value ? std::move(*value) : l10n::tr(english);
    };
    if (tool == "Read")
        return verbLines(v.read, withDefault(lastComponentOf(input, "file_path"), "a file"), moments, out);
    if (tool == "NotebookRead")
        return verbLines(v.read, withDefault(lastComponentOf(input, "notebook_path"), "a notebook"), moments, out);
    if (tool == "Write") {
        // Asking to write over a file reads as editing it; once allowed it is writing.
        std::string object = withDefault(lastComponentOf(input, "file_path"), "file");
        for (Moment moment : moments) out.push_back((moment == Moment::asking ? v.edit : v.write).line(moment, object));
        return true;
    }
    if (tool == "Edit" || tool == "MultiEdit")
        return verbLines(v.edit, withDefault(lastComponentOf(input, "file_path"), "file"), moments, out);
    if (tool == "NotebookEdit")
        return verbLines(v.edit, withDefault(lastComponentOf(input, "notebook_path"), "a notebook"), moments, out);
    if (tool == "Glob") return verbLines(v.lookFor, l10n::tr("files"), moments, out);
    if (tool == "Grep") {
        auto pattern = inputValue(input, "pattern");
        // A pattern that is missing, long or full of syntax leads to the plain "files" wording.
        auto plain = pattern ? plainSearch(*pattern) : std::nullopt;
        return verbLines(v.search, plain ? l10n::tr("files for %@", {*plain}) : l10n::tr("files"), moments, out);
    }
    if (tool == "LS") return verbLines(v.list, withDefault(lastComponentOf(input, "path"), "a folder"), moments, out);
    if (tool == "WebFetch") {
        auto url = inputValue(input, "url");
        auto host = url ? webHost(*url) : std::nullopt;
        if (host && host->starts_with("www.")) host->erase(0, 4);
        return verbLines(v.read, host && !host->empty() ? *host : l10n::tr("a web page"), moments, out);
    }
    if (tool == "WebSearch") {
        auto query = inputValue(input, "query");
        if (!query) return verbLines(v.search, l10n::tr("the web"), moments, out);
        // The query is cut before the quotes go round it, so the closing quote survives and the
        // ellipsis stands inside.
        std::string shown =
            text::length(*query) > 40 ? text::prefix(*query, 40) + std::string(text::kEllipsis) : *query;
        return verbLines(v.search, l10n::tr("the web for %@", {curlyQuoted(shown)}), moments, out);
    }
    if (tool == "TodoWrite") return verbLines(v.update, l10n::tr("the to-do list"), moments, out);
    if (tool == "TodoRead") return verbLines(v.check, l10n::tr("the to-do list"), moments, out);
    if (tool == "Skill") {
        auto skill = inputValue(input, "skill");
        if (!skill) return verbLines(v.use, l10n::tr("a skill"), moments, out);
        // A qualified name such as "tools:review" is shown as "review". A name made of colons
        // alone has no pieces and is shown whole.
        auto pieces = split(*skill, ':');
        std::string shortName = pieces.empty() ? *skill : pieces.back();
        return verbLines(v.use, l10n::tr("the %@ skill", {shortName}), moments, out);
    }
    if (tool == "SlashCommand") {
        auto command = inputValue(input, "command");
        // Shows the first word of the command and leaves its arguments out.
        auto pieces = command ? split(*command, ' ') : std::vector<std::string>{};
        return verbLines(v.run, pieces.empty() ? l10n::tr("a command") : pieces.front(), moments, out);
    }
    if (tool == "ToolSearch") return verbLines(v.lookUp, l10n::tr("tools"), moments, out);
    if (tool == "EnterPlanMode") return verbLines(v.switchTo, l10n::tr("to planning"), moments, out);
    // Several tool names lead to the same phrase here and in the next test, since they act on the
    // same kind of thing.
    if (tool == "BashOutput" || tool == "TaskOutput")
        return verbLines(v.check, l10n::tr("a background task"), moments, out);
    if (tool == "KillShell" || tool == "KillBash" || tool == "TaskStop")
        return verbLines(v.stop, l10n::tr("a background task"), moments, out);
    // Nothing has been added to the list at this point, so the caller can go on to other wordings.
    return false;
}

// The asking form leaves the command out even when there is one; the refused form is the command
// itself, or a general name for it.
std::string bashPhrase(const std::optional<std::string>& command, Moment moment) {
    switch (moment) {
        case Moment::asking:
            return l10n::tr("Run shell command");
        case Moment::running:
            return command ? l10n::tr("Running: %@", {*command}) : l10n::tr("Running a command");
        case Moment::finished:
            return command ? l10n::tr("Ran: %@", {*command}) : l10n::tr("Ran command");
        case Moment::refused:
            break;
    }
    return command ? *command : l10n::tr("a shell command");
}

// The refused form is a lower-case fragment, unlike the three others; the plan and question
// phrases follow the same pattern.
std::string helperPhrase(Moment moment) {
    switch (moment) {
        case Moment::asking:
            return l10n::tr("Start a helper");
        case Moment::running:
            return l10n::tr("Starting a helper");
        case Moment::finished:
            return l10n::tr("Helper finished");
        case Moment::refused:
            break;
    }
    return l10n::tr("starting a helper");
}

std::string planPhrase(Moment moment) {
    switch (moment) {
        case Moment::asking:
            return l10n::tr("Approve the plan");
        case Moment::running:
            return l10n::tr("Sharing the plan");
        case Moment::finished:
            return l10n::tr("Shared the plan");
        case Moment::refused:
            break;
    }
    return l10n::tr("the plan");
}

std::string questionPhrase(Moment moment) {
    switch (moment) {
        case Moment::asking:
            return l10n::tr("Answer a question");
        case Moment::running:
            return l10n::tr("Asking you a question");
        case Moment::finished:
            return l10n::tr("Asked you a question");
        case Moment::refused:
            break;
    }
    return l10n::tr("a question");
}

// Appends one phrase per moment for the tools with phrases of their own.
bool fixedPhrases(std::string_view tool, const nlohmann::json& input, Moments moments, Phrases& out) {
    if (tool == "Bash") {
        // A description replaces the whole phrase and reads the same at every moment; the command
        // is then not looked at.
        if (auto description = inputValue(input, "description")) {
            for (size_t i = 0; i < moments.size(); ++i) out.push_back(*description);
            return true;
        }
        auto command = inputValue(input, "command");
        // Cut at 40 with no ellipsis, unlike the web search above.
        if (command) *command = text::prefix(*command, 40);
        for (Moment moment : moments) out.push_back(bashPhrase(command, moment));
        return true;
    }
    if (tool == "Task" || tool == "Agent") {
        auto description = inputValue(input, "description");
        for (Moment moment : moments) {
            std::string phrase = helperPhrase(moment);
            // The description follows the translated phrase: "Start a helper: Find the tests".
            if (description) phrase += ": " + *description;
            out.push_back(std::move(phrase));
        }
        return true;
    }
    if (tool == "ExitPlanMode") {
        for (Moment moment : moments) out.push_back(planPhrase(moment));
        return true;
    }
    if (tool == "AskUserQuestion") {
        for (Moment moment : moments) out.push_back(questionPhrase(moment));
        return true;
    }
    return false;
}

// The second group is tried only if the first did not know the tool. Since a group that returns
// false has added nothing, the list never holds phrases from both.
bool builtInPhrases(std::string_view tool, const nlohmann::json& input, Moments moments, Phrases& out) {
    return verbPhrases(tool, input, moments, out) || fixedPhrases(tool, input, moments, out);
}

// --- Words of a name ----------------------------------------------------------------------

char32_t firstCodePoint(std::string_view character) {
    UChar32 c = 0;
    int32_t i = 0;
    // Classifies a character by its first code point, so a letter followed by combining marks
    // counts as that letter. The character must not be empty, as a byte is read before the length
    // is looked at.
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, static_cast<int32_t>(character.size()), c);
    return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

bool isUpper(std::string_view character) {
    return u_hasBinaryProperty(static_cast<UChar32>(firstCodePoint(character)), UCHAR_UPPERCASE);
}
bool isLower(std::string_view character) {
    return u_hasBinaryProperty(static_cast<UChar32>(firstCodePoint(character)), UCHAR_LOWERCASE);
}
bool isNumeric(std::string_view character) {
    return u_getIntPropertyValue(static_cast<UChar32>(firstCodePoint(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}
bool isLetter(std::string_view character) { return u_isalpha(static_cast<UChar32>(firstCodePoint(character))); }

// The dot counts as a separator too, so "a.b" splits into two words.
bool isSeparator(std::string_view character) {
    return character == "_" || character == "-" || character == " " || character == ".";
}

// Decides how one word of a name is written. Known acronyms come first whatever their case, so
// "Url" and "url" both give "URL".
std::string writtenWord(const std::string& word, bool splittingCase) {
    const auto& table = acronyms();
    if (auto found = table.find(text::lowercased(word)); found != table.end()) return found->second;
    // Words that were not split by case, such as those of a service name, keep the case they came
    // with.
    if (!splittingCase) return word;
    auto characters = text::characters(word);
    // Tested before the rule for capitals, which would otherwise keep a lone "A" in upper case.
    if (characters.size() == 1) return text::lowercased(word);
    bool hasLetter = false;
    for (const auto& c : characters) hasLetter = hasLetter || isLetter(c);
    // A word in capitals throughout, such as "HTTP", is taken for an abbreviation and kept; "File"
    // goes on to be lowered.
    if (hasLetter && text::uppercased(word) == word) return word;
    return text::lowercased(word);
}

// --- MCP tool names -----------------------------------------------------------------------

bool isUUID(std::string_view text) {
    // 32 hexadecimal digits and 4 hyphens, in groups of 8, 4, 4, 4 and 12, which puts the hyphens
    // at the positions tested below.
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// A tool name in the "mcp__server__tool" form, taken apart. Whatever parse() returns has a
// service, at least one action word, or both.
struct MCPTool {
    std::optional<std::string> service;
    std::vector<std::string> action;

    // The readable name of a server part ("plugin_board_board" gives "Board").
    static std::optional<std::string> serviceFrom(std::string_view server) {
        // A server known only by a UUID has no name worth showing, so it is treated like a missing
        // one.
        if (server.empty() || isUUID(server)) return std::nullopt;
        if (server.starts_with("plugin_")) {
            server.remove_prefix(7);
            auto underscore = server.find('_');
            // Drops the part up to the next underscore, but only if something follows it:
            // "plugin_board_" keeps "board_" and still gives "Board".
            if (underscore != std::string_view::npos && underscore + 1 < server.size())
                server.remove_prefix(underscore + 1);
        }
        // Tested on what the step before left, so a name that carries both prefixes loses both.
        if (server.starts_with("claude_ai_")) server.remove_prefix(10);
        // Case is not split here, so "myBoard" stays one word and ends up as "MyBoard".
        auto words = ToolPhrase::words(server, false);
        if (words.empty()) return std::nullopt;
        return text::capitalizedFirst(joined(words));
    }

    static std::optional<MCPTool> parse(std::string_view name) {
        if (!name.starts_with("mcp__")) return std::nullopt;
        auto rest = name.substr(5);
        // With no second "__" the whole rest is the tool and the server stays empty:
        // "mcp__create_card" has no service.
        std::string_view server, tool = rest;
        // The first "__" divides server from tool; later ones belong to the tool and act as
        // separators between its words.
        if (auto split = rest.find("__"); split != std::string_view::npos) {
            server = rest.substr(0, split);
            tool = rest.substr(split + 2);
        }
        MCPTool result{serviceFrom(server), ToolPhrase::words(tool, true)};
        if (result.service) {
            // Removes the service's own words from the front of the action:
            // "mcp__board__board_create_card" becomes the service "Board" with "create card". Both
            // sides are lowered for the comparison, as the service keeps its case.
            std::set<std::string> serviceWords;
            for (const auto& word : ToolPhrase::words(*result.service, false))
                serviceWords.insert(text::lowercased(word));
            // The size test leaves at least one word, so an action that merely repeats the
            // service's name is not emptied.
            while (result.action.size() >= 2 && serviceWords.contains(text::lowercased(result.action.front())))
                result.action.erase(result.action.begin());
            // Returned even when the action is empty, as for "mcp__board__"; the label is then the
            // service alone.
            return result;
        }
        if (result.action.size() >= 2) {
            // An action that starts with a verb stays whole and without a service, so namedPhrases
            // can conjugate it. It is tested first, so a verb in first place is not mistaken for a
            // service.
            if (commonVerb(result.action[0])) return result;
            // With the verb in second place the first word is taken for the service:
            // "mcp__board_create_card" gives "Board" and "create card".
            if (commonVerb(result.action[1])) {
                result.service = text::capitalizedFirst(result.action.front());
                result.action.erase(result.action.begin());
                return result;
            }
        }
        // Neither a service nor a word was found, so callers treat the text like any other name.
        if (result.action.empty()) return std::nullopt;
        return result;
    }

    // Joins what there is: "Board: create card", "Board" or "create card". The fallback is for a
    // value with neither part, which parse() does not return, so callers may pass an empty one.
    std::string label(std::string_view fallback) const {
        std::string words = joined(action);
        if (service && !words.empty()) return *service + ": " + words;
        if (service) return *service;
        if (!words.empty()) return words;
        return std::string(fallback);
    }
};

}  // namespace

// Splits a name into words at separators and, if asked, where the case changes: "readFile" gives
// "read" and "file". The splitting is finished before any word is respelled, because the rules
// look at the case of neighbouring characters.
std::vector<std::string> ToolPhrase::words(std::string_view input, bool splittingCase) {
    auto characters = text::characters(input);
    std::vector<std::string> raw;
    std::string current;
    auto endWord = [&] {
        // Empty words are not kept, so doubled or leading separators leave no trace. The string is
        // cleared afterwards because a moved-from string has no specified content.
        if (!current.empty()) raw.push_back(std::move(current));
        current.clear();
    };
    for (size_t i = 0; i < characters.size(); ++i) {
        const std::string& c = characters[i];
        if (isSeparator(c)) {
            endWord();
            continue;
        }
        if (splittingCase && isUpper(c) && !current.empty() && i > 0) {
            const std::string& before = characters[i - 1];
            // A capital after a small letter or a number starts a word, so "v2Beta" gives "v2" and
            // "beta".
            bool split = isLower(before) || isNumeric(before);
            // A capital inside a run starts a word when a small letter follows: in "PDFReader" the
            // split falls before the "R" of "Reader". In "PRsOpen" the "s" is followed by a
            // capital, so "PRs" holds together and the split comes before "O".
            if (!split && isUpper(before) && i + 1 < characters.size() && isLower(characters[i + 1])) {
                // A run of capitals followed by a lone plural "s" stays one word ("PRs", "URLs").
                bool pluralOfRun =
                    characters[i + 1] == "s" && (i + 2 == characters.size() || !isLower(characters[i + 2]));
                split = !pluralOfRun;
            }
            if (split) endWord();
        }
        current += c;
    }
    endWord();
    std::vector<std::string> result;
    result.reserve(raw.size());
    // Acronyms and case are settled word by word, with the same flag that governed the splitting.
    for (const auto& word : raw) result.push_back(writtenWord(word, splittingCase));
    return result;
}

namespace {

// Appends one phrase per moment made from the tool's name alone; the name is taken apart once.
void namedPhrases(std::string_view tool, Moments moments, Phrases& out) {
    auto mcp = MCPTool::parse(tool);
    std::vector<std::string> nameWords;
    if (mcp) {
        nameWords = mcp->action;
    } else {
        std::string_view stem = tool;
        // Drops the ending, so "SearchTool" reads as "Search"; the length test keeps a tool called
        // just "Tool" from losing its whole name.
        if (text::length(stem) > 4 && stem.ends_with("Tool")) stem.remove_suffix(4);
        nameWords = ToolPhrase::words(stem, true);
    }
    // A verb with an object after it is conjugated, so "CreateCard" reads "Creating card" while it
    // runs. With a service the label form is used instead, because the service's name has to
    // appear, and a lone verb has no object to go with it.
    if (!(mcp && mcp->service) && nameWords.size() >= 2) {
        if (const Verb* verb = commonVerb(nameWords.front())) {
            std::vector<std::string> object(nameWords.begin() + 1, nameWords.end());
            verbLines(*verb, joined(object), moments, out);
            return;
        }
    }
    std::string label = mcp ? mcp->label(tool) : text::capitalizedFirst(joined(nameWords));
    // A name made only of separators ("_", "-.") has no words; it is shown as it was given
    // rather than leaving the phrase without an object.
    if (label.empty()) label = std::string(tool);
    // The label stays the same and only the frame around it is translated: "Board: create card" is
    // asked as "Allow Board: create card?". When refused it stands bare.
    for (Moment moment : moments) {
        switch (moment) {
            case Moment::asking:
                out.push_back(l10n::tr("Allow %@?", {label}));
                break;
            case Moment::running:
                out.push_back(l10n::tr("Using %@", {label}));
                break;
            case Moment::finished:
                out.push_back(l10n::tr("Used %@", {label}));
                break;
            case Moment::refused:
                out.push_back(label);
                break;
        }
    }
}

// An absent input is read as a JSON null, which is no object, so the lookups find nothing and the
// default wording applies. The result refers either to the caller's value or to a constant that
// lasts, so it is valid as long as the argument is.
const nlohmann::json& orNone(const std::optional<nlohmann::json>& input) {
    static const nlohmann::json none;
    return input ? *input : none;
}

}  // namespace

// A single moment is passed as a span of length one, so one phrase is there to take out whenever
// the tool was recognised.
std::optional<std::string> ToolPhrase::builtIn(std::string_view tool, const nlohmann::json& input, Moment moment) {
    Phrases out;
    if (!builtInPhrases(tool, input, Moments(&moment, 1), out)) return std::nullopt;
    return std::move(out.front());
}

std::optional<std::string> ToolPhrase::builtIn(std::string_view tool, const std::optional<nlohmann::json>& input,
                                               Moment moment) {
    return builtIn(tool, orNone(input), moment);
}

// Skips the built-in wording even for a tool that has some: "Read" is asked as "Allow Read?".
std::string ToolPhrase::named(std::string_view tool, Moment moment) {
    Phrases out;
    namedPhrases(tool, Moments(&moment, 1), out);
    return std::move(out.front());
}

// Gives one phrase per moment in the order asked, and an empty list for no moments. Asking for
// several at once reads the input and takes the name apart a single time.
std::vector<std::string> ToolPhrase::phrases(std::string_view tool, const nlohmann::json& input,
                                             std::span<const Moment> moments) {
    Phrases out;
    out.reserve(moments.size());
    if (!builtInPhrases(tool, input, moments, out)) namedPhrases(tool, moments, out);
    return out;
}

std::vector<std::string> ToolPhrase::phrases(std::string_view tool, const std::optional<nlohmann::json>& input,
                                             std::span<const Moment> moments) {
    return phrases(tool, orNone(input), moments);
}

std::string ToolPhrase::phrase(std::string_view tool, const nlohmann::json& input, Moment moment) {
    // One moment gives exactly one phrase, so there is a first element; it is copied into the
    // result before the temporary list goes away.
    return std::move(phrases(tool, input, std::span<const Moment>(&moment, 1)).front());
}

std::string ToolPhrase::phrase(std::string_view tool, const std::optional<nlohmann::json>& input, Moment moment) {
    return phrase(tool, orNone(input), moment);
}

// "mcp__board__create_card" becomes "Board: create card"; a name that does not parse comes back
// unchanged.
std::string ToolPhrase::name(std::string_view tool) {
    if (auto mcp = MCPTool::parse(tool)) return mcp->label("");
    return std::string(tool);
}

// Tests the prefix alone, so it is also true for a bare "mcp__", which the parser turns down.
bool ToolPhrase::isMCP(std::string_view tool) { return tool.starts_with("mcp__"); }

// Replaces the tool names inside a longer text and leaves the rest as it is: "Use
// mcp__board__create_card now" becomes "Use Board: create card now".
std::string ToolPhrase::humanizingToolNames(std::string_view text) {
    constexpr std::string_view marker = "mcp__";
    if (text.find(marker) == std::string_view::npos) return std::string(text);
    // A name runs on over ASCII letters, digits, "_" and "-", so a space, a dot or a quote ends it
    // and stays in the text.
    auto isNameByte = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    };
    std::string out;
    size_t at = 0;
    while (true) {
        auto start = text.find(marker, at);
        if (start == std::string_view::npos) break;
        out.append(text.substr(at, start - at));
        // Starts behind the marker, so the name is at least as long as the marker and every round
        // moves forward.
        size_t end = start + marker.size();
        while (end < text.size() && isNameByte(text[end])) ++end;
        auto toolName = text.substr(start, end - start);
        // A marker with nothing readable behind it is copied as it stood.
        if (auto mcp = MCPTool::parse(toolName))
            out += mcp->label("");
        else
            out.append(toolName);
        // Goes on behind the name in the original text, so a label that was put in is not searched
        // again.
        at = end;
    }
    // Adds what follows the last name.
    out.append(text.substr(at));
    return out;
}

}  // namespace corvane
