#include <gtest/gtest.h>

#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CorvaneApp/Widgets/Repository/RepositoryWidgetModel.hpp"
#include "Foundation/ChildProcess.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Repository = RepositoryWidgetModel::Repository;

// A git stand-in: fixed roots and statuses, every question logged, and a gate that can hold the
// status answers back.
class FakeGit {
public:
    std::map<std::string, fs::path> roots;
    std::map<fs::path, GitStatus> statuses;

    RepositoryWidgetModel::GitQueries queries() {
        return {
            [this](const std::string& directory) -> std::optional<fs::path> {
                std::lock_guard lock(mutex_);
                topLevelCalls.push_back(directory);
                auto found = roots.find(directory);
                if (found == roots.end()) return std::nullopt;
                return found->second;
            },
            [this](const fs::path& root) -> std::optional<GitStatus> {
                std::unique_lock lock(mutex_);
                statusCalls.push_back(root);
                held_.wait(lock, [this] { return !holding_; });
                auto found = statuses.find(root);
                if (found == statuses.end()) return std::nullopt;
                return found->second;
            },
        };
    }
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        held_.notify_all();
    }
    size_t calls() {
        std::lock_guard lock(mutex_);
        return topLevelCalls.size() + statusCalls.size();
    }
    std::vector<std::string> topLevels() {
        std::lock_guard lock(mutex_);
        return topLevelCalls;
    }
    std::vector<fs::path> statusRoots() {
        std::lock_guard lock(mutex_);
        return statusCalls;
    }

private:
    std::mutex mutex_;
    std::condition_variable held_;
    bool holding_ = false;
    std::vector<std::string> topLevelCalls;
    std::vector<fs::path> statusCalls;
};

GitStatus branch(const std::string& name, long long changed = 0) {
    return GitStatus(name, 0, 0, changed, 0, 0, std::nullopt, false);
}

class RepositoryModelTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        git.roots = {{"/w/a", "/w/a"},
                     {"/w/a/sub", "/w/a"},
                     {"/w/b", "/w/b"},
                     {"/w/b/deep/er", "/w/b"},
                     {"/w/hangs", "/w/hangs"}};
        git.statuses = {{"/w/a", branch("main")}, {"/w/b", branch("dev", 2)}};
    }
    ~RepositoryModelTest() override { git.release(); }

    std::unique_ptr<RepositoryWidgetModel> makeModel() {
        auto made = std::make_unique<RepositoryWidgetModel>(store, git.queries(), &clock);
        made->onChange = [this] { ++changes; };
        return made;
    }
    // Past the lull, then until the pass has asked git and published.
    bool settled(RepositoryWidgetModel& model) {
        clock.advance(kLull);
        return test::waitUntil([&] { return !model.isRefreshing(); }, 5s);
    }
    // A barrier for the model's git work: what git was asked has been answered, the answers have
    // been handled on the main thread, and what that handling asked next has been answered too. A
    // pass that started or went on would have asked git something by then.
    static bool gitSettled() {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int patience = static_cast<int>(test::patience(5s).count());
        return pool->waitForDone(patience) && test::handlePostedEvents() && pool->waitForDone(patience);
    }

    static constexpr double kLull = RepositoryWidgetModel::kSettleMilliseconds / 1000.0;
    // The lull's time, moved by hand.
    test::HandClock clock;
    DefaultsStore store{home.root() / "defaults.json"};
    FakeGit git;
    int changes = 0;
};

TEST_F(RepositoryModelTest, OneEntryPerRepositoryInTheOrderOfItsFirstDirectory) {
    auto model = makeModel();
    model->update({"/w/b/deep/er", "/w/a/sub", "/nowhere", "/w/b", "/w/a/sub", "/w/hangs"});
    ASSERT_TRUE(settled(*model));
    EXPECT_EQ(model->repositories(), (std::vector<Repository>{{"/w/a", branch("main")}, {"/w/b", branch("dev", 2)}}));
    EXPECT_EQ(changes, 1);
    // Each directory asked once; each repository once in the pass; one without a status is left out.
    EXPECT_EQ(git.topLevels(), (std::vector<std::string>{"/nowhere", "/w/a/sub", "/w/b", "/w/b/deep/er", "/w/hangs"}));
    EXPECT_EQ(git.statusRoots(), (std::vector<fs::path>{"/w/a", "/w/b", "/w/hangs"}));

    // Again, with a directory that has become a repository since: roots come from the cache.
    git.roots["/nowhere"] = "/nowhere";
    git.statuses["/nowhere"] = branch("x");
    model->update({"/w/a/sub", "/nowhere"});
    ASSERT_TRUE(settled(*model));
    EXPECT_EQ(git.topLevels().size(), 5u);
    EXPECT_EQ(model->repositories(), (std::vector<Repository>{{"/w/a", branch("main")}}));
    EXPECT_EQ(changes, 2);

    // An unchanged result tells nobody.
    model->update({"/w/a"});
    ASSERT_TRUE(settled(*model));
    EXPECT_EQ(changes, 2);

    model->update({});
    EXPECT_TRUE(model->repositories().empty());
    EXPECT_EQ(changes, 3);
    model->update({});
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(model->isRefreshing());
}

TEST_F(RepositoryModelTest, ABurstEndsInOneRefreshAfterTheLastUpdate) {
    auto model = makeModel();
    for (int i = 0; i < 5; ++i) {
        model->update({"/w/a"});
        clock.advance(0.15);
        ASSERT_TRUE(gitSettled());
        EXPECT_EQ(git.calls(), 0u);
    }
    // Nothing yet 0.38 s after the last update; the refresh comes once its lull is over.
    clock.advance(0.23);
    ASSERT_TRUE(gitSettled());
    EXPECT_EQ(git.calls(), 0u);
    clock.advance(0.03);
    ASSERT_TRUE(test::waitUntil([&] { return git.calls() > 0; }, 2s));
    ASSERT_TRUE(settled(*model));
    EXPECT_EQ(git.statusRoots().size(), 1u);
}

TEST_F(RepositoryModelTest, TheSwitch) {
    auto model = makeModel();
    EXPECT_TRUE(model->isEnabled());
    model->update({"/w/a"});
    ASSERT_TRUE(settled(*model));
    ASSERT_EQ(model->repositories().size(), 1u);

    // Switching off empties the list quietly and is stored at once.
    model->setEnabled(false);
    EXPECT_TRUE(model->repositories().empty());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.value(RepositoryWidgetModel::kEnabledKey), nlohmann::json(false));
    EXPECT_FALSE(RepositoryWidgetModel(store, git.queries()).isEnabled());

    // While off, updates do nothing.
    auto before = git.calls();
    model->update({"/w/b"});
    EXPECT_FALSE(model->isRefreshing());
    clock.advance(0.6);
    ASSERT_TRUE(gitSettled());
    EXPECT_EQ(git.calls(), before);
    EXPECT_TRUE(model->repositories().empty());

    // Switching on starts nothing by itself.
    model->setEnabled(true);
    EXPECT_FALSE(model->isRefreshing());
    EXPECT_EQ(store.value(RepositoryWidgetModel::kEnabledKey), nlohmann::json(true));
}

TEST_F(RepositoryModelTest, SwitchingOffDropsARefreshUnderWayOrWaiting) {
    auto model = makeModel();
    git.hold();
    model->update({"/w/a", "/w/b"});
    clock.advance(kLull);
    ASSERT_TRUE(test::waitUntil([&] { return git.statusRoots().size() == 1; }, 3s));
    model->setEnabled(false);
    EXPECT_FALSE(model->isRefreshing());
    git.release();
    // The held answer comes back and is dropped; the second repository is never asked about.
    ASSERT_TRUE(gitSettled());
    EXPECT_TRUE(model->repositories().empty());
    EXPECT_EQ(git.statusRoots().size(), 1u);
    EXPECT_EQ(changes, 0);

    // A refresh still in its wait is dropped too.
    model->setEnabled(true);
    model->update({"/w/b"});
    model->setEnabled(false);
    clock.advance(0.7);
    ASSERT_TRUE(gitSettled());
    EXPECT_EQ(git.statusRoots().size(), 1u);
    EXPECT_TRUE(model->repositories().empty());
}

TEST_F(RepositoryModelTest, ALaterUpdateDoesNotStopAReloadUnderWay) {
    auto model = makeModel();
    git.hold();
    model->update({"/w/a"});
    clock.advance(kLull);
    ASSERT_TRUE(test::waitUntil([&] { return git.statusRoots().size() == 1; }, 3s));
    model->update({"/w/a", "/w/b"});
    git.release();
    // The first pass ends within the second's lull, as it does in real time.
    ASSERT_TRUE(gitSettled());
    ASSERT_TRUE(settled(*model));
    EXPECT_EQ(model->repositories(), (std::vector<Repository>{{"/w/a", branch("main")}, {"/w/b", branch("dev", 2)}}));
    EXPECT_EQ(changes, 2);  // the first pass published its own list, then the second its own
}

TEST_F(RepositoryModelTest, RepositoryOfADirectory) {
    auto model = RepositoryWidgetModel::previewing(
        {{"/a", branch("one")}, {"/a/b", branch("two")}, {"/a/b", branch("three")}, {"/x/é", branch("four")}}, store);
    struct Case {
        std::optional<std::string> directory;
        std::optional<std::string> branch;
    };
    const Case cases[] = {
        {"/a/b/c", "two"},     {"/a/b", "two"},    {"/a/bc", "one"},   {"/a", "one"},
        {"/ab", std::nullopt}, {"/x/é/y", "four"}, {"", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory.value_or("(none)"));
        auto found = model->repository(c.directory);
        EXPECT_EQ(found ? found->status.branch : std::nullopt, c.branch);
    }
    EXPECT_FALSE(model->isRefreshing());
}

TEST_F(RepositoryModelTest, RealGitFromTwoFoldersOfOneRepository) {
    auto repo = home.root() / "project";
    fs::create_directories(repo / "src");
    home.setEnv("GIT_CONFIG_NOSYSTEM", "1");
    for (std::vector<std::string> args :
         {std::vector<std::string>{"git", "init", "-q", "-b", "trunk"},
          std::vector<std::string>{"git", "-c", "user.name=T", "-c", "user.email=t@example.invalid", "commit", "-q",
                                   "--allow-empty", "-m", "x"}}) {
        auto result = process::run(args, 20s, repo);
        ASSERT_TRUE(result && result->exitStatus == 0);
    }
    test::writeFile(repo / "src" / "new.txt", "x");
    RepositoryWidgetModel model(store, RepositoryWidgetModel::realGit(), &clock);
    model.update({(repo / "src").string(), repo.string(), home.root().string()});
    ASSERT_TRUE(settled(model));
    ASSERT_EQ(model.repositories().size(), 1u);
    EXPECT_EQ(model.repositories()[0].root, repo);
    EXPECT_EQ(model.repositories()[0].status.headLabel(), "trunk");
    EXPECT_EQ(model.repositories()[0].status.factsLine(), "1 new");
}

}  // namespace
}  // namespace corvane
