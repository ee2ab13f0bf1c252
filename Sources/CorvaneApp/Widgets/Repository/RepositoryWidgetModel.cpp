/*
 * Turns the agents' working directories into a list of repositories with their git status.
 * update() tidies the directories and starts the lull; when it ends, startPass creates a Pass and
 * step walks it. Each question to git runs through BlockingWork, and its answer calls step again,
 * until finishPass publishes a list that differs from the shown one. The passes share the cache of
 * top folders, while results and progress belong to each pass.
 */
#include "CorvaneApp/Widgets/Repository/RepositoryWidgetModel.hpp"

#include <QPointer>
#include <algorithm>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "Git/GitRunner.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

// One reload: the sorted directories, walked one at a time.
struct RepositoryWidgetModel::Pass {
    std::vector<std::string> directories;
    // Index of the directory to look at next.
    size_t next = 0;
    std::vector<Repository> result;
    // Roots whose status was already asked for, so that two directories in one repository give one
    // entry.
    std::vector<std::filesystem::path> seen;
    // The answer callbacks hold the pass by shared pointer and can run after it was dropped; this
    // flag tells them to stop.
    bool cancelled = false;
};

RepositoryWidgetModel::GitQueries RepositoryWidgetModel::realGit() {
    return GitQueries{
        [](const std::string& directory) { return git::topLevel(directory); },
        [](const std::filesystem::path& root) { return git::status(root); },
    };
}

RepositoryWidgetModel::RepositoryWidgetModel(DefaultsStore& defaults, GitQueries git, IslandClock* clock,
                                             QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      git_(std::move(git)),
      enabled_(Defaults::boolValue(defaults_, kEnabledKey, kEnabledByDefault)),
      ownClock_(clock ? nullptr : IslandClock::eventLoop(this)),
      clock_(clock ? clock : ownClock_.get()) {}

std::unique_ptr<RepositoryWidgetModel> RepositoryWidgetModel::previewing(std::vector<Repository> repositories,
                                                                         DefaultsStore& defaults) {
    auto model = std::make_unique<RepositoryWidgetModel>(defaults);
    // Set directly, so neither the signal nor onChange fires.
    model->repositories_ = std::move(repositories);
    return model;
}

RepositoryWidgetModel::~RepositoryWidgetModel() { cancelAll(); }

void RepositoryWidgetModel::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    defaults_.set(kEnabledKey, enabled);
    emit enabledChanged();
    if (!enabled) {
        // Cancelling comes before the list is emptied, so a late answer cannot fill it again.
        cancelAll();
        publish({}, false);
    }
}

void RepositoryWidgetModel::update(const std::vector<std::string>& workingDirectories) {
    if (!enabled_) return;
    // Each update starts the lull afresh: calls at 0 and 300 ms lead to one pass, at 700 ms.
    settle_.reset();
    waiting_.clear();
    std::vector<std::string> directories = workingDirectories;
    // unique drops only neighbouring duplicates, so the sort must come first: b, a, b becomes a,
    // b. The fixed order also lets finishPass compare lists without seeing a mere reordering as a
    // change.
    std::sort(directories.begin(), directories.end());
    directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
    if (directories.empty()) {
        if (!repositories_.empty()) publish({}, true);
        return;
    }
    waiting_ = std::move(directories);
    settle_ = clock_->after(kSettleMilliseconds / 1000.0, [this] {
        settle_.reset();
        startPass(std::exchange(waiting_, {}));
    });
}

bool RepositoryWidgetModel::isRefreshing() const { return settle_ || !passes_.empty(); }

void RepositoryWidgetModel::startPass(std::vector<std::string> directories) {
    auto pass = std::make_shared<Pass>();
    pass->directories = std::move(directories);
    // Listed here, the pass can be reached by cancelAll and counts for isRefreshing.
    passes_.push_back(pass);
    step(pass);
}

void RepositoryWidgetModel::step(const std::shared_ptr<Pass>& pass) {
    // Goes on without a break over directories the cache can settle, and returns as soon as git
    // has to be asked; the answer resumes it.
    while (pass->next < pass->directories.size()) {
        const std::string& directory = pass->directories[pass->next++];
        auto cached = rootsByDirectory_.find(directory);
        if (cached == rootsByDirectory_.end()) {
            // Ask git; the pass goes on when the answer is back on the main thread.
            BlockingWork::run(
                this, [topLevel = git_.topLevel, directory] { return topLevel(directory); },
                [this, pass, directory](std::optional<std::filesystem::path> root) {
                    if (pass->cancelled) return;
                    if (root && root->empty()) root.reset();
                    // A directory outside any repository is stored too, as an empty optional, so
                    // it is not asked about again. If another pass stored an answer first, emplace
                    // keeps that one.
                    rootsByDirectory_.emplace(directory, root);
                    --pass->next;  // look at the same directory again, now from the cache
                    step(pass);
                });
            return;
        }
        const auto& root = cached->second;
        // With /r/a and /r/b both under /r, the first asks for the status and the second is
        // skipped here.
        if (!root || std::find(pass->seen.begin(), pass->seen.end(), *root) != pass->seen.end()) continue;
        pass->seen.push_back(*root);
        askStatus(pass, *root);
        return;
    }
    finishPass(pass);
}

void RepositoryWidgetModel::askStatus(const std::shared_ptr<Pass>& pass, const std::filesystem::path& root) {
    BlockingWork::run(
        this, [status = git_.status, root] { return status(root); },
        [this, pass, root](std::optional<GitStatus> status) {
            if (pass->cancelled) return;
            // A root whose status could not be read is left out of the result, and the walk goes
            // on.
            if (status) pass->result.push_back({root, std::move(*status)});
            step(pass);
        });
}

void RepositoryWidgetModel::finishPass(const std::shared_ptr<Pass>& pass) {
    // The pass is removed before publishing, so a listener that asks isRefreshing() no longer
    // counts it.
    passes_.erase(std::remove(passes_.begin(), passes_.end(), pass), passes_.end());
    if (pass->result != repositories_) publish(std::move(pass->result), true);
}

void RepositoryWidgetModel::cancelAll() {
    settle_.reset();
    waiting_.clear();
    for (auto& pass : passes_) pass->cancelled = true;
    passes_.clear();
}

void RepositoryWidgetModel::publish(std::vector<Repository> repositories, bool tell) {
    if (repositories == repositories_) return;
    // The new list is in place before anyone is told, so listeners can read it at once.
    repositories_ = std::move(repositories);
    emit repositoriesChanged();
    if (tell && onChange) onChange();
}

std::optional<RepositoryWidgetModel::Repository> RepositoryWidgetModel::repository(
    const std::optional<std::string>& directory) const {
    if (!directory || directory->empty()) return std::nullopt;
    const Repository* best = nullptr;
    size_t bestLength = 0;
    for (const auto& entry : repositories_) {
        std::string root = entry.root.string();
        // The added slash keeps /work/app from claiming /work/app2.
        bool holds = *directory == root || directory->starts_with(root + "/");
        // Longest root wins; on a tie the earlier entry. Lengths count characters, not bytes.
        size_t length = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so é adds 1,
        // not 2.
        for (unsigned char c : root) length += (c & 0xC0) != 0x80;
        // For /work/app/sub, the roots /work (5) and /work/app (9) both match, and the second
        // wins.
        if (holds && (!best || length > bestLength)) {
            best = &entry;
            bestLength = length;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

std::function<std::optional<GitStatus>(const std::string& cwd)> repositoryLookup(
    const RepositoryWidgetModel& repositories) {
    QPointer<const RepositoryWidgetModel> model(&repositories);
    return [model](const std::string& cwd) -> std::optional<GitStatus> {
        if (!model) return std::nullopt;
        if (auto found = model->repository(cwd)) return found->status;
        return std::nullopt;
    };
}

}  // namespace corvane

#include "moc_RepositoryWidgetModel.cpp"
