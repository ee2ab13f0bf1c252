/*
 * Checks the table of permission kinds and the texts built from it. The first test pins the names,
 * identifiers and flags of each kind; the second checks that the wording agrees with those flags;
 * the third repeats the texts in Spanish. The texts depend on the language currently set for the
 * process, so the fixture controls it.
 */
#include <gtest/gtest.h>

#include <map>

#include "CorvaneApp/ShellRules/PermissionKind.hpp"
#include "Text/Localization.hpp"

using namespace corvane;

class PermissionKindTest : public ::testing::Test {
protected:
    // The Spanish test switches the language for the whole process, so English is set before each
    // test and put back afterwards, even when a test stops early.
    void SetUp() override { l10n::setUp("en"); }
    void TearDown() override { l10n::setUp("en"); }
};

// The rows stand in the same order as PermissionKinds::allCases, because the loop pairs them by
// index. A new kind needs a row at the same position, and both counts of five raised.
TEST_F(PermissionKindTest, TableOfTheFiveKinds) {
    struct Row {
        PermissionKind kind;
        const char* raw;
        const char* systemName;
        const char* service;
        const char* anchor;
        bool administrator, reopen, dialog;
    } rows[] = {
        {PermissionKind::screenRecording, "screenRecording", "Screen & System Audio Recording", "ScreenCapture",
         "Privacy_ScreenCapture", true, true, false},
        {PermissionKind::accessibility, "accessibility", "Accessibility", "Accessibility", "Privacy_Accessibility",
         true, false, false},
        {PermissionKind::inputMonitoring, "inputMonitoring", "Input Monitoring", "ListenEvent", "Privacy_ListenEvent",
         false, false, false},
        {PermissionKind::microphone, "microphone", "Microphone", "Microphone", "Privacy_Microphone", false, false,
         true},
        {PermissionKind::calendar, "calendar", "Calendars", "Calendar", "Privacy_Calendars", false, false, true},
    };
    // Has to stop the test on a mismatch, since the loop reads five entries whatever the real size
    // is.
    ASSERT_EQ(PermissionKinds::allCases.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(PermissionKinds::allCases[i], r.kind);
        EXPECT_EQ(toString(r.kind), r.raw);
        EXPECT_EQ(parsePermissionKind(r.raw), r.kind);
        EXPECT_EQ(systemName(r.kind), r.systemName);
        EXPECT_EQ(service(r.kind), r.service);
        EXPECT_EQ(settingsAnchor(r.kind), r.anchor);
        // The address is the shared prefix with the anchor added, so for the microphone it ends in
        // Privacy_Microphone.
        EXPECT_EQ(settingsURL(r.kind), std::string(PermissionKinds::settingsURLPrefix) + r.anchor);
        EXPECT_EQ(needsAdministrator(r.kind), r.administrator);
        EXPECT_EQ(needsReopen(r.kind), r.reopen);
        EXPECT_EQ(asksWithADialog(r.kind), r.dialog);
        EXPECT_EQ(resetCommand(r.kind, "com.corvane.app"),
                  std::string("tccutil reset ") + r.service + " com.corvane.app");
    }
    // Parsing takes only the exact raw word. "Calendar" is the service name and "calendars" is
    // close to the system name, but the raw word is "calendar".
    EXPECT_FALSE(parsePermissionKind("Calendar").has_value());
    EXPECT_FALSE(parsePermissionKind("calendars").has_value());
    // An empty identifier is not treated specially: the command keeps its trailing space.
    EXPECT_EQ(resetCommand(PermissionKind::calendar, ""), "tccutil reset Calendar ");
    EXPECT_FALSE(PermissionKinds::resetIsOffered);
}

// Compares each text's ending with the matching flag, in both directions: a kind with the flag
// must have the sentence, and a kind without it must not. Accessibility, for example, mentions the
// password but not the reopening.
TEST_F(PermissionKindTest, FixTextsFollowTheKindsFlags) {
    // Starts with a space because it follows another sentence in the explanation.
    const std::string password = " macOS asks for your Mac's password.";
    for (auto kind : PermissionKinds::allCases) {
        SCOPED_TRACE(std::string(toString(kind)));
        EXPECT_EQ(fixQuestion(kind), "Already switched on for Corvane in System Settings, and still not allowed here?");
        EXPECT_EQ(fixQuestionAgain(kind), systemName(kind) + " also switched on and still not allowed?");
        EXPECT_EQ(fixExplanation(kind).ends_with(password), needsAdministrator(kind));
        EXPECT_EQ(afterFix(kind).ends_with("Then choose Quit & Reopen."), needsReopen(kind));
        // Only the microphone and the calendar ask with a dialog, so only they may have this exact
        // text.
        EXPECT_EQ(afterFix(kind) == "Done. Press Allow and macOS asks you once more.", asksWithADialog(kind));
        EXPECT_EQ(oldApprovalSentence(kind),
                  "macOS still has the old approval from an earlier version of Corvane, so " + systemName(kind) +
                      " looks on but doesn't work.");
        auto steps = oldApprovalSteps(kind);
        EXPECT_TRUE(steps.starts_with("Fix removes it and opens " + systemName(kind) + " in System Settings:"));
        EXPECT_NE(steps.find("remove it with \u2013,"), std::string::npos);
    }
    EXPECT_TRUE(fixQuestionAgain(PermissionKind::screenRecording).starts_with("Screen & System Audio Recording"));
}

TEST_F(PermissionKindTest, SpanishInsertsTheTranslatedName) {
    // Calls the functions anew each time, so the same lambda gives English or Spanish depending on
    // the language set at that moment.
    auto texts = [](PermissionKind kind) {
        return std::vector<std::string>{systemName(kind),      fixQuestion(kind), fixQuestionAgain(kind),
                                        fixExplanation(kind),  afterFix(kind),    oldApprovalSentence(kind),
                                        oldApprovalSteps(kind)};
    };
    std::map<PermissionKind, std::vector<std::string>> english;
    // Must run before the switch to Spanish; afterwards the English texts could no longer be had
    // from these functions.
    for (auto kind : PermissionKinds::allCases) english[kind] = texts(kind);
    l10n::setUp("es");
    EXPECT_EQ(systemName(PermissionKind::screenRecording), "Grabación de pantalla y audio del sistema");
    EXPECT_EQ(fixQuestionAgain(PermissionKind::screenRecording),
              "¿Grabación de pantalla y audio del sistema también activado y aun así no se permite?");
    for (auto kind : PermissionKinds::allCases) {
        SCOPED_TRACE(std::string(toString(kind)));
        auto spanish = texts(kind);
        // A text without a translation would come out the same as in English, so each of the seven
        // must differ.
        for (size_t i = 0; i < spanish.size(); ++i) EXPECT_NE(spanish[i], english[kind][i]);
        // systemName now gives the Spanish name, so this shows that the translated name is
        // inserted and not the English one.
        EXPECT_NE(oldApprovalSentence(kind).find(systemName(kind)), std::string::npos);
        EXPECT_NE(oldApprovalSteps(kind).find(systemName(kind)), std::string::npos);
    }
}
