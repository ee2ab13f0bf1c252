#include "Diagnostics/SystemFacts.hpp"

#include <sys/utsname.h>

#include <fstream>
#include <sstream>

namespace corvane::SystemFacts {

namespace {

// None means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Keeps valid UTF-8 sequences and puts U+FFFD in place of every byte that starts none.
std::string validUtf8(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a continuation byte or
        // another byte that cannot start a character.
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // C0 and C1 could only spell ASCII in two bytes, which UTF-8 forbids.
        if (valid && length == 2) valid = byte >= 0xC2;
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte only, so a good character after a broken lead survives: E2 41
            // becomes U+FFFD and "A".
            ++i;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> osReleaseValue(std::string_view osRelease, std::string_view key) {
    std::istringstream lines{std::string(osRelease)};
    std::string line;
    while (std::getline(lines, line)) {
        // The "=" must follow the key directly, so "VERSION" does not match "VERSION_ID=12". The
        // length test comes first and keeps the index within the line.
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') continue;
        std::string value = trimmed(std::string_view(line).substr(key.size() + 1));
        // Two characters are required so that a lone quote is not taken for both its own opening
        // and closing.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

std::string systemLine(std::string_view osRelease, std::optional<std::string> distributionVersion,
                       std::string_view kernelRelease) {
    std::string line = osReleaseValue(osRelease, "NAME").value_or("");
    if (line.empty()) line = "Linux";
    std::string version = trimmed(distributionVersion.value_or(""));
    // A blank version file counts as missing, just like none at all.
    if (version.empty()) version = osReleaseValue(osRelease, "VERSION_ID").value_or("");
    if (!version.empty()) line += " " + version;
    const std::string kernel = trimmed(kernelRelease);
    if (!kernel.empty()) line += " (" + kernel + ")";
    return line;
}

std::string computerLine(const std::optional<std::string>& productName) {
    if (!productName) return "unknown";
    std::string_view raw = *productName;
    // When nothing is found, find returns npos and substr keeps the whole text.
    raw = raw.substr(0, raw.find('\0'));
    raw = raw.substr(0, raw.find('\n'));
    const std::string name = trimmed(validUtf8(raw));
    return name.empty() ? "unknown" : name;
}

std::string currentSystem() {
    const auto osRelease = readFile("/etc/os-release");
    // The second path is tried only if the first cannot be opened.
    const auto fallback = osRelease ? osRelease : readFile("/usr/lib/os-release");
    std::optional<std::string> version;
    // Debian names its point release only here; os-release says "12".
    if (fallback && osReleaseValue(*fallback, "ID") == "debian") version = readFile("/etc/debian_version");
    struct utsname names {};
    const std::string kernel = ::uname(&names) == 0 ? names.release : "";
    return systemLine(fallback.value_or(""), version, kernel);
}

std::string currentComputer() {
    // The device tree is a fallback for a product file that cannot be opened; one that opens but
    // is blank gives "unknown".
    if (auto product = readFile("/sys/class/dmi/id/product_name")) return computerLine(product);
    return computerLine(readFile("/proc/device-tree/model"));
}

}  // namespace corvane::SystemFacts
