/*
 * Replaces home folders, user names and computer names in text and JSON with marks. The
 * constructor compiles the rules into folders_ and names_; scrub runs the folder rules first, each
 * rule working on the result of the one before. For JSON, scrubValue and scrubDictionary call each
 * other down to the strings and leave out fields with identifying keys, while scrubContexts starts
 * from a list of fields to keep. Numbers, booleans and nulls pass unchanged, and so do the keys
 * that stay.
 */
#include "CrashReports/CrashReportScrubber.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "Text/Text.hpp"

namespace corvane {

namespace {

// What a user folder's name may not contain: it ends at a slash, white space, a quote, an angle
// bracket or a colon.
constexpr std::string_view kNameChars = R"([^/\s"'<>:]+)";

// Makes a name match literally inside a pattern: "my-pc.local" becomes "my\-pc\.local". Letters
// and digits stay bare, since a backslash would give some of them a special meaning, and non-ASCII
// bytes are copied so that UTF-8 sequences stay whole.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && !std::isalnum(u) && c != ' ') out += '\\';
        out += c;
    }
    return out;
}

Regex compiled(const std::string& pattern, bool caseInsensitive) {
    auto regex = Regex::make(pattern, {.caseInsensitive = caseInsensitive});
    if (!regex) throw std::logic_error("a fixed scrubber pattern does not compile");
    return std::move(*regex);
}

const std::set<std::string, std::less<>>& droppedKeys() {
    static const std::set<std::string, std::less<>> keys{"hostname",    "host_name",  "computer_name",
                                                         "device_name", "user_name",  "username",
                                                         "email",       "ip_address", "device_app_hash"};
    return keys;
}

// A null answer makes scrubContexts leave the whole context out.
const std::vector<std::string>* keptFields(std::string_view context) {
    static const std::vector<std::string> app{"app_identifier", "app_name",   "app_version",
                                              "app_build",      "build_type", "app_id",
                                              "in_foreground",  "is_active",  "app_memory"};
    static const std::vector<std::string> device{"family",      "model",           "model_id",        "arch",
                                                 "simulator",   "processor_count", "cpu_description", "memory_size",
                                                 "free_memory", "usable_memory",   "thermal_state"};
    static const std::vector<std::string> os{"name", "version", "build", "kernel_version", "rooted"};
    if (context == "app") return &app;
    if (context == "device") return &device;
    if (context == "os") return &os;
    return nullptr;
}

}  // namespace

CrashReportScrubber::CrashReportScrubber(const std::vector<std::string>& computerNames,
                                         const std::vector<std::string>& userNames, const std::filesystem::path& home) {
    // The real home folder first, so that a home outside /home is caught whole.
    auto homeText = home.lexically_normal().string();
    while (homeText.size() > 1 && homeText.ends_with('/')) homeText.pop_back();
    // An empty home or "/" gets no rule, and one below /home/ is left to the general rule further
    // down. The lookahead keeps "/srv/me" from matching the start of "/srv/menu".
    if (homeText.size() > 1 && !homeText.starts_with("/home/"))
        folders_.emplace_back(compiled(escaped(homeText) + R"((?=$|[/\s"'<>:]))", false), "/home/<user>");
    // /Users/Shared is no person's home and stays; the end test inside the lookahead still lets a
    // folder such as "Shared2" be replaced.
    folders_.emplace_back(compiled(std::string(R"(/Users/(?!Shared(?:/|$|\s|"|')))") + std::string(kNameChars), true),
                          "/Users/<user>");
    folders_.emplace_back(compiled("/home/" + std::string(kNameChars), false), "/home/<user>");

    std::vector<std::pair<std::string, std::string>> kept;
    std::set<std::string> seen;
    const auto consider = [&](const std::vector<std::string>& names, std::string_view mark) {
        for (const auto& name : names) {
            auto trimmed = text::trimmed(name);
            // A name of one or two characters gets no rule, as it would hit too much ordinary
            // text.
            if (text::length(trimmed) < 3) continue;
            if (!seen.insert(text::lowercased(trimmed)).second) continue;
            kept.emplace_back(std::move(trimmed), std::string(mark));
        }
    };
    // Both calls share the seen set, so a name that is both a computer's and a user's gets the
    // computer mark, because computers come first.
    consider(computerNames, computerMark);
    consider(userNames, userMark);
    // Longer names go first: with "studio" and "studio-mac", the shorter rule run first would
    // replace its part and leave "-mac" behind.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return text::length(a.first) > text::length(b.first); });
    for (const auto& [name, mark] : kept) {
        // No letter or digit may touch the name on either side, so "max" is replaced in "max-pc"
        // but not in "maximum".
        auto regex =
            Regex::make("(?<![\\p{L}\\p{N}])" + escaped(name) + "(?![\\p{L}\\p{N}])", {.caseInsensitive = true});
        if (regex) names_.emplace_back(std::move(*regex), mark);
    }
}

// A rule that gives up part-way would leave a name in the text: the whole text is withheld then.
std::string CrashReportScrubber::scrub(std::string_view text) const {
    if (text.empty()) return {};
    std::string current(text);
    // The order matters: a name rule run first could change the folder name inside a path, and the
    // folder patterns might then no longer match it.
    for (const auto* rules : {&folders_, &names_}) {
        for (const auto& [pattern, mark] : *rules) {
            auto replaced = pattern.replaceAll(current, mark);
            if (replaced.gaveUp()) return std::string(userMark);
            current = std::move(replaced.text);
        }
    }
    return current;
}

nlohmann::json CrashReportScrubber::scrubValue(const nlohmann::json& value) const {
    if (value.is_string()) return scrub(value.get_ref<const std::string&>());
    if (value.is_object()) return scrubDictionary(value);
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& element : value) out.push_back(scrubValue(element));
        return out;
    }
    return value;
}

// Compares without regard to ASCII case, so "HostName" is dropped like "hostname".
bool CrashReportScrubber::isDroppedKey(std::string_view key) {
    std::string lower(key);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return droppedKeys().contains(lower);
}

nlohmann::json CrashReportScrubber::scrubDictionary(const nlohmann::json& object) const {
    // Anything but an object gives an empty object.
    nlohmann::json out = nlohmann::json::object();
    if (!object.is_object()) return out;
    for (const auto& [key, value] : object.items())
        if (!isDroppedKey(key)) out[key] = scrubValue(value);
    return out;
}

std::optional<nlohmann::json> CrashReportScrubber::scrubContexts(const std::optional<nlohmann::json>& contexts) const {
    if (!contexts || !contexts->is_object()) return std::nullopt;
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, fields] : contexts->items()) {
        const auto* kept = keptFields(name);
        if (!kept || !fields.is_object()) continue;
        nlohmann::json reduced = nlohmann::json::object();
        // A kept field may hold a nested object, so its value still goes through scrubValue, which
        // drops identifying keys inside it.
        for (const auto& [field, value] : fields.items())
            if (std::find(kept->begin(), kept->end(), field) != kept->end()) reduced[field] = scrubValue(value);
        // A context with no kept field is left out, and when none remain the answer is nullopt
        // rather than an empty object.
        if (!reduced.empty()) out[name] = std::move(reduced);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace corvane
