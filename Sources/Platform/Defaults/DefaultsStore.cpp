/*
 * Keeps settings as a JSON object in memory and in step with a file. Reads and changes take the
 * mutex and first call reloadIfChanged, which rereads the file only when its stat data differ;
 * changes then go through save. Registered defaults live in a separate object and are consulted
 * only when a key has no stored value. Binary values pass through the base64 functions at the end.
 */
#include "Platform/Defaults/DefaultsStore.hpp"

#include <cstring>
#include <memory>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {
std::mutex standardMutex;
std::unique_ptr<DefaultsStore> standardStore;
constexpr const char* kDataKey = "$data";
}  // namespace

// personalFile_ is built from file_, which works because file_ is declared first in the class.
DefaultsStore::DefaultsStore(std::filesystem::path file)
    : file_(std::move(file)), personalFile_(file_, Log::app(), "settings file") {}

DefaultsStore& DefaultsStore::standard() {
    // Guards the first creation. The path is worked out only then, so a later change of the
    // environment does not move this store.
    std::lock_guard lock(standardMutex);
    if (!standardStore) standardStore = std::make_unique<DefaultsStore>(standardFile());
    return *standardStore;
}

std::unique_ptr<DefaultsStore> DefaultsStore::inMemory() {
    // The empty path is the mark of a store without a file.
    return std::make_unique<DefaultsStore>(std::filesystem::path());
}

std::filesystem::path DefaultsStore::standardFile() { return locations::configFolder() / "defaults.json"; }

// The caller must hold mutex_. The members it changes are mutable, so that const readers can
// refresh too.
void DefaultsStore::reloadIfChanged() const {
    if (file_.empty()) return;
    struct stat now {};
    if (::stat(file_.c_str(), &now) != 0) {
        // An inode of 0 in seen_ means no file has been seen. If one was and is now gone, the
        // values go with it; if there never was one, values that could not be saved stay in
        // memory.
        if (!loaded_ || seen_.st_ino != 0) values_ = nlohmann::json::object();
        seen_ = {};
        loaded_ = true;
        return;
    }
    // A file replaced by renaming gets another inode, and an edit in place shows in size or time.
    if (loaded_ && now.st_ino == seen_.st_ino && now.st_size == seen_.st_size &&
        now.st_mtim.tv_sec == seen_.st_mtim.tv_sec && now.st_mtim.tv_nsec == seen_.st_mtim.tv_nsec)
        return;
    // Remembered before reading: a change made during the read differs at the next call and is
    // read then, while an unreadable file is not tried and logged again until it changes.
    seen_ = now;
    loaded_ = true;
    int error = 0;
    auto contents = readPersonalTextFile(file_, &error);
    values_ = nlohmann::json::object();
    if (!contents) {
        // There but not readable (no permission, not a regular file): saves leave it alone too.
        Log::app().error(std::string("settings file cannot be read; starting from defaults: ") + std::strerror(error));
        return;
    }
    auto parsed = parseJson(*contents);
    if (parsed && parsed->is_object()) {
        values_ = std::move(*parsed);
        return;
    }
    // Never saved over: the person's text is kept beside, and the store starts from defaults.
    if (personalFile_.setAside()) seen_ = {};
}

void DefaultsStore::save() const {
    if (file_.empty()) return;
    try {
        // A read-only file stays as it is; the values stay in memory and are read from there, as
        // the file does not change.
        if (!personalFile_.write(writeJson(values_, JsonWriteOptions{true, true, false}) + "\n")) return;
        ::stat(file_.c_str(), &seen_);
    } catch (const FileError& error) {
        // The error's own text carries the path, which stays out of the log.
        Log::app().error(std::string("settings file cannot be written: ") + std::strerror(error.errorNumber));
    }
}

std::optional<nlohmann::json> DefaultsStore::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    auto it = values_.find(std::string(key));
    // A stored null counts as missing and lets the registered default through. The result is a
    // copy, so it stays valid after the lock is released.
    if (it != values_.end() && !it->is_null()) return *it;
    auto registered = registered_.find(std::string(key));
    if (registered == registered_.end() || registered->is_null()) return std::nullopt;
    return *registered;
}

void DefaultsStore::registerDefaults(const nlohmann::json& values) {
    if (!values.is_object()) return;
    std::lock_guard lock(mutex_);
    for (auto it = values.begin(); it != values.end(); ++it) registered_[it.key()] = it.value();
}

void DefaultsStore::set(std::string_view key, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    // Reloading first keeps keys that another process has written, as save writes the whole
    // object.
    reloadIfChanged();
    values_[std::string(key)] = std::move(value);
    save();
}

void DefaultsStore::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    // Nothing is written when the key was not stored. After removal a registered default shows
    // through again.
    if (values_.erase(std::string(key)) > 0) save();
}

std::optional<std::string> DefaultsStore::data(std::string_view key) const {
    // value takes the mutex itself, and it is not recursive, so this method must not hold it.
    auto stored = value(key);
    if (!stored || !stored->is_object()) return std::nullopt;
    auto it = stored->find(kDataKey);
    if (it == stored->end() || !it->is_string()) return std::nullopt;
    return base64Decode(it->get<std::string>());
}

void DefaultsStore::setData(std::string_view key, std::string_view bytes) {
    set(key, nlohmann::json{{kDataKey, base64Encode(bytes)}});
}

std::optional<std::string> DefaultsStore::string(std::string_view key) const {
    auto stored = value(key);
    if (!stored || !stored->is_string()) return std::nullopt;
    return stored->get<std::string>();
}

std::optional<double> DefaultsStore::number(std::string_view key) const {
    auto stored = value(key);
    if (!stored || !stored->is_number()) return std::nullopt;
    // An integer such as 3 is converted and comes back as 3.0; a Boolean is not a number here.
    return stored->get<double>();
}

namespace {
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    size_t i = 0;
    // Written as an addition because size minus 2 would wrap for short input. Empty input skips
    // all three branches and gives empty text.
    while (i + 2 < bytes.size()) {
        // Three bytes form 24 bits, read as four groups of six: "Man" is 0x4D616E, giving 19, 22,
        // 5, 46 and so "TWFu". The uint8_t casts keep bytes from 0x80 up from being sign-extended.
        uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
        i += 3;
    }
    // One byte left: "M" becomes "TQ==". With two left, "Ma" becomes "TWE=".
    if (i + 1 == bytes.size()) {
        uint32_t n = uint8_t(bytes[i]) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        if (c == '\n' || c == '\r') continue;
        // Once padding has begun, only more padding or line breaks may follow.
        if (padding) return std::nullopt;
        int v = value(c);
        if (v < 0) return std::nullopt;
        // Old bits run off the top harmlessly, as no more than 12 bits are ever waiting. For
        // "TWE=", T and W give 12 bits, so 0x4D goes out and 4 stay; E makes 10, so 0x61 goes out
        // and the last 2 are dropped.
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Padding is only limited to two, not required, so "TWE" decodes like "TWE=".
    if (padding > 2) return std::nullopt;
    return out;
}

}  // namespace corvane
