/*
 * Three commands that change a call's folder on disk through MeetingStore. The first turns JSON
 * into MeetingNotes, renders the page and saves it with its writer; the other two update a page
 * through the store, one from a changed list of voice names and one from an answer about a
 * spelling. All of them hand the store page rewrites built on the same CLD2 recogniser.
 */
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "CallNotes/MeetingPageRewrites.hpp"
#include "CallRulesCommand.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"
#include "RecordScript.hpp"

// The stored page of a call as the store users make it: `notes-page` renders notes given as JSON
// and saves them, `names` gives voices names, `word` answers a word to check; each reads and
// writes the call's folder through the store with the core's page rewrites over CLD2.
namespace corvane::callrules::notespage {
namespace {

using json = nlohmann::json;

// The recogniser is built on the first call and shared by later ones. The returned function holds
// its own shared pointer, so it can be kept after this call ends.
TextLanguageReader cld2() {
    static const auto recogniser = std::make_shared<const Cld2TextLanguage>();
    return [cld = recogniser](std::string_view text, const std::vector<std::string>& among) {
        return cld->hypotheses(text, among);
    };
}

std::vector<int64_t> sources(const json& object) {
    return object.contains("sources") ? object.at("sources").get<std::vector<int64_t>>() : std::vector<int64_t>{};
}

// A missing "at" and an explicit null both mean no time. Any other value must be a number, or the
// JSON library throws.
std::optional<double> at(const json& object) {
    if (!object.contains("at") || object.at("at").is_null()) return std::nullopt;
    return object.at("at").get<double>();
}

// A key that is absent gives an empty list. An item without "text" throws, while owner, context,
// sources and time may be left out.
std::vector<MeetingNotes::Item> items(const json& notes, const char* key) {
    std::vector<MeetingNotes::Item> made;
    for (const auto& item : notes.value(key, json::array())) {
        MeetingNotes::Item one;
        one.text = item.at("text").get<std::string>();
        if (item.contains("owner")) one.owner = item.at("owner").get<std::string>();
        if (item.contains("context")) one.context = item.at("context").get<std::string>();
        one.sources = sources(item);
        one.at = at(item);
        made.push_back(std::move(one));
    }
    return made;
}

// The notes of the test JSON: the fields of MeetingNotes by their own names.
MeetingNotes notesFrom(const json& notes) {
    // Required fields are read with at(), which throws when they are missing, and optional ones
    // with value() and a default. A topic therefore needs a title but can lack a gist and points,
    // and a point counts as not decided unless it says so.
    std::vector<MeetingNotes::Topic> topics;
    for (const auto& topic : notes.value("topics", json::array())) {
        std::vector<MeetingNotes::Point> points;
        for (const auto& point : topic.value("points", json::array()))
            points.push_back(
                {point.at("text").get<std::string>(), point.value("decided", false), sources(point), at(point)});
        topics.push_back(MeetingNotes::Topic::made(topic.at("title").get<std::string>(), topic.value("gist", ""),
                                                   std::move(points), at(topic)));
    }
    std::vector<MeetingNotes::Word> words;
    for (const auto& word : notes.value("words", json::array()))
        words.push_back({word.at("best").get<std::string>(), word.value("heard", std::vector<std::string>{}),
                         sources(word), at(word)});
    std::vector<MeetingNotes::Stretch> unwritten;
    // Each stretch is a pair of numbers in an array, such as [60, 90], rather than an object.
    for (const auto& stretch : notes.value("unwritten", json::array()))
        unwritten.push_back(MeetingNotes::Stretch::between(stretch.at(0).get<double>(), stretch.at(1).get<double>()));
    std::optional<std::string> title;
    if (notes.contains("title")) title = notes.at("title").get<std::string>();
    return MeetingNotes(notes.value("summary", ""), items(notes, "todos"), items(notes, "decisions"),
                        items(notes, "questions"), items(notes, "keyPoints"), std::move(unwritten), title,
                        std::move(topics), std::move(words));
}

// Splits at commas and keeps empty pieces, so "A,,B" gives A, an empty string and B. Empty text
// gives an empty list instead of one empty piece.
std::vector<std::string> listed(const std::string& text) {
    std::vector<std::string> made;
    size_t from = 0;
    while (from <= text.size() && !text.empty()) {
        // Without a further comma the piece runs to the end of the text. The next start then lies
        // one past the size, which ends the loop.
        const auto comma = std::min(text.find(',', from), text.size());
        made.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return made;
}

int notesPage(const Script& script, std::ostream& out, std::ostream& err) {
    auto record = record::start(script, err);
    if (!record) return 2;
    std::ifstream file(argument(script, "notes", ""));
    // With exceptions turned off, bad JSON comes back as a discarded value, so an unopened file,
    // broken JSON and a value that is not an object share one message.
    const auto given = json::parse(file, nullptr, false);
    if (!file || given.is_discarded() || !given.is_object()) {
        err << "notes-page: --notes=FILE must name a JSON object of notes\n";
        return 2;
    }
    MeetingNotes notes;
    // Valid JSON can still lack a required field or hold the wrong type. That is caught here,
    // before anything is saved.
    try {
        notes = notesFrom(given);
    } catch (const json::exception& error) {
        err << "notes-page: " << error.what() << "\n";
        return 2;
    }
    const std::filesystem::path folder(argument(script, "folder", ""));
    const auto timeZone = argument(script, "time-zone", "UTC");
    // Any writer other than "online" counts as this computer, and the model option matters only
    // for the online one.
    const auto writer = argument(script, "writer", "online") == "online"
                            ? MeetingNotesWriter::online(argument(script, "model", "google/gemini"), *record->endedAt)
                            : MeetingNotesWriter::thisComputer(*record->endedAt, false);
    const auto page =
        MeetingFiles::notesPage(*record, notes, std::nullopt, std::nullopt, writer, std::nullopt, cld2(), timeZone);
    const MeetingStore store(folder.parent_path());
    // The page is saved first and its writer after it, both into the same folder.
    store.saveNotes(page, folder, MeetingPageRewrites(cld2()));
    store.saveNotesWriter(writer, folder);
    out << "saved " << MeetingStore::notesName << " (" << page.size() << " bytes)\n";
    return 0;
}

int names(const Script& script, std::ostream& out, std::ostream& err) {
    auto record = record::start(script, err);
    if (!record) return 2;
    const std::filesystem::path folder(argument(script, "folder", ""));
    std::vector<MeetingVoiceName> given = record->names;
    // Removes the voice's present name before the new one is added, so naming a voice again
    // replaces its entry. The names of other voices are kept.
    std::erase_if(given, [&](const MeetingVoiceName& name) {
        return std::to_string(name.voice) == argument(script, "voice", "2");
    });
    given.push_back({std::stoll(argument(script, "voice", "2")), argument(script, "name", ""),
                     argument(script, "you", "no") == "yes"});
    // The record must hold the new list before saveNames, which is given the record and not the
    // list.
    record->replaceNames(given);
    MeetingStore(folder.parent_path())
        .saveNames(*record, folder, argument(script, "time-zone", "UTC"), MeetingPageRewrites(cld2()));
    // Counts the names the record holds after the change, not just the one given.
    out << "named " << record->names.size() << " voice(s)\n";
    return 0;
}

// Unlike the other two commands this one loads no record itself; the store works from the folder
// and hands back the record if there is one.
int word(const Script& script, std::ostream& out, std::ostream& err) {
    const std::filesystem::path folder(argument(script, "folder", ""));
    const auto best = argument(script, "best", "");
    if (best.empty()) {
        err << "word: --best=SPELLING is needed\n";
        return 2;
    }
    // An empty or absent option becomes no value, so the store is not given an empty spelling as
    // the listed one.
    std::optional<std::string> shown;
    if (const auto typed = argument(script, "listed", ""); !typed.empty()) shown = typed;
    const bool use = argument(script, "use", "yes") == "yes";
    const auto record = MeetingStore(folder.parent_path())
                            .checkWord(best, listed(argument(script, "heard", "")), use, shown, folder, std::nullopt,
                                       argument(script, "time-zone", "UTC"), MeetingPageRewrites(cld2()));
    // A missing record is reported in the output line but still exits with zero.
    out << "answered " << best << (use ? ", used" : ", not used") << (record ? "" : "; no record") << "\n";
    return 0;
}

const CallRulesCommand notesPageCommand{
    "notes-page", "--folder=DIR --notes=FILE.json [--writer=online|mac] [--model=ID] [--time-zone=UTC]", notesPage};
const CallRulesCommand namesCommand{"names", "--folder=DIR [--voice=2] --name=NAME [--you=yes] [--time-zone=UTC]",
                                    names};
const CallRulesCommand wordCommand{
    "word", "--folder=DIR --best=SPELLING --heard=A,B [--use=yes|no] [--listed=SPELLING] [--time-zone=UTC]", word};

}  // namespace
}  // namespace corvane::callrules::notespage
