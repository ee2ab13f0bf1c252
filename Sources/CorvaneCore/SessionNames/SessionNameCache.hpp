#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "Foundation/Date.hpp"

namespace corvane {

// The names that agents give their sessions, kept in session-names.json in the state folder.
// corvane-hook records them in status-line mode; the application reads them back. No ICU and no
// {fmt}: the hook tool links this.
//
// File form: {"names":{"<session id>":{"at":<ms since 1970>,"name":"<name>"},…}}, compact, "/"
// written "\/", at most 200 entries; written atomically as a private file (0600, folders 0700).
struct SessionNameCache {
    struct Entry {
        std::string name;
        Date at;
        bool operator==(const Entry&) const = default;
    };

    static constexpr size_t kCapacity = 200;

    // Session id → entry.
    std::map<std::string, Entry> names;

    bool operator==(const SessionNameCache&) const = default;

    // session-names.json in the folder of usage.json.
    static std::filesystem::path defaultURL();

    // The cache in the file; empty when the file is missing, unreadable or not a valid cache (one
    // bad entry spoils the whole file). Never throws.
    static SessionNameCache load(const std::filesystem::path& url) noexcept;

    // Adds or replaces the entry of `sessionID`, keeps the 200 latest entries and rewrites the
    // file. A file that cannot be read or decoded counts as empty. Failures are ignored: the
    // status line must go on whatever happens here. Never throws.
    static void record(const std::string& sessionID, const std::string& name, Date at,
                       const std::filesystem::path& url) noexcept;

    // The file form; fromJson throws JsonTypeError on a wrong shape, a missing member or a wrong type.
    nlohmann::json toJson() const;
    static SessionNameCache fromJson(const nlohmann::json& value);
};

}  // namespace corvane
