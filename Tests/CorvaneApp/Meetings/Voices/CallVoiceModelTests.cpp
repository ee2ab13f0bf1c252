#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

class CallVoiceModelTest : public test::IsolatedTest {};

TEST_F(CallVoiceModelTest, TheFolderLiesInTheApplicationDataFolder) {
    home.setEnv("XDG_DATA_HOME", (home.root() / "data").string());
    EXPECT_EQ(CallVoiceModel::folder(), home.root() / "data" / "Corvane" / "Models" / "voices");
}

TEST_F(CallVoiceModelTest, TheSixFilesComeInTableOrderWithTheirSizes) {
    auto files = CallVoiceModel::files(std::nullopt);
    ASSERT_EQ(files.size(), 6U);
    EXPECT_EQ(files[0].path, "Nemotron3Diarizer_c128_split_w8a8.mlmodelc/weights/weight.bin");
    EXPECT_EQ(files[0].size, 99249792);
    EXPECT_EQ(files[5].path, "pre_encode_proj_t.bin");
    EXPECT_EQ(files[5].size, 2097152);
    int64_t total = 0;
    for (const auto& file : files) {
        total += file.size;
        EXPECT_TRUE(file.sha256.empty());
    }
    EXPECT_EQ(total / 1000000, 102);
}

TEST_F(CallVoiceModelTest, TheInstalledDigestsAreReadByTheCoreReader) {
    std::string six;
    for (int i = 0; i < 6; ++i) six += (i ? "," : "") + kEmpty;
    ASSERT_TRUE(CallVoiceModel::parseDigests(six));
    EXPECT_EQ((*CallVoiceModel::parseDigests(six))[5], kEmpty);
    EXPECT_FALSE(CallVoiceModel::parseDigests(kEmpty));
}

TEST_F(CallVoiceModelTest, TheSwitchIsOnUnlessABooleanSaysOff) {
    struct Case {
        std::optional<nlohmann::json> stored;
        bool on;
    } cases[] = {
        {std::nullopt, true}, {true, true}, {false, false}, {"no", true}, {0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->dump() : "absent");
        auto settings = DefaultsStore::inMemory();
        if (c.stored) settings->set(CallVoiceModel::kSwitchKey, *c.stored);
        EXPECT_EQ(CallVoiceModel::isSwitchedOn(*settings), c.on);
    }
}

TEST_F(CallVoiceModelTest, DigestsOfKnownBytes) {
    test::writeFile(home.root() / "abc", "abc");
    test::writeFile(home.root() / "empty", "");
    EXPECT_EQ(CallVoiceModel::sha256(home.root() / "abc"), kAbc);
    EXPECT_EQ(CallVoiceModel::sha256(home.root() / "empty"), kEmpty);
    EXPECT_EQ(CallVoiceModel::sha256(home.root() / "missing"), std::nullopt);
}

TEST_F(CallVoiceModelTest, SizesDecidePresenceAndDigestsDecideTheBytes) {
    auto folder = home.root() / "voices";
    std::vector<CallVoiceModel::File> files{{"m.mlmodelc/weights/weight.bin", 3, kAbc}, {"e.bin", 0, kEmpty}};
    EXPECT_FALSE(CallVoiceModel::isInstalled(folder, files));
    EXPECT_FALSE(CallVoiceModel::matches(folder, files));

    test::writeFile(folder / "m.mlmodelc/weights/weight.bin", "ab");
    test::writeFile(folder / "e.bin", "");
    EXPECT_FALSE(CallVoiceModel::isInstalled(folder, files)) << "one byte short";

    test::writeFile(folder / "m.mlmodelc/weights/weight.bin", "abd");
    EXPECT_TRUE(CallVoiceModel::isInstalled(folder, files)) << "the right size is enough";
    EXPECT_FALSE(CallVoiceModel::matches(folder, files)) << "other bytes";

    test::writeFile(folder / "m.mlmodelc/weights/weight.bin", "abc");
    EXPECT_TRUE(CallVoiceModel::matches(folder, files));

    auto undigested = files;
    undigested[1].sha256.clear();
    EXPECT_FALSE(CallVoiceModel::matches(folder, undigested)) << "a missing digest never matches";

    std::filesystem::remove(folder / "e.bin");
    std::filesystem::create_directory(folder / "e.bin");
    EXPECT_FALSE(CallVoiceModel::isInstalled(folder, files)) << "a folder is not a file";
}

TEST_F(CallVoiceModelTest, TheFirstAnswerIsKeptUntilADownloadSaysOtherwise) {
    CallVoiceModel::VerifiedOnce once;
    std::atomic<int> checks = 0;
    EXPECT_EQ(once.result(), std::nullopt);
    EXPECT_FALSE(once.answer([&] {
        ++checks;
        return false;
    }));
    EXPECT_FALSE(once.answer([&] {
        ++checks;
        return true;
    }));
    EXPECT_EQ(checks, 1) << "files repaired meanwhile are not read again";
    once.set(true);
    EXPECT_TRUE(once.answer([&] {
        ++checks;
        return false;
    }));
    EXPECT_EQ(checks, 1);
}

TEST_F(CallVoiceModelTest, WithoutPublishedDigestsNothingIsTheModel) {
    auto folder = CallVoiceModel::folder();
    for (const auto& file : CallVoiceModel::files(std::nullopt)) {
        std::filesystem::create_directories((folder / file.path).parent_path());
        std::filesystem::resize_file(
            [&] {
                test::writeFile(folder / file.path, "");
                return folder / file.path;
            }(),
            static_cast<uintmax_t>(file.size));
    }
    CallVoiceModel::publishDigests(std::nullopt);
    EXPECT_TRUE(CallVoiceModel::isInstalled());
    EXPECT_FALSE(CallVoiceModel::matches(folder, CallVoiceModel::files()));
}

}  // namespace
}  // namespace corvane
