#include "Policy/PolicyStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Locations.hpp"
#include "Policy/Credentials.hpp"
#include "Policy/PolicyDocument.hpp"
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
    // The file's policy, parsed again only when its identity changed since the last parse.
    // Shared, never changed once made: a caller reads it without copying.
    std::shared_ptr<const Policy> read(const std::string& path, std::vector<std::string>& problems) {
        // Identified before reading: an edit that lands during the read changes the identity
        // again, so the next call reads the file once more.
        auto identity = identityOf(path);
        if (!identity) {
            // Nothing there: the empty policy, without a word (a missing file is no problem).
            std::lock_guard lock(mutex_);
            entries_.erase(path);
            return empty();
        }
        const bool keep = identity->inode != 0;
        if (keep) {
            std::lock_guard lock(mutex_);
            auto found = entries_.find(path);
            if (found != entries_.end() && found->second.identity == *identity) {
                problems.insert(problems.end(), found->second.problems.begin(), found->second.problems.end());
                return found->second.policy;
            }
        }
        std::vector<std::string> ownProblems;
        auto policy = std::make_shared<const Policy>(readPolicy(path, ownProblems));
        problems.insert(problems.end(), ownProblems.begin(), ownProblems.end());
        std::lock_guard lock(mutex_);
        if (keep) {
            if (entries_.size() >= kMostFiles && !entries_.contains(path)) entries_.clear();
            entries_.insert_or_assign(path, Entry{*identity, policy, std::move(ownProblems)});
        } else {
            entries_.erase(path);
        }
        return policy;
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

private:
    struct Entry {
        FileIdentity identity;
        std::shared_ptr<const Policy> policy;
        std::vector<std::string> problems;
    };

    static std::shared_ptr<const Policy> empty() {
        static const auto none = std::make_shared<const Policy>();
        return none;
    }

    // Every session's working folder may name a project: past this many the memory starts over.
    static constexpr size_t kMostFiles = 512;

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, std::optional<std::string>> projectFiles_;
};

PolicyStore::PolicyStore(std::filesystem::path globalFilePath)
    : globalFilePath_(std::move(globalFilePath)), parsed_(std::make_shared<ParsedFiles>()) {}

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
    result.project = parsed_->read(*projectFile, result.problems);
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
