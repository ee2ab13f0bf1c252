#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/PersonalFile.hpp"

namespace corvane {

// The application's settings: dotted keys with typed values (Boolean, number, text, list, data),
// kept as one JSON object in $XDG_CONFIG_HOME/Corvane/defaults.json (else ~/.config/…), written
// atomically and owner-only. A change made by another process is picked up on the next read.
// The file is the person's: one that cannot be parsed is moved aside and the store starts from
// defaults, a symbolic link is written through, and a read-only file is left as it is while the
// changes stay in memory. Thread-safe.
class DefaultsStore final {
public:
    explicit DefaultsStore(std::filesystem::path file);
    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;

    // A store kept only in memory: it reads no file and writes none, so what is set lasts as long
    // as the store does. For canned pictures and previews that must not depend on, or touch, the
    // person's settings.
    static std::unique_ptr<DefaultsStore> inMemory();

    // The store of the running program, at the standard place (read when first used). Only the
    // program's start-up asks for it; everything else is handed the store it uses.
    static DefaultsStore& standard();
    // The standard place: defaults.json in the configuration folder the environment names now.
    static std::filesystem::path standardFile();

    const std::filesystem::path& file() const { return file_; }

    std::optional<nlohmann::json> value(std::string_view key) const;
    bool contains(std::string_view key) const { return value(key).has_value(); }
    void set(std::string_view key, nlohmann::json value);
    void remove(std::string_view key);

    // Values read when a key holds nothing of its own; they are never written to the file, and a
    // value that is set (or stored by another process) wins over them. Later registrations replace
    // earlier ones key by key.
    void registerDefaults(const nlohmann::json& values);

    // Data values (for example a shortcut's JSON) are kept as {"$data": "<base64>"}.
    std::optional<std::string> data(std::string_view key) const;
    void setData(std::string_view key, std::string_view bytes);

    // Typed conveniences that give nullopt when the key is missing or holds another kind.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;

private:
    void reloadIfChanged() const;
    void save() const;

    std::filesystem::path file_;
    PersonalFile personalFile_;
    mutable std::mutex mutex_;
    mutable nlohmann::json values_ = nlohmann::json::object();
    nlohmann::json registered_ = nlohmann::json::object();
    mutable struct stat seen_ {};
    mutable bool loaded_ = false;
};

std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace corvane
