/*
 * Holds the update notes and turns them into the card shown after an update. decide() picks the
 * entries between the last seen version and the running one, sorts them newest first and passes
 * them to card(), which joins their items and cuts them to maxItems. Version order comes from
 * compareVersions(), while notes() looks a version up by its exact text. Nothing is kept between
 * calls: the stored version comes in as an argument, and the Decision goes back to a caller that
 * has to act on it.
 */
#include "CorvaneApp/Views/WhatsNewRules/WhatsNew.hpp"

#include <algorithm>

#include "CorvaneApp/Services/HelpRules/ProductSite.hpp"
#include "Text/Localization.hpp"

namespace corvane::WhatsNew {

// The pointer leads into this Decision's own variant, so it must not be used after the Decision is
// changed or destroyed.
const Card* Decision::shownCard() const {
    if (const auto* show = std::get_if<Show>(&value)) return &show->card;
    return nullptr;
}

std::string foldedTitle() { return l10n::tr("New since your last update"); }

namespace {

// Translates at once, so an Item keeps the language that was current when it was made; after a
// language change the catalogue has to be built again.
Item item(const char* symbol, const char* english) { return Item{symbol, l10n::tr(english)}; }

}  // namespace

// A new version goes on top: decide() sorts what it picks, but the launch argument "--whats-new"
// falls back to the first entry as it stands here.
std::vector<Notes> catalog() {
    return {
        {"1.2.1",
         l10n::tr("Webinar notes and the right words"),
         {item("headphones", "With no call on, Take Notes takes notes of the app playing sound. Headphones are fine."),
          item("mic", "Your voice goes in those notes only while that app is using your microphone."),
          item("character.cursor.ibeam",
               "On \u201cCheck these words\u201d, Type it lets you write the right word. It goes in everywhere."),
          item("menubar.rectangle",
               "During a call, the island's call pill keeps clear of the top panel icons beside it.")}},
        {"1.2.0",
         l10n::tr("Windows in place, and a better Shelf"),
         {item("tray.2",
               "Select files on the Shelf as in the file manager, or drag a box over several, then drag them out "
               "together."),
          item("doc.on.clipboard",
               "Write it out puts what you said on the clipboard. Copied call notes paste neatly anywhere."),
          item("sparkles",
               "The island opens without a bounce and hides only over full-screen video. Dictation keeps up on slower "
               "computers.")}},
        {"1.1.0",
         l10n::tr("In Spanish, with a drop box"),
         {item("globe",
               "Corvane speaks Spanish now. It follows your computer's language, or choose one in Settings \u203a "
               "General."),
          item("leaf",
               "Hold to ask and the Alt+Space bar are gone, to keep Corvane simple. Dictation setup is one path "
               "now.")}},
        {"1.0.26",
         l10n::tr("Call notes by topic"),
         {item("tray.and.arrow.down", "Files dragged onto the island now land in the tray on a monitor too."),
          item("doc.on.clipboard",
               "What you copy from Corvane itself, like a call's notes, now shows in clipboard history.")}},
        {"1.0.25",
         l10n::tr("Who said what on calls"),
         {item("arrow.down.circle",
               "For that, Corvane downloads a voice model once, about 100 MB. Nothing about you is sent."),
          item("lock.shield", "Voices are told apart on your computer, and no voice is remembered after the call.")}},
        {"1.0.24",
         l10n::tr("Discord calls, and plainer words"),
         {item("headphones",
               "Discord calls are noticed now, so Corvane offers to take notes as it does for other calls."),
          item("macwindow", "The call notes window no longer goes black partway through a long call."),
          item("clock", "Call notes show the time of day for each part, and the live card counts the minutes."),
          item("text.bubble", "Plainer words in the island and Settings, and every stop says what to do next.")}},
        {"1.0.22",
         l10n::tr("Call notes, more like an app"),
         {item("dock.rectangle", "Call notes and Settings now show in the task bar and in Alt+Tab."),
          item("person.crop.circle.badge.plus",
               "Name the other person during the call. Notes say \"the other person\", not Them."),
          item("bell.badge", "A desktop notification tells you when a call's notes are ready."),
          item("wrench.and.screwdriver",
               "Corvane no longer quits by itself after a call. Quitting mid-notes asks first.")}},
        {"1.0.21",
         l10n::tr("Call notes that keep up"),
         {item("gearshape", "Rather keep them on your computer? Turn off Write notes online in Settings \u203a Voice."),
          item("captions.bubble",
               "Words show up as they're said, and the side window tells people apart during the call."),
          item("tag", "A call with no calendar name gets a title from what it was about.")}},
        {"1.0.20",
         l10n::tr("Better call notes, online"),
         {item("lock.shield",
               "Nobody keeps your call. Offline, or if you'd rather not, your computer writes the notes."),
          item("gearshape", "Change your mind any time on the Voice page in Settings.")}},
        {"1.0.19",
         l10n::tr("Notes from your calls"),
         {item("phone.bubble",
               "When a call starts, the island offers to take notes. A summary and to-dos come when it ends."),
          item("captions.bubble", "Watch the words appear as they're said, in a small window beside the call."),
          item("gearshape", "Settings look like the island now. Call notes can be turned off on the Voice page."),
          item("ladybug", "If Corvane ever crashes, it can send us a report, but only if you say yes.")}},
        {"1.0.18",
         l10n::tr("Cleaner calls, and this note"),
         {item("phone", "During a call, the island shows a crisp logo of the app you're calling."),
          item("video", "A Google Meet call in your browser shows Meet's logo, even after you switch tabs."),
          item("sparkles", "After each update, this card tells you what changed. Once.")}},
    };
}

namespace {

// Compares with the ASCII digits directly, which stays defined for negative char values, where
// std::isdigit is not.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Each text has its own index because matching digit runs can differ in length. For "1.0.9" and
// "1.0.18" the runs 1 and 0 and the dots match, then "9" has one digit and "18" has two, so the
// result is -1. Runs are never converted to integers, so a long one cannot overflow.
int compareVersions(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t endA = i, endB = j;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            auto runA = a.substr(i, endA - i);
            auto runB = b.substr(j, endB - j);
            // Leading zeros do not change a number; compare by length, then digit by digit.
            while (runA.size() > 1 && runA.front() == '0') runA.remove_prefix(1);
            while (runB.size() > 1 && runB.front() == '0') runB.remove_prefix(1);
            // Without leading zeros the longer run is the larger number, and at equal length the
            // text order is the number order.
            if (runA.size() != runB.size()) return runA.size() < runB.size() ? -1 : 1;
            if (int c = runA.compare(runB); c != 0) return c < 0 ? -1 : 1;
            // Equal numbers: both indexes jump past the whole runs, stripped zeros included, so
            // "1.02" and "1.2" compare as equal.
            i = endA;
            j = endB;
            continue;
        }
        // Compared as unsigned so that bytes above 127 sort after ASCII whether or not char is
        // signed.
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // All that was compared is equal, so the text with something left is the newer one: "1.0.1" is
    // above "1.0", and so is "1.0.0".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

namespace {

bool isNewer(std::string_view version, std::string_view than) { return compareVersions(version, than) > 0; }

}  // namespace

// Nothing leaves the stored version alone, Remember asks the caller to store the running version
// without a card, and Show carries the card. The catalogue may come in any order.
Decision decide(std::string_view version, const std::optional<std::string>& lastSeen, bool isFirstRun,
                const std::vector<Notes>& catalog) {
    if (version.empty()) return Decision::nothing();
    // A first run has no update to report, so it gets no card; Remember sets the starting point
    // that the next update is measured from.
    if (isFirstRun) {
        if (lastSeen && *lastSeen == version) return Decision::nothing();
        return Decision::remember();
    }
    // Covers a relaunch of the same version and a step back to an older one, which keeps the
    // higher stored version. With no stored version on a later run, the loop below takes all
    // entries up to the running version.
    if (lastSeen && !isNewer(version, *lastSeen)) return Decision::nothing();
    std::vector<Notes> unseen;
    for (const auto& entry : catalog) {
        // The window excludes the last seen version and includes the running one. Running 1.2.0
        // after 1.0.25 keeps 1.2.0, 1.1.0 and 1.0.26, drops 1.2.1 as not reached and 1.0.25 as
        // already seen.
        if (isNewer(entry.version, version)) continue;
        if (lastSeen && !isNewer(entry.version, *lastSeen)) continue;
        unseen.push_back(entry);
    }
    // card() treats the front entry as the newest and cuts from the end, so this order decides
    // which items stay on the card.
    std::stable_sort(unseen.begin(), unseen.end(),
                     [](const Notes& x, const Notes& y) { return compareVersions(x.version, y.version) > 0; });
    if (auto made = card(version, lastSeen, unseen)) return Decision::show(std::move(*made));
    // The window held no items, so the version is remembered and the next launch stops at the
    // version check above.
    return Decision::remember();
}

namespace {

// Keeps the first maxItems and counts the rest: seven items give four on the card and a moreCount
// of 3, four or fewer give 0.
void fill(Card& card, const std::vector<Item>& all) {
    size_t kept = std::min(all.size(), maxItems);
    card.items.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept));
    card.moreCount = static_cast<long long>(all.size() - kept);
}

std::string newIn(std::string_view version) { return l10n::tr("new in %@", {std::string(version)}); }

}  // namespace

// For 1.2.0 after 1.0.25 the three entries bring 3 + 2 + 2 items; the card keeps the three of
// 1.2.0 and the first of 1.1.0, under the label "1.2.0 · new since 1.0.25".
std::optional<Card> card(std::string_view version, const std::optional<std::string>& lastSeen,
                         const std::vector<Notes>& unseen) {
    std::vector<Item> all;
    for (const auto& entry : unseen) all.insert(all.end(), entry.items.begin(), entry.items.end());
    // An empty list of notes ends here too, so front() below has an element to return.
    if (all.empty()) return std::nullopt;
    Card made;
    made.version = std::string(version);
    fill(made, all);
    // A single entry lends the card its own title; several share the general one. The label names
    // the entry's version, which is lower than `version` when the running version has no notes
    // itself.
    if (unseen.size() == 1) {
        made.label = newIn(unseen.front().version);
        made.title = unseen.front().title;
    } else {
        made.title = foldedTitle();
        made.label = lastSeen ? l10n::tr("%@ \u00b7 new since %@", {unseen.front().version, *lastSeen})
                              : newIn(unseen.front().version);
    }
    return made;
}

Card card(const Notes& notes) {
    Card made;
    made.version = notes.version;
    made.label = newIn(notes.version);
    made.title = notes.title;
    fill(made, notes.items);
    return made;
}

// Matches the text, not the number: "1.02" does not find "1.2", although compareVersions() calls
// them equal.
std::optional<Notes> notes(std::string_view version, const std::vector<Notes>& list) {
    for (const auto& entry : list)
        if (entry.version == version) return entry;
    return std::nullopt;
}

std::string changelogURL(std::string_view version, std::string_view site) {
    // Trailing slashes go first so that the join has exactly one; version 1.2.1 then ends in
    // "/changelog#v1.2.1".
    std::string base(site.empty() ? kProductWebSite : site);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/changelog#v" + std::string(version);
}

namespace {

// Reads the input once and writes to a separate string, so the "&" of an inserted entity is not
// escaped again. Quotes stay as they are, which suits element text but not attribute values.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// Writes the title and the item texts; the symbol names are left out.
std::string html(const Notes& notes) {
    std::string out = "<h3>" + escaped(notes.title) + "</h3>\n<ul>\n";
    for (const auto& entry : notes.items) out += "  <li>" + escaped(entry.text) + "</li>\n";
    out += "</ul>\n";
    return out;
}

}  // namespace corvane::WhatsNew
