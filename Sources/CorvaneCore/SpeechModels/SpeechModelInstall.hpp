#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One file of a model as the hub's tree lists it: its name, its size, the git blob id and, for a
// file kept in large-file storage, its SHA-256.
struct HubFile {
    std::string path;
    int64_t size = 0;
    std::string gitOid;                 // 40 hex digits
    std::optional<std::string> sha256;  // 64 hex digits, large files only

    bool operator==(const HubFile&) const = default;
};

// Why a download or a chosen folder failed; each has one sentence for the page.
enum class SpeechModelProblem {
    connectionLost,  // the connection broke off or went silent
    unreachable,     // no connection was made: no such host, refused, no route
    serverError,     // the server answered with an error
    notOffered,      // the server has no such model (403, 404)
    listUnreadable,  // the list of files was not a model's
    wrongSize,
    wrongDigest,
    diskFull,
    cannotWrite,
    notAModelFolder,
    insecureServer,  // the hub's address named in the environment is not https
};

struct SpeechModelFailure {
    SpeechModelProblem problem = SpeechModelProblem::connectionLost;
    std::string detail;  // for the log: a file name, a status, an errno; never shown

    bool operator==(const SpeechModelFailure&) const = default;
};

class SpeechModelError : public std::runtime_error {
public:
    explicit SpeechModelError(SpeechModelFailure failure)
        : std::runtime_error(failure.detail), failure_(std::move(failure)) {}
    const SpeechModelFailure& failure() const { return failure_; }

private:
    SpeechModelFailure failure_;
};

namespace SpeechModelInstall {

inline constexpr const char* kManifestName = ".files.json";

// The one sentence the page shows for a problem; `server` names the address one couldn't reach.
std::string sentence(SpeechModelProblem problem, std::string_view server = {});
// The problem an errno of a write names: a full disk, a quota or a file-size limit, else a folder that can't be
// written.
SpeechModelProblem writeProblem(int error);
// The problem of an HTTP status that is not 200.
SpeechModelProblem statusProblem(int status);

// The files of the hub's tree reply (`GET /api/models/<repo>/tree/main`) that make the model,
// in the catalog's order. Throws SpeechModelError (listUnreadable) for a reply that is not a list
// of files, a file of the catalog with a bad size or digest, or a model without its needed files.
std::vector<HubFile> parseTree(std::string_view reply);

// Checks one file's bytes as they arrive: the count against the listed size and either the
// SHA-256 (large files) or the git blob id (sha1 of "blob <size>\0" and the bytes).
class FileCheck {
public:
    explicit FileCheck(HubFile file);
    ~FileCheck();
    FileCheck(const FileCheck&) = delete;
    FileCheck& operator=(const FileCheck&) = delete;

    void update(const void* bytes, std::size_t size);
    int64_t received() const { return received_; }
    // More bytes came than the file has: the rest need not be read.
    bool isTooLong() const { return received_ > file_.size; }
    // None when the bytes are the file; spends the check.
    std::optional<SpeechModelFailure> finish();

    // The git blob id of `content`, for tests and for files read back.
    static std::string gitBlobId(std::string_view content);

private:
    struct Digests;
    HubFile file_;
    int64_t received_ = 0;
    std::unique_ptr<Digests> digests_;
};

// The manifest an installed folder ends with: every file's name and size, and the repository.
std::string manifest(const std::string& repository, const std::vector<HubFile>& files);
struct Manifest {
    std::string repository;
    std::map<std::string, int64_t> files;
    bool operator==(const Manifest&) const = default;
};
std::optional<Manifest> parseManifest(std::string_view text);

// Whether `folder` holds an installed model: its manifest reads, names the needed files, and each
// file it names is a regular file of that size.
bool isWhole(const std::filesystem::path& folder);
// The bytes of the model's files in `folder`.
int64_t sizeOnDisk(const std::filesystem::path& folder);
// The number of languages the model's generation config names (99 for the multilingual models);
// 1 for an English-only model; none when it cannot be read.
std::optional<int> languageCount(const std::filesystem::path& folder);

// A folder the person chose: none when config.json describes a Whisper model, generation_config.json
// reads, model.safetensors starts with a readable header and a tokenizer is there; else why not.
std::optional<SpeechModelFailure> checkChosenFolder(const std::filesystem::path& folder);

// The staging folder beside `target`: ".<name>.download".
std::filesystem::path stagingFolder(const std::filesystem::path& target);
// An empty private staging folder for `target` (an older one removed). Throws SpeechModelError.
void beginStaging(const std::filesystem::path& target);
// The checked files of `staging` become `target` in one step (an older install is exchanged and
// then removed), files 0600 and folders 0700, and the manifest is written last. Throws
// SpeechModelError; `staging` is gone either way.
void putInPlace(const std::filesystem::path& staging, const std::filesystem::path& target,
                const std::string& repository, const std::vector<HubFile>& files);
// Removes an installed model: the manifest first, so a half-removed folder never counts.
void remove(const std::filesystem::path& target);
// Removes staging folders a download cut short left in `modelsFolder`.
void removeLeftovers(const std::filesystem::path& modelsFolder);

}  // namespace SpeechModelInstall

}  // namespace corvane
