/*
 * Converts between a map of shelf names to original paths and a small JSON file in the shelf
 * folder. store() sends write()'s text through an atomic file write, and read() loads the file and
 * passes it to parse(). The record checks sit on the reading side; write() puts out the map as it
 * is given.
 */
#include "Shelf/ShelfOrigins.hpp"

#include <system_error>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"

namespace corvane {

namespace {

// A name the shelf itself could list: one path component, not hidden, not "." or "..".
bool isShelfName(const std::string& name) {
    // A NUL is refused because system calls take C strings and would see the name cut short there.
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

std::map<std::string, std::filesystem::path> ShelfOrigins::parse(std::string_view text) {
    std::map<std::string, std::filesystem::path> origins;
    const auto document = parseJson(text);
    if (!document || !document->is_object()) return origins;
    const auto found = document->find("items");
    if (found == document->end() || !found->is_array()) return origins;
    for (const auto& record : *found) {
        if (!record.is_object()) continue;
        const auto name = record.find("name");
        const auto origin = record.find("origin");
        if (name == record.end() || !name->is_string() || origin == record.end() || !origin->is_string()) continue;
        const std::string shelfName = name->get<std::string>();
        const std::filesystem::path path = origin->get<std::string>();
        // A path ending in a slash, such as "/home/ada/", has an empty filename and is passed
        // over.
        if (!isShelfName(shelfName) || !path.is_absolute() || path.filename().empty()) continue;
        // Works on the text alone, so the origin need not exist any more; of two records with one
        // name, the later wins.
        origins[shelfName] = path.lexically_normal();
    }
    return origins;
}

std::string ShelfOrigins::write(const std::map<std::string, std::filesystem::path>& origins) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& [name, origin] : origins) items.push_back({{"name", name}, {"origin", origin.string()}});
    return writeJson(nlohmann::json{{"items", std::move(items)}}, {false, true, false});
}

std::map<std::string, std::filesystem::path> ShelfOrigins::read(const std::filesystem::path& shelf) {
    const auto text = readWholeFile(shelf / fileName);
    if (!text) return {};
    return parse(*text);
}

bool ShelfOrigins::store(const std::filesystem::path& shelf,
                         const std::map<std::string, std::filesystem::path>& origins) {
    const std::filesystem::path file = shelf / fileName;
    if (origins.empty()) {
        std::error_code error;
        // An absent file sets no error, so storing an empty map twice succeeds both times.
        std::filesystem::remove(file, error);
        return !error;
    }
    return tryWriteFileAtomically(file, write(origins));
}

}  // namespace corvane
