#include "Clipboard/ClipboardStore.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/RandomIdentifier.hpp"
#include "Foundation/UniqueFd.hpp"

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

// A picture name with its UUID in the upper case the program writes, for comparing names read in
// any case.
std::string pictureKey(std::string name) {
    for (size_t i = 0; i < name.size() && i < 36; ++i)
        if (name[i] >= 'a' && name[i] <= 'f') name[i] = static_cast<char>(name[i] - 'a' + 'A');
    return name;
}

// The picture folder itself, never through a link: a link there would point the upkeep at a folder
// of the person's. An invalid descriptor when it is missing, a link or not a folder.
UniqueFd openPictureFolder(const fs::path& folder) {
    return UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The program's own picture names in the open folder `folderFd`, which stays open.
std::vector<std::string> pictureNamesIn(int folderFd) {
    std::vector<std::string> names;
    UniqueFd listing(::dup(folderFd));
    if (!listing) return names;
    DIR* directory = ::fdopendir(listing.get());
    if (!directory) return names;
    (void)listing.release();
    ::rewinddir(directory);
    while (const dirent* entry = ::readdir(directory))
        if (ClipboardStore::isPictureName(entry->d_name)) names.emplace_back(entry->d_name);
    ::closedir(directory);
    return names;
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
    ClipboardItem::File files{json::requireString(*file, "path"), {}};
    // The other files of a copy of several; a history written before has none.
    if (const auto* more = json::member(*file, "morePaths")) {
        if (!more->is_array()) throw CorruptFile("morePaths is not a list");
        for (const auto& path : *more) {
            if (!path.is_string()) throw CorruptFile("a path of morePaths is not a text");
            files.morePaths.push_back(path.get<std::string>());
        }
    }
    return files;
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
    const auto& file = std::get<ClipboardItem::File>(payload);
    nlohmann::json stored = {{"path", file.path}};
    if (!file.morePaths.empty()) stored["morePaths"] = file.morePaths;
    return {{"file", stored}};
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
    : filePath_(std::move(filePath)),
      imagesPath_(filePath_.parent_path() / "clipboard-images"),
      file_(filePath_, Log::widgets(), "clipboard history") {}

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

bool ClipboardStore::isPictureName(std::string_view fileName) {
    static constexpr std::string_view kExtension = ".png";
    if (!fileName.ends_with(kExtension)) return false;
    try {
        (void)uuidText(std::string(fileName.substr(0, fileName.size() - kExtension.size())));
        return true;
    } catch (const CorruptFile&) {
        return false;
    }
}

void ClipboardStore::findPicturesNamedAside() const {
    // An aside copy is whatever the file held, damaged: its picture names are found as text, each
    // "<uuid>.png" wherever it stands. The reads are bounded, since this runs as the history loads;
    // when a copy is past the bounds or cannot be read, what it names is unknown and nothing is
    // pruned (a picture too many on disk is better than one of the person's lost).
    static constexpr std::string_view kExtension = ".png";
    static constexpr size_t kNameLength = 36 + kExtension.size();
    static constexpr int kMostCopies = 16;
    static constexpr std::uintmax_t kLargestCopy = 8 * 1024 * 1024;
    picturesNamedAside_.clear();
    picturesNamedAsideKnown_ = true;
    const std::string prefix = filePath_.filename().string() + ".unreadable-";
    int copies = 0;
    std::error_code error;
    for (fs::directory_iterator it(filePath_.parent_path(), error), end; !error && it != end; it.increment(error)) {
        if (!it->path().filename().string().starts_with(prefix)) continue;
        std::error_code sizeError;
        const bool regular = it->is_regular_file(sizeError);
        const std::uintmax_t size = regular ? it->file_size(sizeError) : 0;
        const auto text = regular && !sizeError && size <= kLargestCopy && ++copies <= kMostCopies
                              ? readWholeFile(it->path())
                              : std::nullopt;
        if (!text) {
            picturesNamedAsideKnown_ = false;
            continue;
        }
        for (size_t at = text->find(kExtension); at != std::string::npos; at = text->find(kExtension, at + 1)) {
            if (at + kExtension.size() < kNameLength) continue;
            const std::string name = text->substr(at + kExtension.size() - kNameLength, kNameLength);
            if (isPictureName(name)) picturesNamedAside_.insert(pictureKey(name));
        }
    }
    if (error) picturesNamedAsideKnown_ = false;
}

ClipboardHistory ClipboardStore::load() const {
    ClipboardHistory history = loadHistory();
    findPicturesNamedAside();
    return history;
}

ClipboardHistory ClipboardStore::loadHistory() const {
    historyWasRead_ = false;
    const auto text = file_.read();
    if (!text) {
        // Only a file that is not there at all means an empty history; one that is there but cannot
        // be read (another owner, a FIFO, a dangling link's loop) may name every picture.
        struct stat info {};
        if (::stat(filePath_.c_str(), &info) != 0 && errno == ENOENT && !fs::is_symlink(filePath_))
            historyWasRead_ = true;
        else
            Log::widgets().error("clipboard history " + filePath_.filename().string() +
                                 " cannot be read; its pictures are kept");
        return {};
    }
    std::vector<ClipboardItem> items;
    try {
        const auto document = parseJson(*text);
        if (!document) throw CorruptFile("not a JSON document");
        json::requireObjectValue(*document);
        for (const auto& object : json::requireArray(*document, "items")) items.push_back(decodeItem(object));
    } catch (const std::exception&) {
        // The reason may quote the person's copies, so it stays out of the log; the file is kept
        // aside byte for byte and never saved over.
        file_.setAside();
        return {};
    }
    historyWasRead_ = true;
    std::erase_if(items, [&](const ClipboardItem& item) {
        const auto file = item.imageFile();
        if (!file) return false;
        if (!isPictureName(*file)) return true;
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
    file_.write(text);
}

std::string ClipboardStore::writeImage(std::string_view bytes, std::string_view extension) const {
    makeFolders();
    if (!openPictureFolder(imagesPath_)) throw FileError("the picture folder is not a folder of its own", ELOOP);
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
    if (!isPictureName(fileName)) return;
    const UniqueFd folder = openPictureFolder(imagesPath_);
    if (folder) ::unlinkat(folder.get(), std::string(fileName).c_str(), 0);
}

int ClipboardStore::pruneOrphanedImages(const std::set<std::string>& keeping) const {
    if (!historyWasRead_ || !picturesNamedAsideKnown_) return 0;
    const UniqueFd folder = openPictureFolder(imagesPath_);
    if (!folder) return 0;
    int removed = 0;
    for (const std::string& name : pictureNamesIn(folder.get()))
        if (!keeping.contains(name) && !picturesNamedAside_.contains(pictureKey(name)) &&
            ::unlinkat(folder.get(), name.c_str(), 0) == 0)
            ++removed;
    return removed;
}

void ClipboardStore::deleteAllImages() const {
    if (!picturesNamedAsideKnown_) return;
    const UniqueFd folder = openPictureFolder(imagesPath_);
    if (!folder) return;
    for (const std::string& name : pictureNamesIn(folder.get()))
        if (!picturesNamedAside_.contains(pictureKey(name))) ::unlinkat(folder.get(), name.c_str(), 0);
    // rmdir refuses a folder that still holds something the program did not make.
    ::rmdir(imagesPath_.c_str());
}

}  // namespace corvane
