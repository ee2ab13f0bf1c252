/*
 * Decides which group a process is counted under, from its path, its name and an app supplied by
 * the caller. owner() tries its rules in a fixed order and the first match wins: special system
 * locations, the outermost .app in the path, the supplied app, and last a program name taken from
 * the path. The helpers work on the path's text alone and do not touch the file system. key() is
 * built from kind and name only, so groups that differ just in bundle path or icon share a key.
 */
#include "SystemStats/ProcessGroup.hpp"

#include <array>
#include <vector>

namespace corvane {
namespace {

// Empty parts are skipped, so "/a//b/" gives "a" and "b". The views point into the text behind
// `path`, which must outlive them.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        if (end > at) parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

ProcessGroup program(std::string name) {
    ProcessGroup group{ProcessGroup::Kind::program, std::move(name), std::nullopt, std::nullopt};
    // Keeps a program group from having an empty name, and so an empty label.
    if (group.name.empty()) group.name.push_back('?');
    return group;
}

}  // namespace

std::string_view toString(ProcessGroup::Kind kind) {
    switch (kind) {
        case ProcessGroup::Kind::app:
            return "app";
        case ProcessGroup::Kind::program:
            return "program";
        case ProcessGroup::Kind::simulator:
            return "simulator";
        case ProcessGroup::Kind::system:
            return "system";
    }
    return "program";
}

// Compares against toString, so the two directions can't drift apart; a new kind must be added to
// this list as well, or its text won't parse.
std::optional<ProcessGroup::Kind> parseProcessGroupKind(std::string_view text) {
    for (auto kind : {ProcessGroup::Kind::app, ProcessGroup::Kind::program, ProcessGroup::Kind::simulator,
                      ProcessGroup::Kind::system})
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

// The kind is part of the key so that an app and a program of the same name stay apart, as in
// "simulator:Simulator".
std::string ProcessGroup::key() const {
    const std::string_view kindText = toString(kind);
    std::string text;
    text.reserve(kindText.size() + 1 + name.size());
    text.append(kindText).append(1, ':').append(name);
    return text;
}

ProcessGroup ProcessGroup::renamed(std::string newName) const {
    ProcessGroup copy = *this;
    copy.name = std::move(newName);
    return copy;
}

const ProcessGroup& ProcessGroup::simulator() {
    static const ProcessGroup group{Kind::simulator, "Simulator", std::nullopt, std::nullopt};
    return group;
}

const ProcessGroup& ProcessGroup::spotlight() {
    static const ProcessGroup group{Kind::system, "Spotlight", std::nullopt, std::nullopt};
    return group;
}

const ProcessGroup& ProcessGroup::virtualMachines() {
    static const ProcessGroup group{Kind::system, "Virtual machines", std::nullopt, std::nullopt};
    return group;
}

ProcessGroup ProcessGroup::owner(const std::optional<std::string>& path, std::string_view name,
                                 const std::optional<ProcessApp>& app) {
    // Tested before the path, so it holds even when the path is unknown.
    if (name == "launchd_sim") return simulator();
    // Without an absolute path the name is all that counts; the supplied app is not consulted
    // either.
    if (!path || path->empty() || path->front() != '/') return program(std::string(name));
    // These locations must be tested before outermostApp, which would otherwise credit a matching
    // path to whichever .app encloses it.
    for (std::string_view part :
         {".simruntime/", "/Library/Developer/CoreSimulator/", "/CoreSimulator.framework/", "/Simulator.app/"})
        if (contains(*path, part)) return simulator();
    for (std::string_view part : {"/Metadata.framework/", "/CoreSpotlight.framework/", "/Spotlight.app/"})
        if (contains(*path, part)) return spotlight();
    if (contains(*path, "/Virtualization.framework/")) return virtualMachines();
    if (auto bundle = outermostApp(*path)) return {Kind::app, bundle->first, bundle->second, std::nullopt};
    // An app with neither name nor id says nothing and is passed over; with only an id, the id
    // serves as the name.
    if (app && !(app->name.empty() && app->id.empty())) {
        ProcessGroup group{Kind::app, app->name.empty() ? app->id : app->name, std::nullopt, std::nullopt};
        if (!app->icon.empty()) group.icon = app->icon;
        return group;
    }
    if (auto shown = programName(*path)) return program(*shown);
    return program(std::string(name));
}

// Walks down from the root and stops at the first .app, so helpers nested in a bundle count toward
// the app around them: "/Applications/Foo.app/Contents/Bar.app/x" gives "Foo" and
// "/Applications/Foo.app". A folder named just ".app" is not taken, since its name would be empty.
std::optional<std::pair<std::string, std::string>> ProcessGroup::outermostApp(std::string_view path) {
    std::string running;
    for (std::string_view part : components(path)) {
        running += '/';
        running += part;
        if (part.size() > 4 && part.substr(part.size() - 4) == ".app")
            return std::make_pair(std::string(part.substr(0, part.size() - 4)), running);
    }
    return std::nullopt;
}

// Some programs are installed as a file named after its version. The walk then goes up past
// versions and the usual container folders: "/opt/tool/versions/1.2.3" gives "tool".
std::optional<std::string> ProcessGroup::programName(std::string_view path) {
    const auto parts = components(path);
    if (parts.empty()) return std::nullopt;
    if (!isVersion(parts.back())) return std::string(parts.back());
    static const std::array<std::string_view, 4> versionFolders{"versions", "version", "bin", "current"};
    // Starts at the parent of the last part; testing before the decrement keeps the unsigned index
    // from wrapping inside the loop.
    for (size_t i = parts.size() - 1; i-- > 0;) {
        if (isVersion(parts[i])) continue;
        const std::string folded = lower(parts[i]);
        bool isFolder = false;
        for (auto folder : versionFolders) isFolder = isFolder || folded == folder;
        if (isFolder) continue;
        return std::string(parts[i]);
    }
    // Nothing above the version was a usable name, so "/bin/1.2" stays "1.2".
    return std::string(parts.back());
}

// Judges "v1.2.3-beta" by its "1.2.3". A dot is required, so a program called "7" keeps its own
// name.
bool ProcessGroup::isVersion(std::string_view text) {
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    const size_t cut = text.find_first_of("-+");
    if (cut != std::string_view::npos) text = text.substr(0, cut);
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    if (text.find('.') == std::string_view::npos) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    return true;
}

}  // namespace corvane
