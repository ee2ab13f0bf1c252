#pragma once

// moc cannot parse some C++20 library headers; it needs none of these.
#ifndef Q_MOC_RUN
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "Git/GitStatus.hpp"
#endif

#include <QObject>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class DefaultsStore;

// The git state of the repositories the coding agents work in. Fed the agents' working
// directories on every recompute of the island; after a 0.4 s lull it asks git, one directory at a
// time on a worker thread, for each one's top folder (once per process) and each repository's
// status (once per pass), and publishes the list. Main thread only.
class RepositoryWidgetModel final : public QObject {
    Q_OBJECT
public:
    struct Repository {
        std::filesystem::path root;
        GitStatus status;
        bool operator==(const Repository&) const = default;
    };

    // How the model asks git. Both are called on a worker thread; the real ones run /usr/bin/git.
    struct GitQueries {
        std::function<std::optional<std::filesystem::path>(const std::string& directory)> topLevel;
        std::function<std::optional<GitStatus>(const std::filesystem::path& root)> status;
    };
    static GitQueries realGit();

    static constexpr std::string_view kEnabledKey = "widget.repository.enabled";
    static constexpr bool kEnabledByDefault = true;
    static constexpr int kSettleMilliseconds = 400;

    // The switch from `defaults`, an empty list. The lull is timed on `clock` (which must outlive the
    // model), or on the event loop when none is given.
    explicit RepositoryWidgetModel(DefaultsStore& defaults, GitQueries git = realGit(), IslandClock* clock = nullptr,
                                   QObject* parent = nullptr);
    // A model that shows `repositories` and runs no git until update() is called.
    static std::unique_ptr<RepositoryWidgetModel> previewing(std::vector<Repository> repositories,
                                                             DefaultsStore& defaults);
    ~RepositoryWidgetModel() override;

    const std::vector<Repository>& repositories() const { return repositories_; }
    bool isEnabled() const { return enabled_; }
    // Stores a change at once. Switching off empties the list (without onChange) and drops any
    // refresh that is waiting or under way, so git stops being asked about agent folders.
    void setEnabled(bool enabled);

    // The working directories of the current sessions, duplicates and all.
    void update(const std::vector<std::string>& workingDirectories);
    // The entry whose root is the directory or the deepest one above it, by path text.
    std::optional<Repository> repository(const std::optional<std::string>& directory) const;

    // True while a refresh waits or runs.
    bool isRefreshing() const;

    // Called after an update or a reload changed the list.
    std::function<void()> onChange;

signals:
    void repositoriesChanged();
    void enabledChanged();

private:
    struct Pass;
    void startPass(std::vector<std::string> directories);
    void step(const std::shared_ptr<Pass>& pass);
    void askStatus(const std::shared_ptr<Pass>& pass, const std::filesystem::path& root);
    void finishPass(const std::shared_ptr<Pass>& pass);
    void cancelAll();
    void publish(std::vector<Repository> repositories, bool tell);

    DefaultsStore& defaults_;
    GitQueries git_;
    std::vector<Repository> repositories_;
    bool enabled_;
    std::unique_ptr<IslandClock> ownClock_;
    IslandClock* clock_;
    // The lull after the last update, while it runs.
    std::unique_ptr<IslandClock::Task> settle_;
    std::vector<std::string> waiting_;
    std::vector<std::shared_ptr<Pass>> passes_;
    std::map<std::string, std::optional<std::filesystem::path>> rootsByDirectory_;
};

// The git state of the repository that `cwd` lies in, as the session cards ask for it (their
// RepositoryLookup), read from `repositories` for as long as the model lives; none after.
std::function<std::optional<GitStatus>(const std::string& cwd)> repositoryLookup(
    const RepositoryWidgetModel& repositories);

}  // namespace corvane
