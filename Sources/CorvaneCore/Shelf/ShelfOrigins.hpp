#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace corvane {

// Where the items a drop moved onto the shelf were before: the shelf name of each item and the path
// it had, so that Put back and Undo still know after the program restarts. The file lies in the
// shelf folder under a dot name the shelf never lists, so it travels with the items it describes:
//
//   {"items":[{"name":"notes.txt","origin":"/home/ada/Documents/notes.txt"}]}
//
// Each record's "origin" is optional: a record without one, or one whose name is not a plain file
// name or whose origin is not an absolute path, is passed over; a file that is missing or is not a
// JSON object reads as no origins at all, as the shelf read before origins were kept.
struct ShelfOrigins {
    static constexpr std::string_view fileName = ".corvane-shelf.json";

    static std::map<std::string, std::filesystem::path> parse(std::string_view text);
    static std::string write(const std::map<std::string, std::filesystem::path>& origins);

    // The file in `shelf`; an unreadable or absent file reads as none.
    static std::map<std::string, std::filesystem::path> read(const std::filesystem::path& shelf);
    // Writes the file privately and atomically, or removes it when there is nothing to keep.
    // False when that failed.
    static bool store(const std::filesystem::path& shelf, const std::map<std::string, std::filesystem::path>& origins);
};

}  // namespace corvane
