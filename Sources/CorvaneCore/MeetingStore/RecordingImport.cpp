/*
 * Estimates how far the reading of a recording has come and words the result for the person, and
 * also derives the title and start of the new call. The percentage and the time left both come
 * from one cost model, workOf, so they move together. Progress::make cleans the numbers that model
 * divides by and compares, so values should come through it. The remaining functions stand alone
 * and turn a path, a date or a length into a title, a start or a sentence.
 */
#include "MeetingStore/RecordingImport.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

#include "MeetingStore/MeetingFiles.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane::RecordingImport {

namespace {

// Halves round away from zero, so 89 seconds give 1 minute and 90 give 2.
long long roundedMinutes(double seconds) { return MeetingFiles::wholeNumber(std::round(seconds / 60.0)); }

// Letters and numbers of any script pass, but at least one letter is needed, so "m4a" passes while
// "15" and an empty text do not.
bool onlyLettersAndDigitsWithALetter(std::string_view text) {
    bool letter = false;
    int32_t i = 0;
    auto length = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for malformed UTF-8, which ends the check.
        if (c < 0) return false;
        auto type = u_charType(c);
        if (u_isalpha(c))
            letter = true;
        else if (type != U_DECIMAL_DIGIT_NUMBER && type != U_LETTER_NUMBER && type != U_OTHER_NUMBER)
            return false;
    }
    return letter;
}

struct Work {
    double listen, voices, notes, total, done;
};

// Estimates each stage in seconds of waiting, and the work done as the stages already behind. For
// 600 seconds at speed 6 with voices told apart, listening takes 100, voices 15.2 and notes 27,
// 142.2 in all. Only listening advances within its stage, by the sound heard; the other stages
// hold one value until the next begins. The speed must not be 0.
Work workOf(const Progress& p) {
    Work w{};
    w.listen = p.seconds / p.speed;
    w.voices = p.tellsVoices ? p.seconds * 0.012 + 8 : p.seconds * 0.004 + 8;
    w.notes = p.seconds * 0.02 + 15;
    w.total = w.listen + w.voices + w.notes;
    switch (p.stage) {
        case Stage::opening:
            w.done = 0;
            break;
        case Stage::listening:
            w.done = p.heard / p.speed;
            break;
        case Stage::voices:
            w.done = w.listen;
            break;
        case Stage::notes:
            w.done = w.listen + w.voices;
            break;
    }
    return w;
}

}  // namespace

Progress Progress::make(Stage stage, std::string fileName, double seconds, double heard, bool tellsVoices,
                        double speed) {
    Progress p;
    p.stage = stage;
    p.fileName = std::move(fileName);
    // NaN is caught before the clamps, whose comparisons would not remove it. The length is
    // settled first because it is the upper bound for the heard time.
    p.seconds = std::isnan(seconds) ? 0 : std::max(0.0, seconds);
    p.heard = std::isnan(heard) ? 0 : std::clamp(heard, 0.0, p.seconds);
    p.tellsVoices = tellsVoices;
    p.speed = std::isnan(speed) ? 1 : std::max(1.0, speed);
    return p;
}

double Progress::fraction() const {
    auto w = workOf(*this);
    // Written as a negation so that a NaN total also gives 0.
    if (!(w.total > 0)) return 0;
    // With the 600 second recording above, the voices stage stands at 100 / 142.2, shown as 70 %,
    // and the notes stage at 115.2 / 142.2, shown as 81 %.
    return std::clamp(w.done / w.total, 0.0, 0.99);
}

int Progress::percent() const { return static_cast<int>(std::floor(fraction() * 100)); }

double Progress::timeLeft() const {
    auto w = workOf(*this);
    return std::max(0.0, w.total - w.done);
}

std::string Progress::timeLeftSentence() const {
    double t = timeLeft();
    long long m = roundedMinutes(t);
    // In the notes stage the time left stays at 15 seconds plus 2 % of the length, so this
    // sentence appears for recordings shorter than 250 seconds. It must come before the next test,
    // which would also match.
    if (stage == Stage::notes && t < 20) return l10n::tr("Almost done.");
    if (t < 45) return l10n::tr("Less than a minute left.");
    // From 45 seconds on the rounded minutes are at least 1: 89 seconds fall through to the
    // singular sentence, 90 read as 2 minutes.
    if (m > 1) return l10n::trPlural("About %lld minute left.", "About %lld minutes left.", m);
    return l10n::tr("About a minute left.");
}

std::string Progress::timeLeftShort() const {
    double t = timeLeft();
    long long m = roundedMinutes(t);
    if (stage == Stage::notes && t < 20) return l10n::tr("almost done");
    if (t < 45) return l10n::tr("under a minute left");
    return l10n::tr("about %lld min left", {std::max(1LL, m)});
}

std::string Progress::doing() const {
    switch (stage) {
        case Stage::opening:
        case Stage::listening:
            return l10n::tr("Reading the recording");
        case Stage::voices:
            return tellsVoices ? l10n::tr("Telling the voices apart") : l10n::tr("Reading the recording");
        case Stage::notes:
            return l10n::tr("Writing the notes");
    }
    return {};
}

std::string Progress::heardWords() const {
    if (seconds < 120) return l10n::tr("%@ of %@", {MeetingFiles::clock(heard), MeetingFiles::clock(seconds)});
    long long m = std::max(1LL, roundedMinutes(seconds));
    // Heard minutes are cut while the length is rounded, so 119 seconds heard of 170 read as 1 of
    // 3 minutes. A minute counts only once it has been heard in full.
    long long h = std::min(m, MeetingFiles::wholeNumber(std::trunc(heard / 60)));
    return l10n::tr("%lld of %lld min", {h, m});
}

std::vector<Step> Progress::steps() const {
    using State = Step::State;
    std::vector<Step> list;
    if (stage == Stage::opening)
        list.push_back({l10n::tr("Opening “%@”", {fileName}), State::now, std::nullopt});
    else
        list.push_back({l10n::tr("Opened “%@”", {fileName}), State::done, std::nullopt});

    Step writing{l10n::tr("Writing down what was said"), State::done, std::nullopt};
    if (stage == Stage::opening)
        writing.state = State::later;
    else if (stage == Stage::listening) {
        writing.state = State::now;
        // Only the running listening step carries a detail; the others have just a state.
        writing.detail = heardWords();
    }
    list.push_back(std::move(writing));

    if (tellsVoices) {
        // The comparison relies on the order of the Stage values, so a new stage must be placed
        // where it happens.
        State state = stage < Stage::voices ? State::later : (stage == Stage::voices ? State::now : State::done);
        list.push_back({l10n::tr("Telling the voices apart"), state, std::nullopt});
    }
    list.push_back({l10n::tr("Writing the notes"), stage == Stage::notes ? State::now : State::later, std::nullopt});
    return list;
}

bool isSound(const std::filesystem::path& path) {
    auto extension = path.extension().string();
    // An extension includes its dot, so this turns away both a name without one and a name ending
    // in a lone dot. A name such as ".mp3" has no extension either.
    if (extension.size() < 2) return false;
    auto lower = text::lowercased(std::string_view(extension).substr(1));
    return std::find(soundExtensions.begin(), soundExtensions.end(), lower) != soundExtensions.end();
}

std::string title(std::string_view filePath) {
    // The last path component, ignoring trailing slashes as a path reader does.
    std::string_view path = filePath;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    auto slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (name == "/") name.clear();

    // A hidden name with no second dot, such as ".m4a", is all extension and gives the fallback
    // title; ".a.m4a" goes on.
    if (!name.empty() && name.front() == '.' && name.find('.', 1) == std::string::npos) name.clear();
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        std::string_view extension = std::string_view(name).substr(dot + 1);
        // Only a plausible extension is cut, so "team_call.m4a" becomes "team call", while "Notes
        // 3.15" keeps its ending because "15" has no letter.
        if (!extension.empty() && text::length(extension) <= 5 && onlyLettersAndDigitsWithALetter(extension))
            name.erase(dot);
    }
    std::replace(name.begin(), name.end(), '_', ' ');
    auto tidy = text::tidy(name);
    return tidy.empty() ? std::string(fallbackTitle) : tidy;
}

Date startedAt(std::optional<Date> recorded, std::optional<Date> modified, double seconds, Date now) {
    // A negative or NaN length counts as 0, because neither passes the comparison.
    double span = seconds >= 0 ? seconds : 0;
    Date latest = now.addingSeconds(-span);
    // A recording date in the future is ignored and the modification date is tried next. With now
    // at 15:00 and a length of 30 minutes, a recorded date of 14:45 is pulled back to 14:30, so
    // that the call does not end after now.
    if (recorded && *recorded <= now) return std::min(*recorded, latest);
    // The modification date is taken as the end of the recording: 14:50 with 30 minutes gives a
    // start of 14:20.
    if (modified && *modified <= now) return std::min(modified->addingSeconds(-span), latest);
    return latest;
}

std::string length(double seconds) {
    if (seconds < 120) return MeetingFiles::clock(seconds);
    return l10n::tr("%lld min", {std::max(1LL, roundedMinutes(seconds))});
}

std::string missing(std::string_view fileName) {
    return l10n::tr("“%@” doesn't exist. Choose the recording again.", {std::string(fileName)});
}

std::string unreadable(std::string_view fileName) {
    return l10n::tr("Corvane can't read “%@” as sound. Try one saved as M4A, MP3 or WAV.", {std::string(fileName)});
}

std::string readInPart(std::string_view fileName, double read, double seconds) {
    return l10n::tr("Only %@ of the %@ of “%@” could be read, so the notes cover only that part.",
                    {length(read), length(seconds), std::string(fileName)});
}

std::string transcribedInPart(std::string_view fileName, double heard, double seconds) {
    // The inner maximum keeps the upper bound from falling below 0, since std::clamp is undefined
    // when its bounds are reversed.
    const double from = std::clamp(std::isnan(heard) ? 0.0 : heard, 0.0, std::max(seconds, 0.0));
    return l10n::tr(
        "Only the first %@ of the %@ of “%@” could be transcribed: what was said from %@ on is missing "
        "from the notes.",
        {length(from), length(seconds), std::string(fileName), MeetingFiles::clock(from)});
}

std::string notHeard(std::string_view fileName, const std::vector<MeetingUnheard>& stretches) {
    std::string spans;
    for (const auto& stretch : stretches) {
        if (!spans.empty()) spans += ", ";
        spans += MeetingFiles::unheardSpan(stretch);
    }
    return l10n::tr("Part of “%@” was not heard, so the notes miss what was said there: %@.",
                    {std::string(fileName), spans});
}

bool endedEarly(double read, double seconds) {
    // The negated comparisons also catch NaN, so an unknown amount or length is not reported as an
    // early end.
    if (!(read >= 0) || !(seconds > 0)) return false;
    // The tolerance is 1 second up to a length of 100 seconds and 1 % beyond: at 600 seconds, 594
    // read is still whole and 593 is early.
    return seconds - read > std::max(1.0, seconds * 0.01);
}

}  // namespace corvane::RecordingImport
