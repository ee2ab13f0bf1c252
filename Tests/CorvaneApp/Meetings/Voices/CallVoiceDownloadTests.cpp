#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>
#include <filesystem>
#include <map>

#include "CorvaneApp/Meetings/Voices/CallVoiceDownload.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using Download = CallVoiceDownload;

// The server as the scripted transfer plays it: the bytes of each address, or the status it
// answers; every request is noted.
struct Server {
    std::map<std::string, std::string> bodies;
    std::map<std::string, int> statuses;
    std::vector<std::string> asked;
    std::vector<bool> metered;
    std::filesystem::path scratch;
    // Numbers the piece files, so that two pieces never share a name in the scratch folder.
    int made = 0;
    bool progressAfterwards = false;
    // The progress callback of the latest request, kept so that a test can call it after the pass
    // has ended.
    std::function<void(int64_t)> lastProgress;

    Download::Fetch fetch() {
        return [this](const QUrl& address, bool allowsMetered, std::function<void(int64_t)> onBytes,
                      std::function<void(Download::Fetched)> done) {
            std::string key = address.toString().toStdString();
            asked.push_back(key);
            metered.push_back(allowsMetered);
            lastProgress = onBytes;
            // The answer comes from the event loop and not from inside the call. This lets a test
            // look at the running pass right after starting it, and it means nothing arrives until
            // the test waits.
            QTimer::singleShot(0, [this, key, onBytes, done] {
                // A status wins over a body for the same address. A test can therefore break one
                // piece and later mend it by clearing the statuses, with the body still in place.
                if (auto status = statuses.find(key); status != statuses.end()) {
                    done(Download::Failure{Download::Failure::Status{status->second}});
                    return;
                }
                auto body = bodies.find(key);
                // An address nobody scripted answers 404, so a wrongly built address fails the
                // pass instead of passing unnoticed.
                if (body == bodies.end()) {
                    done(Download::Failure{Download::Failure::Status{404}});
                    return;
                }
                // Progress is the running total of this request, not an increment: a 10-byte piece
                // reports 1 and then 10.
                onBytes(1);
                onBytes(static_cast<int64_t>(body->second.size()));
                auto file = scratch / ("piece-" + std::to_string(made++));
                test::writeFile(file, body->second);
                done(file);
            });
        };
    }
};

// Timed starts as the test moves them: each noted with its seconds, fired by hand.
struct Waits {
    struct Pending {
        double seconds;
        std::function<void()> fire;
        // Watches the token handed to the download. Cancelling is nothing more than dropping that
        // token, after which this pointer has expired.
        std::weak_ptr<void> alive;
    };
    std::vector<Pending> made;

    Download::Wait wait() {
        // The returned token is the one strong reference once this call ends; the entry in `made`
        // holds it weakly. Entries are never removed, so expiry is what tells a cancelled start
        // from a waiting one.
        return [this](double seconds, std::function<void()> fire) -> std::shared_ptr<void> {
            auto token = std::make_shared<int>(0);
            made.push_back({seconds, std::move(fire), token});
            return token;
        };
    }
    // The timed starts not cancelled, newest last.
    std::vector<double> live() const {
        std::vector<double> list;
        for (const auto& pending : made)
            if (!pending.alive.expired()) list.push_back(pending.seconds);
        return list;
    }
    // Fires the newest start still held. Firing does not expire the entry by itself: it counts as
    // live until the download lets go of its token.
    void fireLast() {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (!it->alive.expired()) {
                // Copied before the call because firing may plan another start, which grows `made`
                // and can move its elements while the function runs. For the same reason the loop
                // is left at once and the iterator not touched again.
                auto fire = it->fire;
                fire();
                return;
            }
        ADD_FAILURE() << "no timed start waits";
    }
};

// The closing slash matters: the tests build each expected address by appending a file's path
// straight to this text.
const QUrl kSource(QStringLiteral("https://voices.test/downloads/voices/c128-split-w8a8/"));

// `contents` and `files` run in the same order, so index 0 is the weights, 1 the model text and 2
// the embedding in both. The tests pick files by these indexes.
class CallVoiceDownloadTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        // Named but not created: a test that wants an installed model writes it first, and a
        // failed first pass is expected to leave this folder absent.
        folder = home.root() / "support" / "Models" / "voices";
        server.scratch = home.root() / "scratch";
        std::filesystem::create_directories(server.scratch);
        contents = {{"m.mlmodelc/weights/weight.bin", std::string(25, 'w')},
                    {"m.mlmodelc/model.mil", "model text"},
                    {"e.bin", "embedding"}};
        for (const auto& [path, body] : contents) {
            // One file, overwritten for each body, because sha256 reads from a path. The last one
            // stays in the scratch folder, which is why a later check there allows the name
            // "digest".
            auto scratch = server.scratch / "digest";
            test::writeFile(scratch, body);
            files.push_back({path, static_cast<int64_t>(body.size()), *CallVoiceModel::sha256(scratch)});
        }
        // Weights in three pieces of 10, 10 and 5 bytes; the others whole.
        const std::string base = kSource.toString().toStdString();
        const std::string& weights = contents[0].second;
        server.bodies[base + files[0].path + ".part1"] = weights.substr(0, 10);
        server.bodies[base + files[0].path + ".part2"] = weights.substr(10, 10);
        server.bodies[base + files[0].path + ".part3"] = weights.substr(20);
        // The model text is exactly 10 bytes and the embedding 9, so neither exceeds the piece
        // size and both keep their plain names. A full pass thus makes 3 + 1 + 1 = 5 requests.
        server.bodies[base + files[1].path] = contents[1].second;
        server.bodies[base + files[2].path] = contents[2].second;
    }

    // The hooks read the fixture's fields when called, not when made, so a test can change
    // `wanted`, `busy` or `seconds` under a living download. The piece size of 10 is what cuts the
    // 25-byte weights in three.
    std::unique_ptr<Download> make() {
        Download::Hooks hooks;
        hooks.fetch = server.fetch();
        hooks.wait = waits.wait();
        hooks.isWanted = [this] { return wanted; };
        hooks.log = [this](const std::string& line) { log.push_back(line); };
        hooks.verified = [this] { ++verified; };
        hooks.seconds = [this] { return seconds; };
        auto download = std::make_unique<Download>(folder, files, kSource, 10, hooks);
        download->setIsBusy([this] { return busy; });
        return download;
    }

    // Runs the event loop until no pass is going. True says that the pass ended, not that it
    // succeeded, so callers check the state afterwards; it is also true when nothing was started.
    bool settled(Download& download) {
        return test::waitUntil([&] { return !download.isRunning(); });
    }

    // Puts the files where a finished pass would leave them. Call it before make() when the
    // download should find the model complete from the outset.
    void installAll() {
        for (const auto& [path, body] : contents) test::writeFile(folder / path, body);
    }

    std::filesystem::path folder;
    std::vector<std::pair<std::string, std::string>> contents;
    std::vector<CallVoiceModel::File> files;
    Server server;
    Waits waits;
    std::vector<std::string> log;
    bool wanted = true;
    bool busy = false;
    int verified = 0;
    double seconds = 100;
};

TEST_F(CallVoiceDownloadTest, AFileIsFetchedWholeOrInPiecesOfThePieceSize) {
    // With pieces of 10, a size of 10 still goes whole and 11 is the first to be cut. 30 gives
    // three pieces with no empty fourth, and an empty file still has one address to ask.
    struct Case {
        int64_t size;
        std::vector<std::string> addresses;
    } cases[] = {
        {10, {"x/f.bin"}},
        {11, {"x/f.bin.part1", "x/f.bin.part2"}},
        {30, {"x/f.bin.part1", "x/f.bin.part2", "x/f.bin.part3"}},
        {0, {"x/f.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto pieces = Download::pieces({"x/f.bin", c.size, ""}, kSource, 10);
        std::vector<std::string> got;
        for (const auto& url : pieces) got.push_back(url.toString().mid(kSource.toString().size()).toStdString());
        EXPECT_EQ(got, c.addresses);
    }
    // 20 MiB is 20971520 bytes, so this size is one byte more and must give exactly two pieces at
    // the real piece size.
    auto full = Download::pieces({"a.bin", 20971521, ""}, kSource, Download::kPieceSize);
    ASSERT_EQ(full.size(), 2U);
    EXPECT_EQ(full[1].toString(), kSource.toString() + QStringLiteral("a.bin.part2"));
}

TEST_F(CallVoiceDownloadTest, OnlyAnHttpsServerGivesASource) {
    // The server's port is kept, while its own path and query give way to the fixed voices path.
    // Without a scheme, "models.example.org" parses as a relative address and is refused like
    // plain http.
    struct Case {
        std::string server;
        std::optional<std::string> source;
    } cases[] = {
        {"https://models.example.org", "https://models.example.org/downloads/voices/c128-split-w8a8/"},
        {"https://models.example.org:8443/other?x=1",
         "https://models.example.org:8443/downloads/voices/c128-split-w8a8/"},
        {"http://models.example.org", std::nullopt},
        {"file:///tmp/models", std::nullopt},
        {"", std::nullopt},
        {"models.example.org", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        auto source = Download::source(c.server);
        EXPECT_EQ(source ? std::optional(source->toString().toStdString()) : std::nullopt, c.source);
    }
}

TEST_F(CallVoiceDownloadTest, FailuresAreDescribedForTheLog) {
    using F = Download::Failure;
    // NotTheModel carries the path within the model, but the text names just its last part.
    struct Case {
        F failure;
        std::string text;
    } cases[] = {
        {F{F::Status{404}}, "the server said 404"},
        {F{F::NotTheModel{"m.mlmodelc/weights/weight.bin"}}, "weight.bin did not match"},
        {F{F::CannotWrite{}}, "couldn't write it"},
        {F{F::Empty{}}, "nothing came"},
        {F{F::Metered{}}, "waiting for a network that isn't metered"},
        {F{F::Network{4}}, "network 4"},
        {F{F::Other{"filesystem_error"}}, "filesystem_error"},
    };
    for (const auto& c : cases) EXPECT_EQ(Download::describe(c.failure), c.text);
}

TEST_F(CallVoiceDownloadTest, ACompleteModelStartsNothingAndIsReady) {
    installAll();
    auto download = make();
    EXPECT_TRUE(download->state().isReady());
    download->startSoon();
    download->startIfWanted(false);
    EXPECT_TRUE(waits.live().empty());
    EXPECT_TRUE(server.asked.empty());
    EXPECT_TRUE(download->state().isReady());
}

TEST_F(CallVoiceDownloadTest, APassFetchesChecksAndInstallsEveryFile) {
    auto download = make();
    EXPECT_TRUE(download->state().isIdle());
    download->startSoon();
    ASSERT_EQ(waits.live(), std::vector<double>{30});
    download->startSoon();
    EXPECT_EQ(waits.live().size(), 1U) << "one timed start at a time";
    seconds = 100;
    std::vector<double> fractions;
    // fraction() is empty in states that have none, so the list holds the progress steps alone, in
    // the order they were signalled.
    QObject::connect(download.get(), &Download::stateChanged, [&] {
        if (auto fraction = download->state().fraction()) fractions.push_back(*fraction);
    });
    waits.fireLast();
    EXPECT_TRUE(download->state().isDownloading());
    // The pass began with the clock at 100. Moving it before the event loop delivers any answer
    // makes the finished pass last 142 - 100 = 42 seconds, the number the log must show.
    seconds = 142;
    ASSERT_TRUE(settled(*download));

    EXPECT_TRUE(download->state().isReady());
    EXPECT_EQ(verified, 1);
    for (const auto& [path, body] : contents) EXPECT_EQ(test::readFile(folder / path), body);
    EXPECT_FALSE(std::filesystem::exists(Download::staging(folder)));
    EXPECT_EQ(server.asked.size(), 5U);
    EXPECT_EQ(server.metered, std::vector<bool>(5, false)) << "an unasked pass stays off metered networks";
    ASSERT_EQ(log.size(), 2U);
    // The three files come to 25 + 10 + 9 = 44 bytes, which shows as 0 MB.
    EXPECT_EQ(log[0], "voices: downloading the model, 0 MB");
    EXPECT_EQ(log[1], "voices: model downloaded and checked in 42 s");
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    for (const auto& entry : std::filesystem::directory_iterator(server.scratch))
        EXPECT_EQ(entry.path().filename(), "digest") << "every piece is deleted once appended";
}

TEST_F(CallVoiceDownloadTest, AServerErrorFailsThePassAndTriesAgainInAnHour) {
    // Failing a middle piece shows that one bad piece is enough to fail the whole pass.
    server.statuses[kSource.toString().toStdString() + files[0].path + ".part2"] = 404;
    auto download = make();
    download->startIfWanted(false);
    ASSERT_TRUE(settled(*download));
    EXPECT_TRUE(download->state().isFailed());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "voices: download failed (the server said 404), trying again in an hour");
    EXPECT_EQ(waits.live(), std::vector<double>{3600});

    // A late progress report of the failed pass leaves the failure in place.
    server.lastProgress(5);
    // Gives the event loop time to deliver anything the late report may have queued; checking at
    // once could miss a change of state.
    test::keepRunningFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(download->state().isFailed());

    // The body of part2 was there all along behind its status, so the planned retry now finds all
    // pieces.
    server.statuses.clear();
    waits.fireLast();
    ASSERT_TRUE(settled(*download));
    EXPECT_TRUE(download->state().isReady());
}

TEST_F(CallVoiceDownloadTest, WrongBytesAreDeletedAndNamed) {
    // Two letters are swapped but the length stays 10, so a check of the size would accept it and
    // the digest alone can tell.
    server.bodies[kSource.toString().toStdString() + files[1].path] = "model txet";
    auto download = make();
    download->startIfWanted(false);
    ASSERT_TRUE(settled(*download));
    EXPECT_TRUE(download->state().isFailed());
    EXPECT_EQ(log.back(), "voices: download failed (model.mil did not match), trying again in an hour");
    auto staging = Download::staging(folder);
    EXPECT_FALSE(std::filesystem::exists(staging / files[1].path));
    EXPECT_EQ(test::readFile(staging / files[0].path), contents[0].second) << "the checked file stays staged";
    EXPECT_FALSE(std::filesystem::exists(folder));

    // The next pass keeps the checked weights and fetches only what is missing.
    server.bodies[kSource.toString().toStdString() + files[1].path] = contents[1].second;
    server.asked.clear();
    download->startIfWanted(false);
    ASSERT_TRUE(settled(*download));
    EXPECT_TRUE(download->state().isReady());
    // The two requests are the model text and the embedding. The weights' three pieces are not
    // asked for again, and the embedding is still due because the first pass stopped at the file
    // that did not match.
    EXPECT_EQ(server.asked.size(), 2U);
}

TEST_F(CallVoiceDownloadTest, AStagedFileOfTheRightSizeButOtherBytesIsFetchedAgain) {
    auto staging = Download::staging(folder);
    // As long as the real embedding, 9 bytes, so it is the digest that must reject it. The weights
    // beside it are right and are kept, and the leftover .partial file must not reach the
    // installed folder.
    test::writeFile(staging / files[2].path, "EMBEDDING");
    test::writeFile(staging / files[0].path, contents[0].second);
    test::writeFile(staging / (files[0].path + ".partial"), "half");
    auto download = make();
    download->startIfWanted(false);
    ASSERT_TRUE(settled(*download));
    EXPECT_TRUE(download->state().isReady());
    const std::string base = kSource.toString().toStdString();
    EXPECT_EQ(server.asked, (std::vector<std::string>{base + files[1].path, base + files[2].path}));
    EXPECT_EQ(test::readFile(folder / files[2].path), contents[2].second);
    EXPECT_FALSE(std::filesystem::exists(folder / (files[0].path + ".partial")));
}

// False means that nobody asked: such a start gives way while the program is busy and plans
// another try 30 seconds on. True stands for a person's request, which ignores being busy, cancels
// the planned try and allows metered networks.
TEST_F(CallVoiceDownloadTest, BusyUnaskedStartsWaitButAskedOnesGoAtOnce) {
    busy = true;
    auto download = make();
    download->startIfWanted(false);
    EXPECT_TRUE(download->state().isIdle());
    EXPECT_EQ(waits.live(), std::vector<double>{30});
    EXPECT_TRUE(server.asked.empty());

    waits.fireLast();
    EXPECT_EQ(waits.live(), std::vector<double>{30}) << "each attempt while busy plans the next";

    download->startIfWanted(true);
    EXPECT_TRUE(waits.live().empty()) << "the pending start is cancelled";
    EXPECT_TRUE(download->isRunning());
    download->startIfWanted(true);
    ASSERT_TRUE(settled(*download));
    EXPECT_TRUE(download->state().isReady());
    EXPECT_EQ(server.asked.size(), 5U) << "a start while a pass runs does nothing";
    EXPECT_EQ(server.metered, std::vector<bool>(5, true)) << "an asked pass may use a metered network";
}

TEST_F(CallVoiceDownloadTest, AnUnwantedModelIsNeitherFetchedNorPlanned) {
    wanted = false;
    auto download = make();
    download->startSoon();
    // startSoon plans its start even for an unwanted model, since fireLast would fail the test if
    // none waited. The wish is looked at when the start fires, and then no further one is planned.
    waits.fireLast();
    EXPECT_TRUE(waits.live().empty());
    EXPECT_TRUE(server.asked.empty());
    EXPECT_TRUE(download->state().isIdle());
}

// The old file must be gone afterwards, so the staged tree takes the folder's place and is not
// merged into it. The staged folder itself is moved away, which is why the test can fill it anew
// for the second install.
TEST_F(CallVoiceDownloadTest, InstallingReplacesAnOlderTreeInOneStep) {
    auto staged = home.root() / "staged";
    test::writeFile(staged / "new.bin", "new");
    test::writeFile(folder / "old.bin", "old");
    Download::install(staged, folder);
    EXPECT_EQ(test::readFile(folder / "new.bin"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder / "old.bin"));
    EXPECT_FALSE(std::filesystem::exists(staged));

    // Not even the parent folder exists here, so install has to create it.
    auto fresh = home.root() / "fresh" / "voices";
    test::writeFile(staged / "a.bin", "a");
    Download::install(staged, fresh);
    EXPECT_EQ(test::readFile(fresh / "a.bin"), "a");
    EXPECT_THROW(Download::install(home.root() / "missing", folder), std::filesystem::filesystem_error);
    EXPECT_EQ(test::readFile(folder / "new.bin"), "new") << "a failed install leaves the model as it was";
}

}  // namespace
}  // namespace corvane
