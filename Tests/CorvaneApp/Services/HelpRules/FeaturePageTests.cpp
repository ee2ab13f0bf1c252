/*
 * Ties each feature page to its path text and web address, using one hand-written table to check
 * page to address, page to text and text back to page.
 */
#include <gtest/gtest.h>

#include <string>

#include "CorvaneApp/Services/HelpRules/FeaturePage.hpp"
#include "CorvaneApp/Services/HelpRules/HelpLinks.hpp"

namespace corvane {
namespace {

TEST(FeaturePageTests, EveryPageLiesUnderFeaturesOnTheWebsitesHost) {
    struct Row {
        FeaturePage page;
        const char* path;
    };
    // The paths are spelled out because they do not all follow from the enumerator: thisComputer
    // has the path this-mac.
    const Row rows[] = {
        {FeaturePage::callNotes, "call-notes"},
        {FeaturePage::clipboardHistory, "clipboard-history"},
        {FeaturePage::mediaAndSound, "media-and-sound"},
        {FeaturePage::dictation, "dictation"},
        {FeaturePage::today, "today"},
        {FeaturePage::thisComputer, "this-mac"},
        {FeaturePage::dropShelf, "drop-shelf"},
        {FeaturePage::keepAwake, "keep-awake"},
        {FeaturePage::codingAgents, "coding-agents"},
    };
    // A page listed in kAllFeaturePages without a row here fails the test at once.
    ASSERT_EQ(std::size(rows), kAllFeaturePages.size());
    const std::string site = HelpLinks::website();
    ASSERT_EQ(site.rfind("https://", 0), 0u);
    // The rows append "features/" directly to the site, so it has to end in a slash.
    ASSERT_EQ(site.back(), '/');
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(url(row.page), site + "features/" + row.path);
        EXPECT_EQ(url(row.page).find("https://" + websiteHost() + "/"), 0u);
        EXPECT_EQ(toString(row.page), row.path);
        EXPECT_EQ(parseFeaturePage(row.path), row.page);
    }
    EXPECT_EQ(parseFeaturePage("call_notes"), std::nullopt);
    EXPECT_EQ(HelpLinks::allFeatures(), site + "#features");
}

}  // namespace
}  // namespace corvane
