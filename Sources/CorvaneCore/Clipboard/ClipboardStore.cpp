#include "Clipboard/ClipboardStore.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/RandomIdentifier.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

struct CorruptFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The 8-4-4-4-12 hexadecimal form in upper case; any case is read.
std::string uuidText(const std::string& text) {
    static constexpr size_t kLength = 36;
    if (text.size() != kLength) throw CorruptFile("invalid UUID text");
    std::string out = text;
    for (size_t i = 0; i < kLength; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        char& c = out[i];
        if (hyphen) {
            if (c != '-') throw CorruptFile("invalid UUID text");
        } else if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            throw CorruptFile("invalid UUID text");
        }
    }
    return out;
}

ClipboardItem::Payload decodePayload(const nlohmann::json& payload) {
    json::requireObjectValue(payload);
    const auto* text = json::member(payload, "text");
    const auto* image = json::member(payload, "image");
    const auto* file = json::member(payload, "file");
    if ((text ? 1 : 0) + (image ? 1 : 0) + (file ? 1 : 0) != 1)
        throw CorruptFile("a payload needs exactly one of text, image and file");
    if (text) {
        json::requireObjectValue(*text);
        return ClipboardItem::Text{json::requireString(*text, "_0")};
    }
    if (image) {
        json::requireObjectValue(*image);
        return ClipboardItem::Image{json::requireString(*image, "file"), json::requireInt(*image, "width"),
                                    json::requireInt(*image, "height")};
    }
    json::requireObjectValue(*file);
    return ClipboardItem::File{json::requireString(*file, "path")};
}

ClipboardItem decodeItem(const nlohmann::json& object) {
    json::requireObjectValue(object);
    ClipboardItem item;
    item.copiedAt = Date::fromMilliseconds(json::requireNumber(object, "copiedAt"));
    item.copyCount = json::requireInt(object, "copyCount");
    item.fingerprint = json::requireString(object, "fingerprint");
    item.id = uuidText(json::requireString(object, "id"));
    const auto* payload = json::member(object, "payload");
    if (!payload) throw CorruptFile("missing payload");
    item.payload = decodePayload(*payload);
    item.pinned = json::requireBool(object, "pinned");
    item.sourceAppName = json::optionalString(object, "sourceAppName");
    // The key keeps the name of the stored format; here it is the application's id.
    item.sourceAppId = json::optionalString(object, "sourceBundleID");
    return item;
}

nlohmann::json encodePayload(const ClipboardItem::Payload& payload) {
    if (const auto* t = std::get_if<ClipboardItem::Text>(&payload)) return {{"text", {{"_0", t->text}}}};
    if (const auto* i = std::get_if<ClipboardItem::Image>(&payload))
        return {{"image", {{"file", i->file}, {"height", i->height}, {"width", i->width}}}};
    return {{"file", {{"path", std::get<ClipboardItem::File>(payload).path}}}};
}

nlohmann::json encodeItem(const ClipboardItem& item) {
    nlohmann::json object = {{"copiedAt", item.copiedAt.milliseconds()}, {"copyCount", item.copyCount},
                             {"fingerprint", item.fingerprint},          {"id", item.id},
                             {"payload", encodePayload(item.payload)},   {"pinned", item.pinned}};
    if (item.sourceAppName) object["sourceAppName"] = *item.sourceAppName;
    if (item.sourceAppId) object["sourceBundleID"] = *item.sourceAppId;
    return object;
}

}  // namespace

ClipboardStore::ClipboardStore(fs::path filePath)
    : filePath_(std::move(filePath)), imagesPath_(filePath_.parent_path() / "clipboard-images") {}

fs::path ClipboardStore::defaultFilePath() { return locations::stateFolder() / "clipboard.json"; }

std::string ClipboardStore::displayDirectory() const {
    const std::string folder = filePath_.parent_path().string();
    const std::string home = locations::home().string();
    if (!home.empty() && home != "/") {
        if (folder == home) return "~";
        if (folder.rfind(home + "/", 0) == 0) return "~" + folder.substr(home.size());
    }
    return folder;
}

ClipboardHistory ClipboardStore::load() const {
    const auto text = readWholeFile(filePath_);
    if (!text) return {};
    std::vector<ClipboardItem> items;
    try {
        const auto document = parseJson(*text);
        if (!document) throw CorruptFile("not a JSON document");
        json::requireObjectValue(*document);
        for (const auto& object : json::requireArray(*document, "items")) items.push_back(decodeItem(object));
    } catch (const std::exception&) {
        // Both the path and the reason are private: the reason may quote the person's copies.
        Log::widgets().error("ignoring corrupt clipboard cache at " + std::string(kPrivate) + ": " +
                             std::string(kPrivate));
        return {};
    }
    std::erase_if(items, [&](const ClipboardItem& item) {
        const auto file = item.imageFile();
        if (!file) return false;
        std::error_code error;
        return !fs::exists(fs::symlink_status(imagePath(*file), error));
    });
    return ClipboardHistory(std::move(items));
}

void ClipboardStore::makeFolders() const {
    createFolders(filePath_.parent_path(), kPrivateFolderMode);
    createFolders(imagesPath_, kPrivateFolderMode);
}

void ClipboardStore::save(const ClipboardHistory& history) const {
    nlohmann::json items = nlohmann::json::array();
    for (const ClipboardItem& item : history.items) items.push_back(encodeItem(item));
    const std::string text = writeJson(nlohmann::json{{"items", items}}, kCompactSorted);
    // Only the history's own folder: the picture folder comes with the first picture, so that
    // deleting everything leaves no empty picture folder behind.
    createFolders(filePath_.parent_path(), kPrivateFolderMode);
    writeFileAtomically(filePath_, text, kPrivateFileMode, kPrivateFolderMode);
    if (::chmod(filePath_.c_str(), kPrivateFileMode) != 0)
        throw FileError("could not make " + filePath_.string() + " private", errno);
}

std::string ClipboardStore::writeImage(std::string_view bytes, std::string_view extension) const {
    makeFolders();
    const std::string name = RandomIdentifier::uuid() + "." + std::string(extension);
    writeNewFile(imagesPath_ / name, bytes, kPrivateFileMode);
    return name;
}

std::map<std::string, long long> ClipboardStore::imageSizes() const {
    std::map<std::string, long long> sizes;
    std::error_code error;
    for (fs::directory_iterator it(imagesPath_, error), end; !error && it != end; it.increment(error)) {
        std::error_code sizeError;
        const auto size = it->is_regular_file(sizeError) ? it->file_size(sizeError) : 0;
        sizes[it->path().filename().string()] = sizeError ? 0 : static_cast<long long>(size);
    }
    return sizes;
}

void ClipboardStore::deleteImage(std::string_view fileName) const {
    std::error_code ignored;
    fs::remove(imagePath(fileName), ignored);
}

int ClipboardStore::pruneOrphanedImages(const std::set<std::string>& keeping) const {
    std::error_code error;
    std::vector<fs::path> orphans;
    for (fs::directory_iterator it(imagesPath_, error), end; !error && it != end; it.increment(error))
        if (keeping.count(it->path().filename().string()) == 0) orphans.push_back(it->path());
    if (error && orphans.empty()) return 0;
    for (const fs::path& orphan : orphans) {
        std::error_code ignored;
        fs::remove_all(orphan, ignored);
    }
    return static_cast<int>(orphans.size());
}

void ClipboardStore::deleteAllImages() const {
    std::error_code ignored;
    fs::remove_all(imagesPath_, ignored);
}

}  // namespace corvane
