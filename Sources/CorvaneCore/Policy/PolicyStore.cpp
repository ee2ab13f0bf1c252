#include "Policy/PolicyStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Locations.hpp"
#include "Policy/Credentials.hpp"
#include "Policy/PolicyDocument.hpp"
#include "Policy/PolicyFileWatch.hpp"
#include "Policy/PolicyParser.hpp"
#include "Policy/PolicyScope.hpp"
#include "Policy/RuleGeneralizer.hpp"
#include "Text/Localization.hpp"

namespace corvane {

PolicyEditRefused::PolicyEditRefused()
    : std::runtime_error(l10n::tr("Corvane couldn't change the policy file without breaking it, so the file was left "
                                  "unchanged.")) {}

CredentialInRule::CredentialInRule() : std::runtime_error(RuleGeneralizer::credentialSentence()) {}

const std::string PolicyStore::globalTemplate =
    "# Corvane policy\n"
    "#\n"
    "# The island consults this file before interrupting you:\n"
    "#   deny rules   \u2192 auto-denied (the agent is told which rule)\n"
    "#   risk floor   \u2192 always asks, even if allowed (rm -rf, sudo, force push, \u2026)\n"
    "#   allow rules  \u2192 auto-approved silently\n"
    "#   no match     \u2192 the island asks you\n"
    "#\n"
    "# Rule syntax:  Tool            any use of the tool\n"
    "#               Tool(pattern)   glob on the command (Bash) or file path\n"
    "version: 1\n"
    "\n"
    "# Auto-defer to the agent's own prompt after this many seconds (0 = never).\n"
    "ask_timeout: 300\n"
    "\n"
    "allow:\n"
    "  # Read-only tools.\n"
    "  - Read\n"
    "  - Glob\n"
    "  - Grep\n"
    "  # Git introspection.\n"
    "  - Bash(git status)\n"
    "  - Bash(git diff)\n"
    "  - Bash(git diff *)\n"
    "  - Bash(git log *)\n"
    "\n"
    "deny:\n"
    "  # Hard bans \u2014 uncomment or add your own.\n"
    "  # - Bash(*rm -rf /*)\n"
    "  # - Bash(*production*)\n";

const std::string PolicyStore::projectTemplate =
    "# Corvane project policy \u2014 merged over ~/.corvane/policy.yaml.\n"
    "# Project deny rules always beat global allow rules.\n"
    "version: 1\n"
    "\n"
    "allow:\n";

namespace {

bool somethingExists(const std::filesystem::path& path) {
    std::error_code error;
    auto status = std::filesystem::symlink_status(path, error);
    return !error && status.type() != std::filesystem::file_type::not_found;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// The whole file as text; throws FileError with the system's description of the failure.
std::string readText(const std::filesystem::path& path) {
    int error = 0;
    auto read = readPersonalTextFile(path, &error);
    if (!read) throw FileError(std::strerror(error), error);
    std::string bytes = std::move(*read);
    if (!isValidUtf8(bytes)) throw FileError(l10n::tr("The file isn't UTF-8 text."), EILSEQ);
    return bytes;
}

// Reads one file into its policy; a missing file is the empty policy, a faulty one the empty
// policy with a problem line.
Policy readPolicy(const std::filesystem::path& path, std::vector<std::string>& problems) {
    if (!somethingExists(path)) return Policy{};
    try {
        return PolicyParser::parse(readText(path));
    } catch (const PolicyParser::ParseError& error) {
        problems.push_back(path.string() + ", " + error.description());
    } catch (const std::exception& error) {
        problems.push_back(path.string() + ", " + error.what());
    }
    return Policy{};
}

// Whether an edited policy text still parses. An edit that breaks the file would silently drop
// every rule in it, deny rules included, so such an edit is never written.
bool stillReadable(const std::string& text) {
    try {
        PolicyParser::parse(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void writePolicyFile(const std::filesystem::path& path, const std::string& text) {
    // Policy files keep the process's default mode; the folders holding them are owner-only.
    writeFileAtomically(path, text, std::nullopt, kPrivateFolderMode);
}

void ensureFile(const std::filesystem::path& path, const std::string& starterText) {
    if (somethingExists(path)) return;
    createFolders(path.parent_path(), kPrivateFolderMode);
    writePolicyFile(path, starterText);
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.lexically_normal() == b.lexically_normal()) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// What tells one version of a file from another without reading it. The change time moves on
// every write and rename, so an edit that keeps the size and lands in the same second is still seen.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// The file's identity, or nullopt when nothing can be found at the path. One call for a plain
// file or a missing one (the common cases); a symbolic link is identified by what it leads to, so
// pointing it elsewhere counts as a change.
std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
        // A link that leads nowhere: never kept, so it is read (and reported) every time.
        return FileIdentity{};
    }
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

}  // namespace

class PolicyStore::ParsedFiles {
public:
    explicit ParsedFiles(size_t mostWatches) : watch_(mostWatches) {}

    // The file's policy, parsed again only when it may have changed since the last parse. A file
    // whose way is watched is not looked at while no event concerns it; one that can't be watched
    // (a link, the watch limit, no inotify) is identified on every call and parsed again when its
    // identity differs. Shared, never changed once made: a caller reads it without copying.
    // takeEventsFirst false: the caller has just drained the watch (one drain per load).
    std::shared_ptr<const Policy> read(const std::string& path, std::vector<std::string>& problems,
                                       bool takeEventsFirst = true) {
        std::unique_lock lock(mutex_);
        if (takeEventsFirst) takeEvents();
        for (int attempt = 1;; ++attempt) {
            auto found = entries_.find(path);
            const bool current = found != entries_.end() && found->second.generation == generation_;
            if (current && found->second.watched) return answer(found->second, problems);
            // Watched before looking: a change that lands from here on leaves an event. A file
            // refused since the last event is not tried again until the next one.
            const bool watched = !current && watch_.watch(path);
            const uint64_t generation = generation_;
            lock.unlock();
            // Identified before reading: an edit that lands during the read changes the identity
            // again (and, watched, leaves an event), so a later call reads the file once more.
            const auto identity = identityOf(path);
            fileChecks_.fetch_add(1, std::memory_order_relaxed);
            const bool keep = identity && identity->inode != 0;
            std::shared_ptr<const Policy> policy;
            std::vector<std::string> ownProblems;
            lock.lock();
            found = entries_.find(path);
            if (!identity) {
                // Nothing there: the empty policy, without a word (a missing file is no problem).
                policy = empty();
            } else if (keep && found != entries_.end() && found->second.identity == identity) {
                policy = found->second.policy;
                ownProblems = found->second.problems;
            } else {
                lock.unlock();
                policy = std::make_shared<const Policy>(readPolicy(path, ownProblems));
                lock.lock();
            }
            takeEvents();
            const bool settled = generation_ == generation;
            // An event since the watch was set may come from an edit this read raced (a file
            // rewritten in place can be read half done): look again rather than trust it.
            if (!settled && attempt < kMostAttempts) continue;
            if (keep || !identity) {
                // Unsettled, the entry is not current: the next call watches the file again.
                remember(path, Entry{identity, policy, ownProblems, watched, settled ? generation_ : generation});
            } else {
                // A link that leads nowhere: never kept, so it is read (and reported) every time.
                entries_.erase(path);
            }
            problems.insert(problems.end(), ownProblems.begin(), ownProblems.end());
            return policy;
        }
    }

    // Drains the watch; after an event that may concern a file, no file is trusted unseen.
    void takeEvents() {
        if (watch_.drain()) ++generation_;
    }

    // The policy file of a project root, or nullopt when that file is the person's own. Worked
    // out once per root: a decision then builds no path.
    std::optional<std::string> projectFile(const std::string& root, const std::filesystem::path& globalFile) {
        std::lock_guard lock(mutex_);
        auto found = projectFiles_.find(root);
        if (found != projectFiles_.end()) return found->second;
        const auto file = PolicyStore::projectFilePath(root);
        std::optional<std::string> result;
        if (file.lexically_normal() != globalFile.lexically_normal()) result = file.string();
        if (projectFiles_.size() >= kMostFiles) projectFiles_.clear();
        projectFiles_.emplace(root, result);
        return result;
    }

    size_t fileChecks() const { return fileChecks_.load(std::memory_order_relaxed); }

private:
    struct Entry {
        std::optional<FileIdentity> identity;  // nullopt: nothing at the path
        std::shared_ptr<const Policy> policy;
        std::vector<std::string> problems;
        bool watched = false;     // the way to the file was watched when it was identified
        uint64_t generation = 0;  // the events' count then: trusted unseen while it holds
    };

    static std::shared_ptr<const Policy> empty() {
        static const auto none = std::make_shared<const Policy>();
        return none;
    }

    static std::shared_ptr<const Policy> answer(const Entry& entry, std::vector<std::string>& problems) {
        problems.insert(problems.end(), entry.problems.begin(), entry.problems.end());
        return entry.policy;
    }

    void remember(const std::string& path, Entry entry) {
        if (entries_.size() >= kMostFiles && !entries_.contains(path)) {
            entries_.clear();
            // The watches of the forgotten files go with them.
            watch_.reset();
            ++generation_;
            entry.watched = false;
        }
        entries_.insert_or_assign(path, std::move(entry));
    }

    // Every session's working folder may name a project: past this many the memory starts over.
    static constexpr size_t kMostFiles = 512;
    // Reads that keep racing edits: past this many the answer is the last read, checked next call.
    static constexpr int kMostAttempts = 3;

    std::mutex mutex_;
    PolicyFileWatch watch_;
    uint64_t generation_ = 0;  // moves on every event that concerns a file
    std::atomic<size_t> fileChecks_{0};
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, std::optional<std::string>> projectFiles_;
};

PolicyStore::PolicyStore(std::filesystem::path globalFilePath)
    : PolicyStore(std::move(globalFilePath), std::numeric_limits<size_t>::max()) {}

PolicyStore::PolicyStore(std::filesystem::path globalFilePath, size_t mostWatches)
    : globalFilePath_(std::move(globalFilePath)), parsed_(std::make_shared<ParsedFiles>(mostWatches)) {}

size_t PolicyStore::fileChecks() const { return parsed_->fileChecks(); }

Policy PolicyStore::read(const std::filesystem::path& path, std::vector<std::string>& problems) const {
    return *parsed_->read(path.native(), problems);
}

std::shared_ptr<const Policy> PolicyStore::readShared(const std::filesystem::path& path,
                                                      std::vector<std::string>& problems) const {
    return parsed_->read(path.native(), problems);
}

PolicyStore::SharedLoad PolicyStore::loadShared(const std::optional<std::string>& projectRoot) const {
    SharedLoad result;
    result.global = parsed_->read(globalFilePath_.native(), result.problems);
    if (!projectRoot) return result;
    const auto projectFile = parsed_->projectFile(*projectRoot, globalFilePath_);
    if (!projectFile) return result;
    // The first read drained the watch: one look at the queue per decision.
    result.project = parsed_->read(*projectFile, result.problems, false);
    return result;
}

InvalidProjectRoot::InvalidProjectRoot(std::string root)
    : std::runtime_error(l10n::tr("“%@” isn't a project folder, so Corvane didn't add the rule there.", {root})),
      root(std::move(root)) {}

std::filesystem::path PolicyStore::defaultGlobalFilePath() {
    if (auto folder = locations::policyHomeOverride()) return *folder / "policy.yaml";
    return locations::home() / ".corvane" / "policy.yaml";
}

std::filesystem::path PolicyStore::projectFilePath(const std::string& projectRoot) {
    return std::filesystem::path(projectRoot) / ".corvane" / "policy.yaml";
}

std::filesystem::path PolicyStore::filePath(const std::optional<std::string>& projectRoot) const {
    return projectRoot ? projectFilePath(*projectRoot) : globalFilePath_;
}

PolicyStore::LoadResult PolicyStore::load(const std::optional<std::string>& projectRoot) const {
    LoadResult result;
    Policy global = read(globalFilePath_, result.problems);
    if (!projectRoot) {
        result.policy = std::move(global);
        return result;
    }
    const auto projectFile = projectFilePath(*projectRoot);
    if (projectFile.lexically_normal() == globalFilePath_.lexically_normal()) {
        result.policy = std::move(global);
        return result;
    }
    Policy project = read(projectFile, result.problems);
    result.policy = global.merging(project);
    return result;
}

PolicyStore::LoadResult PolicyStore::loadFile(const std::filesystem::path& filePath) const {
    LoadResult result;
    result.policy = read(filePath, result.problems);
    return result;
}

bool PolicyStore::add(std::string_view ruleText, PolicyRuleKind kind,
                      const std::optional<std::string>& projectRoot) const {
    if (Credentials::present(ruleText)) throw CredentialInRule();
    std::optional<std::string> root;
    if (projectRoot) {
        auto scope = PolicyScope::project(*projectRoot, globalFilePath_);
        if (!scope) throw InvalidProjectRoot(*projectRoot);
        root = scope->projectRoot();
        if (samePath(projectFilePath(*root), globalFilePath_)) throw InvalidProjectRoot(*projectRoot);
    }
    const auto path = filePath(root);
    ensureFile(path, root ? projectTemplate : globalTemplate);
    PolicyDocument document(readText(path));
    if (!document.insert(ruleText, kind)) return false;
    if (!stillReadable(document.text()) || !document.contains(ruleText, kind)) throw PolicyEditRefused();
    writePolicyFile(path, document.text());
    return true;
}

bool PolicyStore::remove(std::string_view ruleText, PolicyRuleKind kind,
                         const std::optional<std::string>& projectRoot) const {
    const auto path = filePath(projectRoot);
    if (!somethingExists(path)) return false;
    PolicyDocument document(readText(path));
    if (!document.remove(ruleText, kind)) return false;
    if (!stillReadable(document.text())) throw PolicyEditRefused();
    writePolicyFile(path, document.text());
    return true;
}

bool PolicyStore::writeTemplateIfMissing(const std::optional<std::string>& projectRoot) const {
    const auto path = filePath(projectRoot);
    if (somethingExists(path)) return false;
    ensureFile(path, projectRoot ? projectTemplate : globalTemplate);
    return true;
}

}  // namespace corvane
