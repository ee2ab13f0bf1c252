/*
 * Takes a speech model from the hub's file list to a finished folder, and judges folders that are
 * already there. parseTree() turns the list into the files to fetch, a FileCheck follows each
 * download's bytes, and beginStaging() and putInPlace() fill a hidden sibling folder and move it
 * to its final name. The manifest is written last and removed first, so its presence marks a
 * complete install, which isWhole() relies on. Folders the person chose are judged by their
 * contents in checkChosenFolder() instead. Failures travel as a problem plus a detail, and
 * sentence() gives the text for the problem.
 */
#include "SpeechModels/SpeechModelInstall.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/UniqueFd.hpp"
#include "SpeechModels/SpeechModelCatalog.hpp"
#include "Text/Localization.hpp"

namespace corvane::SpeechModelInstall {

namespace {

// The hub's own files above this size are never a model's config or tokenizer.
constexpr int64_t kLargestJsonRead = 64 * 1024 * 1024;
// The header length is read from the file itself, so this cap bounds the memory that
// hasTensorHeader() allocates for it.
constexpr uint64_t kLargestTensorHeader = 100 * 1024 * 1024;

// Lowercase only, matching what hex() writes: FileCheck::finish() compares digests as plain text,
// so an uppercase digest has to be refused when the list is read.
bool isHex(std::string_view text, size_t length) {
    if (text.size() != length) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string hex(const unsigned char* bytes, unsigned size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (unsigned i = 0; i < size; ++i) {
        // High half first, then low: the byte 0x3f gives '3' and then 'f'.
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

bool isCatalogFile(const std::string& name) {
    const auto& names = SpeechModelCatalog::fileNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Used both on the hub's list before a download and on a manifest's names afterwards, so the two
// agree on what a complete model is.
bool hasNeeded(const std::set<std::string>& names) {
    for (const auto& name : SpeechModelCatalog::requiredFileNames())
        if (!names.count(name)) return false;
    return names.count("tokenizer.json") || (names.count("vocab.json") && names.count("merges.txt"));
}

// Checked through the descriptor it is read by, opened without waiting: a FIFO or a huge file put
// in its place between a check and the read is never read.
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat facts {};
    if (!fd || ::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_size > kLargestJsonRead)
        return std::nullopt;
    // The size was taken once. A file that shrinks meanwhile ends the loop early and the text is
    // cut to what arrived; bytes added after the size was taken are not read.
    std::string text(static_cast<size_t>(facts.st_size), '\0');
    size_t at = 0;
    while (at < text.size()) {
        const ssize_t got = ::read(fd.get(), text.data() + at, text.size() - at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        at += static_cast<size_t>(got);
    }
    text.resize(at);
    return parseJson(text);
}

// Opens the file rather than looking at its permission bits, so the answer is what a real read
// would meet. Links are followed.
bool isReadable(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    return static_cast<bool>(fd);
}

// The safetensors file starts with the header's length (8 bytes, little-endian) and the header,
// a JSON object of the tensors.
bool hasTensorHeader(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    // At least 8 bytes are required here, which also keeps the subtraction fileSize - 8 below from
    // wrapping around.
    auto fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize < 8) return false;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return false;
    unsigned char length[8];
    if (::pread(fd.get(), length, 8, 0) != 8) return false;
    uint64_t headerSize = 0;
    // Goes from the last byte to the first so that the first ends up lowest: 10 01 00 00 00 00 00
    // 00 in hex gives 0x110, or 272.
    for (int i = 7; i >= 0; --i) headerSize = (headerSize << 8) | length[i];
    // Two bytes is the shortest JSON object, "{}". The upper limits are tested before the
    // allocation, and the header has to fit in what follows the length field.
    if (headerSize < 2 || headerSize > kLargestTensorHeader || headerSize > fileSize - 8) return false;
    std::string header(headerSize, '\0');
    size_t at = 0;
    while (at < header.size()) {
        ssize_t got = ::pread(fd.get(), header.data() + at, header.size() - at, static_cast<off_t>(8 + at));
        if (got < 0 && errno == EINTR) continue;
        // Unlike readJsonFile(), an early end of file is a failure here, because the length field
        // promised this many bytes.
        if (got <= 0) return false;
        at += static_cast<size_t>(got);
    }
    auto parsed = parseJson(header);
    // Only the header is parsed. The tensor data behind it is not read, so a true result says
    // nothing about the weights.
    return parsed && parsed->is_object() && !parsed->empty();
}

// Covers the folder and its direct entries, without descending into subfolders.
void chmodTree(const std::filesystem::path& folder) {
    ::chmod(folder.c_str(), 0700);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // chmod follows links, so changing a link's mode would change a file that may lie outside
        // the folder.
        if (entry.is_symlink(error)) continue;
        ::chmod(entry.path().c_str(), entry.is_directory(error) ? 0700 : 0600);
    }
}

[[noreturn]] void failWrite(const std::string& what, int error) {
    throw SpeechModelError({writeProblem(error), what + ": " + std::strerror(error)});
}

}  // namespace

// The server's name matters only for the unreachable case, where an empty one selects the sentence
// without an address. The switch has no default; a value outside the enum gives an empty string.
std::string sentence(SpeechModelProblem problem, std::string_view server) {
    switch (problem) {
        case SpeechModelProblem::connectionLost:
            return l10n::tr("The connection to the model server was lost, so the model wasn't installed.");
        case SpeechModelProblem::unreachable:
            if (server.empty())
                return l10n::tr(
                    "The model server couldn't be reached, so nothing was downloaded. Check the network "
                    "connection and try again.");
            return l10n::tr(
                "The model server at %@ couldn't be reached, so nothing was downloaded. Check the network "
                "connection and try again.",
                {std::string(server)});
        case SpeechModelProblem::serverError:
            return l10n::tr("The model server couldn't send the model right now; try again later.");
        case SpeechModelProblem::notOffered:
            return l10n::tr("The model server doesn't offer this model.");
        case SpeechModelProblem::listUnreadable:
            return l10n::tr("The model server's list of files wasn't a speech model's, so nothing was installed.");
        case SpeechModelProblem::wrongSize:
            return l10n::tr("A downloaded file had the wrong size, so the model wasn't installed.");
        case SpeechModelProblem::wrongDigest:
            return l10n::tr("A downloaded file didn't match its checksum, so the model wasn't installed.");
        case SpeechModelProblem::diskFull:
            return l10n::tr("There isn't enough free disk space for this model.");
        case SpeechModelProblem::cannotWrite:
            return l10n::tr("The model couldn't be saved in Corvane's folder.");
        case SpeechModelProblem::notAModelFolder:
            return l10n::tr("That folder doesn't hold a Whisper model's files.");
        case SpeechModelProblem::insecureServer:
            return l10n::tr("The model server's address in HF_ENDPOINT isn't a secure https address.");
    }
    return {};
}

SpeechModelProblem writeProblem(int error) {
    // A file-size limit refuses the bytes as a full disk would.
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? SpeechModelProblem::diskFull
                                                                : SpeechModelProblem::cannotWrite;
}

// Meant for replies already known to be failures: any status other than these three, 200 included,
// maps to serverError.
SpeechModelProblem statusProblem(int status) {
    if (status == 401 || status == 403 || status == 404) return SpeechModelProblem::notOffered;
    return SpeechModelProblem::serverError;
}

// Strict about form and lenient about content: one malformed entry refuses the whole list, while
// well-formed folders and files outside the catalog are passed over. Throws SpeechModelError with
// listUnreadable; a returned list holds at least the needed files.
std::vector<HubFile> parseTree(std::string_view reply) {
    auto unreadable = [](const std::string& why) {
        return SpeechModelError({SpeechModelProblem::listUnreadable, why});
    };
    auto tree = parseJson(reply);
    if (!tree || !tree->is_array()) throw unreadable("the tree is not a list");
    std::map<std::string, HubFile> found;
    for (const auto& entry : *tree) {
        if (!entry.is_object()) throw unreadable("an entry is not an object");
        auto type = entry.find("type");
        auto path = entry.find("path");
        if (type == entry.end() || !type->is_string() || path == entry.end() || !path->is_string())
            throw unreadable("an entry without type or path");
        // Comes after the type and path checks, so those apply to entries that are then skipped,
        // but before the size and digest checks, which apply only to files that will be fetched.
        if (*type != "file" || !isCatalogFile(path->get<std::string>())) continue;
        HubFile file;
        file.path = path->get<std::string>();
        auto size = entry.find("size");
        auto oid = entry.find("oid");
        if (size == entry.end() || !size->is_number_unsigned() || oid == entry.end() || !oid->is_string())
            throw unreadable(file.path + " without size or oid");
        file.size = static_cast<int64_t>(size->get<uint64_t>());
        file.gitOid = oid->get<std::string>();
        if (!isHex(file.gitOid, 40)) throw unreadable(file.path + " has a bad oid");
        // For a large file git stores a small pointer, and the plain oid is the pointer's id, not
        // the content's. The SHA-256 given here is then the digest that can be compared with the
        // downloaded bytes.
        if (auto lfs = entry.find("lfs"); lfs != entry.end() && !lfs->is_null()) {
            auto lfsOid = lfs->is_object() ? lfs->find("oid") : lfs->end();
            auto lfsSize = lfs->is_object() ? lfs->find("size") : lfs->end();
            if (lfsOid == lfs->end() || !lfsOid->is_string() || !isHex(lfsOid->get<std::string>(), 64))
                throw unreadable(file.path + " has a bad large-file digest");
            // The large-file size may be absent, but when present it has to equal the entry's
            // size, since finish() compares the received bytes with that one number.
            if (lfsSize != lfs->end() &&
                (!lfsSize->is_number_unsigned() || lfsSize->get<uint64_t>() != static_cast<uint64_t>(file.size)))
                throw unreadable(file.path + " has two sizes");
            file.sha256 = lfsOid->get<std::string>();
        }
        // Keyed by path, so if the list names a file twice the later entry replaces the earlier
        // one.
        found[file.path] = std::move(file);
    }
    std::set<std::string> names;
    for (const auto& [name, file] : found) names.insert(name);
    if (!hasNeeded(names)) throw unreadable("the model's needed files are not all listed");
    std::vector<HubFile> files;
    // The result follows the catalog's order, whatever order the hub listed the files in.
    for (const auto& name : SpeechModelCatalog::fileNames())
        if (auto it = found.find(name); it != found.end()) files.push_back(it->second);
    return files;
}

// Owns the OpenSSL context. finish() frees it early and sets the pointer to null, and
// EVP_MD_CTX_free accepts null, so the destructor is fine either way.
struct FileCheck::Digests {
    EVP_MD_CTX* context = nullptr;
    ~Digests() { EVP_MD_CTX_free(context); }
};

// Chooses the digest from what the hub gave: SHA-256 over the bytes alone for a large file,
// otherwise git's blob id, a SHA-1 over a short prefix and then the bytes.
FileCheck::FileCheck(HubFile file) : file_(std::move(file)), digests_(std::make_unique<Digests>()) {
    digests_->context = EVP_MD_CTX_new();
    if (file_.sha256) {
        EVP_DigestInit_ex(digests_->context, EVP_sha256(), nullptr);
    } else {
        EVP_DigestInit_ex(digests_->context, EVP_sha1(), nullptr);
        // The prefix holds the listed size, so it can be hashed before any content arrives. For 5
        // bytes it is "blob 5" and a zero byte, 7 bytes in all.
        std::string prefix = "blob " + std::to_string(file_.size);
        EVP_DigestUpdate(digests_->context, prefix.data(), prefix.size() + 1);  // with its '\0'
    }
}

// Defined here because unique_ptr needs the complete Digests type to delete it.
FileCheck::~FileCheck() = default;

// Pieces may be of any size but have to come in file order, as the digest runs over them as one
// stream. After finish() only the count still grows.
void FileCheck::update(const void* bytes, std::size_t size) {
    received_ += static_cast<int64_t>(size);
    if (digests_->context) EVP_DigestUpdate(digests_->context, bytes, size);
}

// Can give a verdict once: it ends the digest and frees the context, and a second call reports a
// failure. An empty result means both size and digest matched.
std::optional<SpeechModelFailure> FileCheck::finish() {
    if (!digests_->context) return SpeechModelFailure{SpeechModelProblem::wrongDigest, file_.path + " checked twice"};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(digests_->context, digest, &length);
    EVP_MD_CTX_free(digests_->context);
    digests_->context = nullptr;
    // Size goes before digest, because a cut-off download would fail both and the wrong size is
    // the more telling reason. With 60 of 100 bytes received the detail reads "60 bytes, not 100".
    if (received_ != file_.size)
        return SpeechModelFailure{SpeechModelProblem::wrongSize, file_.path + ": " + std::to_string(received_) +
                                                                     " bytes, not " + std::to_string(file_.size)};
    const std::string& expected = file_.sha256 ? *file_.sha256 : file_.gitOid;
    if (hex(digest, length) != expected) return SpeechModelFailure{SpeechModelProblem::wrongDigest, file_.path};
    return std::nullopt;
}

// Computes an id instead of comparing one, so it ends the digest itself rather than through
// finish(). With no SHA-256 set the constructor takes the SHA-1 path, and the result has 40
// digits.
std::string FileCheck::gitBlobId(std::string_view content) {
    HubFile file{"blob", static_cast<int64_t>(content.size()), {}, std::nullopt};
    FileCheck check(file);
    check.update(content.data(), content.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(check.digests_->context, digest, &length);
    return hex(digest, length);
}

std::string manifest(const std::string& repository, const std::vector<HubFile>& files) {
    nlohmann::json sizes = nlohmann::json::object();
    // Records sizes but no digests; the contents are checked by FileCheck during the download, and
    // isWhole() later compares sizes only.
    for (const auto& file : files) sizes[file.path] = file.size;
    return writeJson(nlohmann::json{{"repository", repository}, {"files", sizes}}, {true, true, false}) + "\n";
}

std::optional<Manifest> parseManifest(std::string_view text) {
    auto parsed = parseJson(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    auto repository = parsed->find("repository");
    auto files = parsed->find("files");
    if (repository == parsed->end() || !repository->is_string() || files == parsed->end() || !files->is_object())
        return std::nullopt;
    Manifest result;
    result.repository = repository->get<std::string>();
    for (const auto& [name, size] : files->items()) {
        // Only plain names of the folder itself: a manifest never points elsewhere.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." || name[0] == '.')
            return std::nullopt;
        if (!size.is_number_unsigned()) return std::nullopt;
        result.files[name] = static_cast<int64_t>(size.get<uint64_t>());
    }
    return result;
}

// A quick test that reads only the manifest and compares sizes, so a changed file of the same
// length still passes. Files in the folder that the manifest doesn't name are ignored.
bool isWhole(const std::filesystem::path& folder) {
    std::error_code error;
    auto manifestPath = folder / kManifestName;
    // symlink_status looks at the entry itself, so a link fails here even when it leads to a
    // regular file. The same holds for each listed file below.
    if (std::filesystem::symlink_status(manifestPath, error).type() != std::filesystem::file_type::regular)
        return false;
    auto size = std::filesystem::file_size(manifestPath, error);
    if (error || size > 1024 * 1024) return false;
    auto text = readWholeFile(manifestPath);
    if (!text) return false;
    auto parsed = parseManifest(*text);
    if (!parsed) return false;
    std::set<std::string> names;
    for (const auto& [name, bytes] : parsed->files) {
        auto path = folder / name;
        if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::regular) return false;
        auto actual = std::filesystem::file_size(path, error);
        if (error || static_cast<int64_t>(actual) != bytes) return false;
        names.insert(name);
    }
    // Matching sizes are not enough: a manifest with an empty file list would pass the loop, and
    // fails here.
    return hasNeeded(names);
}

// Counts regular files directly in the folder, the manifest among them, and skips links and
// subfolders. A folder that is missing or can't be listed gives 0.
int64_t sizeOnDisk(const std::filesystem::path& folder) {
    int64_t total = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_symlink(error) || !entry.is_regular_file(error)) continue;
        auto size = entry.file_size(error);
        if (!error) total += static_cast<int64_t>(size);
    }
    return total;
}

// Empty means the number is unknown: the file doesn't read, or it claims several languages without
// listing them. A file with neither a language list nor that claim counts as one language.
std::optional<int> languageCount(const std::filesystem::path& folder) {
    auto generation = readJsonFile(folder / "generation_config.json");
    if (!generation || !generation->is_object()) return std::nullopt;
    auto languages = generation->find("lang_to_id");
    if (languages != generation->end() && languages->is_object() && !languages->empty())
        return static_cast<int>(languages->size());
    if (auto multilingual = generation->find("is_multilingual");
        multilingual != generation->end() && multilingual->is_boolean() && multilingual->get<bool>())
        return std::nullopt;
    return 1;
}

// An empty result means the folder is acceptable. It needs no manifest and follows links, unlike
// isWhole(), so a folder whose files are links to a model elsewhere can pass.
std::optional<SpeechModelFailure> checkChosenFolder(const std::filesystem::path& folder) {
    auto notAModel = [](const std::string& why) {
        return SpeechModelFailure{SpeechModelProblem::notAModelFolder, why};
    };
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return notAModel("not a folder");
    auto config = readJsonFile(folder / "config.json");
    if (!config || !config->is_object()) return notAModel("config.json does not read");
    auto type = config->find("model_type");
    if (type == config->end() || !type->is_string() || *type != "whisper")
        return notAModel("config.json is not a whisper model's");
    for (const char* key : {"d_model", "vocab_size", "encoder_layers", "decoder_layers", "num_mel_bins"}) {
        // Each of these has to be a whole number above zero; a negative number, a fraction or a
        // text is refused just like a missing key.
        auto value = config->find(key);
        if (value == config->end() || !value->is_number_unsigned() || value->get<uint64_t>() == 0)
            return notAModel(std::string("config.json has no ") + key);
    }
    auto generation = readJsonFile(folder / "generation_config.json");
    if (!generation || !generation->is_object()) return notAModel("generation_config.json does not read");
    if (!hasTensorHeader(folder / "model.safetensors")) return notAModel("model.safetensors has no header");
    bool tokenizer = isReadable(folder / "tokenizer.json") ||
                     (isReadable(folder / "vocab.json") && isReadable(folder / "merges.txt"));
    if (!tokenizer) return notAModel("no tokenizer");
    return std::nullopt;
}

// Placed next to the target because a rename can't cross file systems.
// "speech-models/openai--whisper-tiny" gives "speech-models/.openai--whisper-tiny.download", the
// pattern removeLeftovers() looks for.
std::filesystem::path stagingFolder(const std::filesystem::path& target) {
    // With a trailing slash the filename is empty, so the parent path is taken, which is the same
    // folder without the slash.
    std::filesystem::path plain = target.has_filename() ? target : target.parent_path();
    return plain.parent_path() / ("." + plain.filename().string() + ".download");
}

void beginStaging(const std::filesystem::path& target) {
    auto staging = stagingFolder(target);
    try {
        createFolders(staging.parent_path());
    } catch (const FileError& failure) {
        failWrite("models folder", failure.errorNumber);
    }
    std::error_code error;
    // An error here can be ignored: if anything is left, mkdir fails because the name exists. On
    // success the staging folder is therefore new and empty.
    std::filesystem::remove_all(staging, error);
    if (::mkdir(staging.c_str(), 0700) != 0) failWrite("staging folder", errno);
}

// Expects a staging folder whose files have been fetched and checked. Whatever fails, the staging
// folder is removed and the error goes on to the caller.
void putInPlace(const std::filesystem::path& staging, const std::filesystem::path& target,
                const std::string& repository, const std::vector<HubFile>& files) {
    std::error_code ignored;
    try {
        chmodTree(staging);
        std::filesystem::path plain = target.has_filename() ? target : target.parent_path();
        // Looks at the entry itself, so a link whose goal is gone still counts as existing and
        // takes the exchange path.
        bool exists = std::filesystem::exists(std::filesystem::symlink_status(plain, ignored));
        if (exists) {
            // The older model stops counting before the exchange and is gone after it.
            std::filesystem::remove(plain / kManifestName, ignored);
            // Swaps the two names in one step, so the target name is never absent. A plain rename
            // can't replace a folder that still has files in it.
            if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, plain.c_str(), RENAME_EXCHANGE) != 0)
                failWrite("install", errno);
            // After the exchange the staging name holds the older model, so this deletes that one
            // and not the new files.
            std::filesystem::remove_all(staging, ignored);
        } else if (::rename(staging.c_str(), plain.c_str()) != 0) {
            failWrite("install", errno);
        }
        try {
            writeFileAtomically(plain / kManifestName, manifest(repository, files), kPrivateFileMode);
        } catch (const FileError& failure) {
            // Without its manifest the new folder would never count as whole, so it is removed
            // rather than left taking up space.
            std::filesystem::remove_all(plain, ignored);
            failWrite("manifest", failure.errorNumber);
        }
    } catch (...) {
        std::filesystem::remove_all(staging, ignored);
        throw;
    }
}

void remove(const std::filesystem::path& target) {
    std::error_code error;
    // The manifest goes first: if the deletion below stops halfway, isWhole() already answers no
    // for what remains. A folder that doesn't exist is not an error.
    std::filesystem::remove(target / kManifestName, error);
    std::filesystem::remove_all(target, error);
    if (error) throw SpeechModelError({SpeechModelProblem::cannotWrite, "remove: " + error.message()});
}

// Takes every staging folder for abandoned, so it must not run while a download is filling one.
void removeLeftovers(const std::filesystem::path& modelsFolder) {
    std::error_code error;
    std::vector<std::filesystem::path> leftovers;
    for (const auto& entry : std::filesystem::directory_iterator(modelsFolder, error)) {
        auto name = entry.path().filename().string();
        // The shortest match is one character between the dot and the ending, as in ".x.download"
        // with 11 characters. Deleting waits until the listing is done, so the folder doesn't
        // change under the iterator.
        if (name.size() > 10 && name[0] == '.' && name.ends_with(".download")) leftovers.push_back(entry.path());
    }
    for (const auto& leftover : leftovers) std::filesystem::remove_all(leftover, error);
}

}  // namespace corvane::SpeechModelInstall
