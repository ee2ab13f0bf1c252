/*
 * Makes the names and short texts that go with a meeting's files: folder names, header lines,
 * clock times and headings in English or Spanish. folderName joins a stamp to a name cleaned by
 * safe, and header joins stamps to the rounded minutes. Stamps use a fixed locale and calendar, so
 * the same moment, pattern and zone read alike whatever the person's language. Nothing here keeps
 * state between calls.
 */
#include "Meetings/MeetingFiles.hpp"

#include <fmt/format.h>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cmath>
#include <memory>

#include "Text/Text.hpp"

namespace corvane::MeetingFiles {

namespace {

// Control characters (and the two Unicode line separators) split a name; format characters such as
// the zero-width joiner stay, so emoji sequences keep their shape.
bool isCut(UChar32 c) {
    auto type = u_charType(c);
    return c == '/' || c == ':' || c == '\\' || type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR ||
           type == U_PARAGRAPH_SEPARATOR;
}

// White space at both ends, line breaks left alone.
std::string trimmedSpaces(std::string_view text) {
    auto chars = text::characters(text);
    auto blank = [](const std::string& c) {
        // A character may be several code points; it is blank only if its first one is white space
        // and fills it, so a space carrying a combining mark stays.
        if (c.empty()) return false;
        UChar32 cp = 0;
        int32_t i = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(c.data()), i, static_cast<int32_t>(c.size()), cp);
        bool lineBreak =
            cp == '\n' || cp == '\r' || cp == 0x0B || cp == 0x0C || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
        return i == static_cast<int32_t>(c.size()) && text::isWhiteSpace(static_cast<char32_t>(cp)) && !lineBreak;
    };
    size_t first = 0, last = chars.size();
    while (first < last && blank(chars[first])) ++first;
    while (last > first && blank(chars[last - 1])) --last;
    std::string out;
    for (size_t i = first; i < last; ++i) out += chars[i];
    return out;
}

}  // namespace

// Turns a Spanish heading into its English form so that code can compare one set of words. Any
// other text, English headings included, comes back as it is.
std::string canonicalHeading(std::string_view heading) {
    for (const auto& [english, spanish] : spanishHeadings)
        if (spanish == heading) return std::string(english);
    return std::string(heading);
}

// The reverse of canonicalHeading, and only for exactly "es"; a heading that is not in the table
// stays in English.
std::string headingWords(std::string_view heading, std::string_view language) {
    if (language == "es")
        for (const auto& [english, spanish] : spanishHeadings)
            if (english == heading) return std::string(spanish);
    return std::string(heading);
}

std::string clock(double seconds) {
    double truncated = std::isnan(seconds) ? 0 : std::trunc(seconds);
    long long whole = truncated < 0 ? 0 : static_cast<long long>(truncated);
    if (whole < 3600) return fmt::format("{}:{:02}", whole / 60, whole % 60);
    return fmt::format("{}:{:02}:{:02}", whole / 3600, (whole / 60) % 60, whole % 60);
}

std::string stamp(Date date, std::string_view pattern, std::string_view timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    // The POSIX locale keeps digits and field forms fixed, so stamps do not follow the computer's
    // regional settings.
    icu::Locale posix("en_US_POSIX");
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(std::string(pattern)), posix, status);
    if (U_FAILURE(status)) return {};
    auto zone = std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(std::string(timeZone))));
    // The calendar copies the zone, which can then be freed here. Naming the Gregorian calendar
    // outright keeps the years in that count.
    auto calendar = std::make_unique<icu::GregorianCalendar>(*zone, posix, status);
    if (U_FAILURE(status)) return {};
    // The formatter takes ownership, hence release().
    formatter.adoptCalendar(calendar.release());
    icu::UnicodeString out;
    formatter.format(date.secondsSince1970 * 1000.0, out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

// Makes a text fit for a folder name: cut characters become spaces, leading dots go, and the
// length is capped twice. The result can be empty, which folderName checks for.
std::string safe(std::string_view text) {
    std::string joined;
    std::string piece;
    bool firstPiece = true;
    auto flush = [&] {
        // Pieces are joined by a space, none before the first, so "Q1/Q2" becomes "Q1 Q2" rather
        // than "Q1Q2".
        if (!firstPiece) joined += ' ';
        joined += piece;
        piece.clear();
        firstPiece = false;
    };
    int32_t i = 0;
    auto length = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < length) {
        int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for malformed bytes; they are kept as they are and never
        // passed to isCut.
        if (c >= 0 && isCut(c))
            flush();
        else
            piece.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    flush();

    std::string cleaned = text::trimmed(joined);
    // Leading dots would hide the folder on Unix-like systems: "..plan" becomes "plan".
    size_t dots = 0;
    while (dots < cleaned.size() && cleaned[dots] == '.') ++dots;
    cleaned.erase(0, dots);
    cleaned = text::prefix(cleaned, 60);
    // Whole characters only, and no more than 200 bytes of them.
    auto characters = text::characters(cleaned);
    std::string capped;
    for (const auto& character : characters) {
        // Sixty characters can still be many bytes, as one emoji sequence may take 25; eight of
        // those fit and the ninth is left out whole. With the 21 bytes that folderName puts in
        // front, a name stays within 221, below the usual limit of 255.
        if (capped.size() + character.size() > 200) break;
        capped += character;
    }
    // The cuts may have left a space at the end, so the ends are trimmed once more.
    return trimmedSpaces(capped);
}

std::string folderName(Date startedAt, std::string_view name, std::string_view callName, std::string_view timeZone) {
    // The time is written with a dot because a colon is not allowed in file names on Windows, and
    // safe cuts it from names too.
    std::string result = stamp(startedAt, "yyyy-MM-dd HH.mm", timeZone);
    std::string cleaned = safe(name);
    // The call's own name stands in when the given one cleans to nothing; if both do, the stamp
    // alone is the folder name.
    if (cleaned.empty()) cleaned = safe(callName);
    if (!cleaned.empty()) result += " \u2013 " + cleaned;
    return result;
}

long long minutes(Date start, Date end) {
    // Rounds to the nearest minute, halves up: 89 seconds give 1 and 90 give 2. Anything shorter,
    // even an end before the start, gives 1.
    long long rounded = static_cast<long long>(std::round(end.secondsSince(start) / 60.0));
    return rounded < 1 ? 1 : rounded;
}

std::string header(Date startedAt, std::optional<Date> endedAt, std::string_view timeZone) {
    std::string line = stamp(startedAt, "yyyy-MM-dd HH:mm", timeZone);
    if (!endedAt) return line + " · in progress";
    // The end shows only its clock time, as in "2025-03-04 14:05–14:35 · 30 min", even when the
    // call ran past midnight.
    return line + "\u2013" + stamp(*endedAt, "HH:mm", timeZone) + " · " + std::to_string(minutes(startedAt, *endedAt)) +
           " min";
}

}  // namespace corvane::MeetingFiles
