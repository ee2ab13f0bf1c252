// Which listeners a call is transcribed with, from the settings and what the engine has.
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <algorithm>

#include "CorvaneApp/Meetings/CallSpeech/SpeechSetup.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {
namespace {

using Listener = CallLanguageFollow::Listener;
using Module = CallLanguageFollow::Module;

// An engine with given locales per transcriber; a locale without a model has no format, and two
// modules may be refused a shared one.
class TableEngine final : public SpeechEngine {
public:
    // Locales offered per transcriber kind; a locale found only in the second list can be served
    // only by the dictation module.
    std::vector<std::string> speech, dictation;
    std::vector<std::string> withoutModel;
    bool shares = true;
    // Gets one entry per prepare call, repeats included, so its size tells how many models were
    // looked for.
    mutable std::vector<std::string> prepared;

    std::vector<std::string> speechLocales() const override { return speech; }
    std::vector<std::string> dictationLocales() const override { return dictation; }
    std::set<std::string> installedDictationLocales() const override { return {}; }
    std::optional<std::string> supportedLocale(const std::string& wanted, SpeechModule::Kind kind) const override {
        // Matching goes by equivalence, not by spelling: a setting of "en-US" finds "en_US", and
        // the listener then carries the engine's spelling.
        return speechlocale::equivalent(wanted, kind == SpeechModule::Kind::speech ? speech : dictation);
    }
    std::optional<SpeechFormat> bestFormat(const std::vector<SpeechModule>& modules) const override {
        // An empty set has no format, and a set of two or more has one only while sharing is
        // allowed; a single module is unaffected by that flag.
        if (modules.empty() || (modules.size() > 1 && !shares)) return std::nullopt;
        // One module without a model is enough to refuse the whole set.
        for (const auto& module : modules)
            if (std::find(withoutModel.begin(), withoutModel.end(), module.locale) != withoutModel.end())
                return std::nullopt;
        // The same format is returned for every accepted set, so the test can compare against a
        // constant.
        return SpeechFormat{16000, 1};
    }
    bool prepare(const SpeechModule& module) override {
        prepared.push_back(module.locale);
        return true;
    }
    std::unique_ptr<SpeechAnalyzer> analyze(std::vector<SpeechModule>, SpeechContext,
                                            SpeechAnalyzer::Handlers) override {
        // Picking listeners and a format needs no running analyzer, so there is none to hand out.
        return nullptr;
    }
};

// One row: the stored settings and the engine's abilities going in, the listeners and log lines
// expected out. An empty `picked` means that no setup is returned at all, which may come with a
// log line or without one.
struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> speech, dictation, withoutModel;
    bool shares = true;
    std::optional<std::vector<Listener>> picked;
    std::vector<std::string> lines;
};

TEST(SpeechSetup, PicksTheCallsLanguagesAndTheirFormat) {
    const std::vector<std::string> english{"en_US"};
    // The rows cover two choices. The module follows from the lists: en_US is in the speech list
    // and gets the speech module, while de_DE is only in the dictation list and gets that one. The
    // language pair comes from the meetings keys when they are set, otherwise from dictation's. In
    // the last row ja_JP matches nothing, and the fallback en_US is in neither list, so the result
    // is empty and nothing is logged.
    const std::vector<Case> cases = {
        {"nothing set: the system's language, dictation's pair",
         {},
         english,
         {},
         {},
         true,
         std::vector<Listener>{{"en_US", Module::speech}},
         {"speech: en_US (speech), dictation's languages"}},
        {"the call's pair wins over dictation's",
         {{"meetings.locale", "de_DE"}, {"dictation.locale", "en_US"}, {"dictation.locale.secondary", "fr_FR"}},
         english,
         {"de_DE", "fr_FR"},
         {},
         true,
         std::vector<Listener>{{"de_DE", Module::dictation}},
         {"speech: de_DE (dictation), the call languages"}},
        {"two languages",
         {{"meetings.locale", "en_US"}, {"meetings.locale.secondary", "de_DE"}},
         english,
         {"de_DE"},
         {},
         true,
         std::vector<Listener>{{"en_US", Module::speech}, {"de_DE", Module::dictation}},
         {"speech: en_US (speech) + de_DE (dictation), the call languages"}},
        {"dictation's pair taken together",
         {{"dictation.locale", "en-US"}, {"dictation.locale.secondary", "de_DE"}},
         english,
         {"de_DE"},
         {},
         true,
         std::vector<Listener>{{"en_US", Module::speech}, {"de_DE", Module::dictation}},
         {"speech: en_US (speech) + de_DE (dictation), dictation's languages"}},
        {"a second language equal to the first is dropped",
         {{"meetings.locale", "en_US"}, {"meetings.locale.secondary", "en-US"}},
         english,
         {},
         {},
         true,
         std::vector<Listener>{{"en_US", Module::speech}},
         {"speech: en_US (speech), the call languages"}},
        {"an unknown first language falls back to US English, the second still tried",
         {{"meetings.locale", "ja_JP"}, {"meetings.locale.secondary", "de_DE"}},
         english,
         {"de_DE"},
         {},
         true,
         std::vector<Listener>{{"en_US", Module::speech}, {"de_DE", Module::dictation}},
         {"speech: en_US (speech) + de_DE (dictation), the call languages"}},
        {"no shared format: the second is dropped",
         {{"meetings.locale", "en_US"}, {"meetings.locale.secondary", "de_DE"}},
         english,
         {"de_DE"},
         {},
         false,
         std::vector<Listener>{{"en_US", Module::speech}},
         {"speech: no shared format, second language dropped"}},
        {"no model for the first language",
         {{"meetings.locale", "en_US"}},
         english,
         {},
         {"en_US"},
         true,
         std::nullopt,
         {"speech: no model for en_US"}},
        {"nothing transcribes even US English",
         {{"meetings.locale", "ja_JP"}},
         {},
         {"de_DE"},
         {},
         true,
         std::nullopt,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Store and engine are new for each row, so no setting or prepared model carries over into
        // the next.
        auto settings = DefaultsStore::inMemory();
        for (const auto& [key, value] : c.settings) settings->set(key, value);
        TableEngine engine;
        engine.speech = c.speech;
        engine.dictation = c.dictation;
        engine.withoutModel = c.withoutModel;
        engine.shares = c.shares;
        std::vector<std::string> lines;
        const auto setup = speechSetup(*settings, engine, [&](const std::string& line) { lines.push_back(line); });
        // Compared before the early exit below, so rows without a setup have their log lines
        // checked too.
        EXPECT_EQ(lines, c.lines);
        // A mismatch here ends the whole test, not just the row, because the lines below
        // dereference both optionals.
        ASSERT_EQ(setup.has_value(), c.picked.has_value());
        if (!setup) continue;
        EXPECT_EQ(setup->picked, *c.picked);
        EXPECT_EQ(setup->format, (SpeechFormat{16000, 1}));
        EXPECT_EQ(setup->listeners, CallListeners::current(engine));
        // Each picked model is looked for, nothing more; a second language dropped for want of a
        // shared format was looked for too.
        EXPECT_EQ(engine.prepared.size(), c.shares ? c.picked->size() : 2u);
    }
}

// ICU's default locale belongs to the whole process, so it is changed per name and put back at the
// end. The checks inside the loop are non-fatal, which lets the restoring line run even after a
// failed one.
TEST(SpeechSetup, TheCAndPosixLocalesReadAsUsEnglish) {
    UErrorCode status = U_ZERO_ERROR;
    // Held as a copy, since the default is replaced while the loop runs.
    const icu::Locale before = icu::Locale::getDefault();
    for (const char* name : {"en_US_POSIX", "c", "de_DE"}) {
        SCOPED_TRACE(name);
        icu::Locale::setDefault(icu::Locale(name), status);
        // The two POSIX-style names must come out as en_US; de_DE shows that an ordinary locale
        // passes through unchanged, so the mapping is not simply a constant.
        EXPECT_EQ(currentSpeechLocale(), std::string(name) == "de_DE" ? "de_DE" : "en_US");
    }
    icu::Locale::setDefault(before, status);
}

}  // namespace
}  // namespace corvane
