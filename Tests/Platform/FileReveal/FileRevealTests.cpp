/*
 * Runs FileReveal::reveal on a private bus, once with a fake file manager registered there and
 * once with none. revealAndWait passes in a folder opener that records its calls in `opened` and
 * turns the outcome callback into a return value. Each test then checks both the outcome and which
 * of the two routes was used.
 */
#include <gtest/gtest.h>

#include <QUrl>
#include <optional>

#include "Platform/FileReveal/FileReveal.hpp"
#include "Support/Fakes/FakeFileManager.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using corvane::test::waitUntil;

namespace {

class FileRevealTest : public corvane::test::IsolatedTest {
protected:
    void SetUp() override {
        corvane::test::ensureApplication();
        if (!bus.start()) FAIL() << bus.why();
    }

    // Reveals `path`, recording the folders opened instead, and waits for the outcome.
    std::optional<FileReveal::Outcome> revealAndWait(const std::filesystem::path& path, bool openerWorks = true) {
        std::optional<FileReveal::Outcome> outcome;
        FileReveal::reveal(
            bus.address(), path,
            [this, openerWorks](const std::filesystem::path& folder) {
                opened.push_back(folder);
                return openerWorks;
            },
            [&](FileReveal::Outcome result) { outcome = result; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome;
    }

    // GoogleTest builds a new fixture for each test, so a file manager registered in one is not on
    // the bus of the next.
    corvane::test::PrivateBus bus;
    std::vector<std::filesystem::path> opened;
};

}  // namespace

TEST_F(FileRevealTest, FileManagerShowsTheItem) {
    corvane::test::FakeFileManager manager(QString::fromStdString(bus.address()));
    ASSERT_TRUE(manager.isRegistered());
    auto item = home.root() / "tray" / "invoice 2.pdf";
    EXPECT_EQ(revealAndWait(item), FileReveal::Outcome::shown);
    ASSERT_EQ(manager.shown.size(), 1u);
    ASSERT_EQ(manager.shown[0].size(), 1);
    // The manager is handed a URL. The name has a space, so the path is compared after decoding
    // and not as URL text.
    EXPECT_EQ(QUrl(manager.shown[0][0]).toLocalFile().toStdString(), item.string());
    EXPECT_TRUE(opened.empty());
}

TEST_F(FileRevealTest, WithoutFileManagerTheContainingFolderOpens) {
    auto item = home.root() / "tray" / "notes.txt";
    EXPECT_EQ(revealAndWait(item), FileReveal::Outcome::openedFolder);
    EXPECT_EQ(opened, std::vector<std::filesystem::path>{home.root() / "tray"});

    // Cleared so that the count below is of the second reveal alone, whose opener is tried once
    // and reports failure.
    opened.clear();
    EXPECT_EQ(revealAndWait(item, false), FileReveal::Outcome::failed);
    EXPECT_EQ(opened.size(), 1u);
}
