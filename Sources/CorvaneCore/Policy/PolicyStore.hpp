#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Policy/Policy.hpp"
#include "Policy/PolicyRule.hpp"

namespace corvane {

// A rule edit for a project whose root is not a valid project scope (not absolute, not an existing
// folder, or a folder whose policy file is the person's own). Nothing is written: a rule meant
// for one project must never land in the file that applies everywhere.
struct InvalidProjectRoot : std::runtime_error {
    explicit InvalidProjectRoot(std::string root);
    std::string root;
};

// An edit whose result would not read back as a policy holding the change (the file would stop
// parsing, and every rule in it would stop applying). Nothing is written; what() is a plain
// sentence for the person.
struct PolicyEditRefused : std::runtime_error {
    PolicyEditRefused();
};

// A rule that would keep what looks like a password, token or key (see Credentials). Nothing is
// written: a policy file may be committed with the project. what() is a plain sentence.
struct CredentialInRule : std::runtime_error {
    CredentialInRule();
};

// Knows where the policy files lie, reads and combines them, and edits them one rule at a time.
// Every call sees the files as they are now. The folders on the way to each file read are watched
// (PolicyFileWatch), so a call looks at no file while no change has touched one; after a change,
// or for a file that can't be watched (a link, the system's watch limit reached), the file is
// identified (device, inode, size, modification and change times to the nanosecond) and read and
// parsed again only when that identity differs from the one it had when last parsed, or when it
// appeared or vanished. The parsed files are shared by the copies of a store and guarded by a
// lock, so a store may be used from several threads at once.
class PolicyStore final {
public:
    struct LoadResult {
        Policy policy;
        std::vector<std::string> problems;  // one line per unusable file: "<path>, <reason>"
        bool operator==(const LoadResult&) const = default;
    };

    explicit PolicyStore(std::filesystem::path globalFilePath);
    // At most that many folders and files watched at once; past them, files are identified on
    // every call.
    PolicyStore(std::filesystem::path globalFilePath, size_t mostWatches);

    const std::filesystem::path& globalFilePath() const { return globalFilePath_; }

    // policy.yaml in the folder named by CORVANE_POLICY_HOME when that variable is present,
    // else ~/.corvane/policy.yaml.
    static std::filesystem::path defaultGlobalFilePath();
    // <root>/.corvane/policy.yaml
    static std::filesystem::path projectFilePath(const std::string& projectRoot);

    // The person's policy, combined with the project's when a root is given. Never fails.
    LoadResult load(const std::optional<std::string>& projectRoot = std::nullopt) const;
    // The same without copying: the parsed files as kept between calls, the project's (null
    // without a root, or when it is the person's own file) combined with the person's as
    // Policy::merging does. Never fails.
    struct SharedLoad {
        std::shared_ptr<const Policy> global;
        std::shared_ptr<const Policy> project;
        std::vector<std::string> problems;
    };
    SharedLoad loadShared(const std::optional<std::string>& projectRoot) const;
    // One file alone (a project's own file, for the settings). Never fails.
    LoadResult loadFile(const std::filesystem::path& filePath) const;

    // Adds a rule to a list, creating the file from its starter text when missing. False when the
    // rule does not parse or the list already holds it. Throws FileError on file system errors,
    // InvalidProjectRoot (before touching anything) for a root that is not a valid project scope
    // PolicyEditRefused when the edited file would not parse or hold the rule, and CredentialInRule
    // (before touching anything) for a rule that holds what looks like a credential.
    bool add(std::string_view ruleText, PolicyRuleKind kind, const std::optional<std::string>& projectRoot) const;
    bool appendAllowRule(std::string_view ruleText, const std::optional<std::string>& projectRoot) const {
        return add(ruleText, PolicyRuleKind::allow, projectRoot);
    }
    // Removes the first item of the list with the rule's canonical text. False when nothing was
    // removed; a missing file stays missing. Throws FileError, and PolicyEditRefused when the
    // edited file would not parse.
    bool remove(std::string_view ruleText, PolicyRuleKind kind, const std::optional<std::string>& projectRoot) const;

    // Writes the starter file when nothing exists at the path. True when it wrote it. Throws FileError.
    bool writeTemplateIfMissing(const std::optional<std::string>& projectRoot = std::nullopt) const;
    bool writeGlobalTemplateIfMissing() const { return writeTemplateIfMissing(std::nullopt); }

    // How many times the files were looked at on disk, by every copy of this store.
    size_t fileChecks() const;

    static const std::string globalTemplate;
    static const std::string projectTemplate;

    // The parsed files kept between calls (defined in PolicyStore.cpp).
    class ParsedFiles;

private:
    std::filesystem::path filePath(const std::optional<std::string>& projectRoot) const;
    Policy read(const std::filesystem::path& path, std::vector<std::string>& problems) const;
    std::shared_ptr<const Policy> readShared(const std::filesystem::path& path,
                                             std::vector<std::string>& problems) const;
    std::filesystem::path globalFilePath_;
    std::shared_ptr<ParsedFiles> parsed_;
};

}  // namespace corvane
