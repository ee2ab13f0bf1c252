/*
 * Checks the rules that turn a model's name into a folder, an offer, a follow-up after installing
 * and a line of text for the person. A model in use is given either as an owner/name repository or
 * as a path to a local folder, and the tables cover both forms. The functions are called directly
 * on the catalog, and no test here needs a real folder on disk.
 */
#include <gtest/gtest.h>

#include "SpeechModels/SpeechModelCatalog.hpp"

namespace corvane {
namespace {

// A name becomes part of a path, so exactly one slash with a plain part on each side is accepted,
// and ".." is refused on either side. Both functions are checked against the same column:
// installedFolder must give no path for a name that isRepositoryName refuses.
TEST(SpeechModelCatalog, OnlyPlainOwnerAndNameMakeARepositoryName) {
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {
        {"openai/whisper-tiny", true},
        {"distil-whisper/distil-small.en", true},
        {"a_b/c.d-e", true},
        {"openai", false},
        {"/whisper", false},
        {"openai/", false},
        {"openai/../x", false},
        {"../whisper", false},
        {"openai/..", false},
        {"openai/whisper tiny", false},
        {"openai/whisper/tiny", false},
        {"openai\\whisper", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpeechModelCatalog::isRepositoryName(c.name), c.accepted);
        EXPECT_EQ(SpeechModelCatalog::installedFolder("/state", c.name).has_value(), c.accepted);
    }
}

TEST(SpeechModelCatalog, AnInstalledModelLivesInItsOwnFolderOfTheStateFolder) {
    // The slash turns into "--", so owner and name make one folder directly under speech-models,
    // not two nested ones.
    EXPECT_EQ(SpeechModelCatalog::installedFolder("/state", "openai/whisper-tiny"),
              std::filesystem::path("/state/speech-models/openai--whisper-tiny"));
}

TEST(SpeechModelCatalog, TheOffersGoSmallestFirstAndIncludeTheDefault) {
    auto offers = SpeechModelCatalog::offers();
    ASSERT_EQ(offers.size(), 3U);
    // Strictly less, so two offers of the same size fail as well as a wrong order.
    for (size_t i = 1; i < offers.size(); ++i) EXPECT_LT(offers[i - 1].downloadBytes, offers[i].downloadBytes);
    auto preferred = SpeechModelCatalog::offer(SpeechModelCatalog::kDefaultModel);
    // Stops the test here if the default is not among the offers, since the next line dereferences
    // the result.
    ASSERT_TRUE(preferred);
    EXPECT_EQ(preferred->sentence, "Best on this computer");
    // The name is well formed, so an empty result shows that the offers are looked up and not
    // derived from the name's shape.
    EXPECT_FALSE(SpeechModelCatalog::offer("openai/whisper-large"));
}

// Installing the model already in use calls for nothing. A local folder counts as a model in use,
// so installing a repository beside it asks first and does not switch.
TEST(SpeechModelCatalog, TheFirstModelInstalledIsUsedAndAnotherIsOffered) {
    using AfterInstall = SpeechModelCatalog::AfterInstall;
    struct Case {
        const char* inUseBefore;
        const char* installed;
        AfterInstall after;
    } cases[] = {
        {"", "openai/whisper-base", AfterInstall::use},
        {"", "openai/whisper-tiny", AfterInstall::use},
        {"openai/whisper-base", "openai/whisper-tiny", AfterInstall::ask},
        {"openai/whisper-tiny", "openai/whisper-small", AfterInstall::ask},
        {"/home/me/models/whisper-large", "openai/whisper-tiny", AfterInstall::ask},
        {"openai/whisper-tiny", "openai/whisper-tiny", AfterInstall::nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.inUseBefore) + " then " + c.installed);
        EXPECT_EQ(SpeechModelCatalog::afterInstall(c.inUseBefore, c.installed), c.after);
    }
}

// A local folder is named by its last path component, with or without a trailing slash. That needs
// care, because std::filesystem's filename() is empty for a path that ends in a slash.
TEST(SpeechModelCatalog, TheRowsNameWhatHearsThem) {
    struct Case {
        const char* inUse;
        const char* line;
    } cases[] = {
        {"openai/whisper-tiny", "Heard by Whisper Tiny"},
        {"openai/whisper-base", "Heard by Whisper Base"},
        {"openai/whisper-small", "Heard by Whisper Small"},
        {"distil-whisper/distil-small.en", "Heard by distil-whisper/distil-small.en"},
        {"/home/me/models/whisper-large", "Heard by the Whisper model in “whisper-large”"},
        {"/home/me/models/whisper-large/", "Heard by the Whisper model in “whisper-large”"},
        {"", "Heard by PocketSphinx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inUse);
        EXPECT_EQ(SpeechModelCatalog::heardBy(c.inUse), c.line);
    }
}

// Units are decimal: 155151741 / 1000000 is 155.15, shown as 155 MB, where units of 1048576 would
// give 148. Gigabytes keep one rounded decimal, so 1499999999 reads 1.5 GB. 200000 bytes would
// round to 0 MB but shows as 1 MB.
TEST(SpeechModelCatalog, SizesReadInMegabytesAndGigabytes) {
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {155151741, "155 MB"}, {294494065, "294 MB"}, {971085254, "971 MB"}, {1499999999, "1.5 GB"}, {200000, "1 MB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(SpeechModelCatalog::sizeText(c.bytes), c.text);
    }
}

}  // namespace
}  // namespace corvane
