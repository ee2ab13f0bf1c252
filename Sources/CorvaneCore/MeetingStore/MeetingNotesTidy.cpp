/*
 * Cleans meeting notes while they are being constructed, dropping blank entries and repeated items
 * or points. The constructor sends each list through its tidy helper, then settles repeats between
 * lists with one shared set of keys, so the order of its steps matters. Repeats are found by
 * MeetingText::key, not by raw text. The other functions make a topic with a time, merge spans
 * that have no notes and word the sentence for such a span.
 */
#include <algorithm>
#include <set>

#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingText.hpp"

namespace corvane {

namespace {

std::optional<std::string> present(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::vector<MeetingNotes::Item> tidyItems(std::vector<MeetingNotes::Item> given) {
    std::vector<MeetingNotes::Item> kept;
    std::vector<std::string> keys;
    for (auto& item : given) {
        item.text = MeetingText::clean(item.text);
        if (item.owner) item.owner = present(MeetingText::clean(*item.owner));
        if (item.context) item.context = present(MeetingText::line(*item.context));
        if (item.text.empty()) continue;
        auto key = MeetingText::key(item.text);
        auto earlier = std::find(keys.begin(), keys.end(), key);
        // keys and kept grow together, so a key's position is also its item's index. The first
        // item stays and only gains an owner it lacked: "Send plan", then "Send plan" owned by
        // Ana, leaves one item owned by Ana. The repeat's context and time are dropped.
        if (earlier != keys.end()) {
            auto& first = kept[static_cast<size_t>(earlier - keys.begin())];
            if (!first.owner) first.owner = item.owner;
            continue;
        }
        keys.push_back(std::move(key));
        kept.push_back(std::move(item));
    }
    return kept;
}

std::vector<MeetingNotes::Item> without(std::vector<MeetingNotes::Item> items, const std::set<std::string>& taken) {
    std::erase_if(items, [&](const MeetingNotes::Item& item) { return taken.contains(MeetingText::key(item.text)); });
    return items;
}

void take(std::set<std::string>& taken, const std::vector<MeetingNotes::Item>& items) {
    for (const auto& item : items) taken.insert(MeetingText::key(item.text));
}

std::optional<double> earliest(const std::vector<MeetingNotes::Point>& points) {
    std::optional<double> found;
    for (const auto& point : points)
        if (point.at && (!found || *point.at < *found)) found = point.at;
    return found;
}

std::vector<MeetingNotes::Topic> tidyTopics(std::vector<MeetingNotes::Topic> given) {
    std::vector<MeetingNotes::Topic> kept;
    for (auto& topic : given) {
        std::vector<MeetingNotes::Point> points;
        std::set<std::string> keys;
        for (auto& point : topic.points) {
            point.text = MeetingText::line(point.text);
            // insert reports false for a key already seen, which drops the repeat. The set is new
            // for each topic, so two topics may hold the same point.
            if (point.text.empty() || !keys.insert(MeetingText::key(point.text)).second) continue;
            points.push_back(std::move(point));
        }
        topic.title = MeetingText::line(topic.title);
        if (topic.title.empty() || points.empty()) continue;
        topic.gist = MeetingText::clean(topic.gist);
        // The earliest timed point overrides the given time: points at 90 and 40 give 40. If no
        // point has a time, the given one stays.
        if (auto at = earliest(points)) topic.at = at;
        topic.points = std::move(points);
        kept.push_back(std::move(topic));
    }
    return kept;
}

std::vector<MeetingNotes::Word> tidyWords(std::vector<MeetingNotes::Word> given) {
    std::vector<MeetingNotes::Word> kept;
    for (auto& word : given) {
        word.best = MeetingText::clean(word.best);
        std::vector<std::string> heard;
        for (const auto& form : word.heard)
            if (auto cleaned = MeetingText::clean(form); !cleaned.empty()) heard.push_back(std::move(cleaned));
        word.heard = std::move(heard);
        // A correction needs both the right word and at least one heard form left after cleaning.
        if (word.best.empty() || word.heard.empty()) continue;
        kept.push_back(std::move(word));
    }
    return kept;
}

}  // namespace

MeetingNotes::Topic MeetingNotes::Topic::made(std::string title, std::string gist, std::vector<Point> points,
                                              std::optional<double> at) {
    // Here a given time wins over the points. They must be read before the next line moves them
    // away.
    if (!at) at = earliest(points);
    return Topic{std::move(title), std::move(gist), std::move(points), at};
}

MeetingNotes::MeetingNotes(std::string_view summary, std::vector<Item> todos, std::vector<Item> decisions,
                           std::vector<Item> questions, std::vector<Item> keyPoints, std::vector<Stretch> unwritten,
                           const std::optional<std::string>& title, std::vector<Topic> topics, std::vector<Word> words)
    : title_(MeetingNotes::title(title)) {
    this->topics = tidyTopics(std::move(topics));
    this->words = tidyWords(std::move(words));
    this->summary = MeetingText::clean(summary);
    this->unwritten = Stretch::merged(std::move(unwritten));
    this->todos = tidyItems(std::move(todos));
    // Decisions give way to to-dos, and key points to to-dos, decisions and questions. Each list
    // is tidied before its keys are taken, so the keys come from cleaned text.
    std::set<std::string> taken;
    take(taken, this->todos);
    this->decisions = without(tidyItems(std::move(decisions)), taken);
    take(taken, this->decisions);
    this->questions = tidyItems(std::move(questions));
    take(taken, this->questions);
    this->keyPoints = without(tidyItems(std::move(keyPoints)), taken);
}

std::vector<MeetingNotes::Stretch> MeetingNotes::Stretch::merged(std::vector<Stretch> stretches) {
    for (auto& stretch : stretches) stretch = between(stretch.start, stretch.end);
    // Ordering by start lets the loop compare each stretch with the last result alone.
    std::stable_sort(stretches.begin(), stretches.end(),
                     [](const Stretch& a, const Stretch& b) { return a.start < b.start; });
    std::vector<Stretch> result;
    for (const auto& stretch : stretches) {
        // Gaps of up to 1.0 are closed: 10 to 20 and 21 to 30 become 10 to 30, but 22 to 30 would
        // stay apart. max keeps the later end when one stretch lies inside another.
        if (!result.empty() && stretch.start <= result.back().end + 1.0) {
            result.back().end = std::max(result.back().end, stretch.end);
        } else {
            result.push_back(stretch);
        }
    }
    return result;
}

std::string MeetingNotes::Stretch::sentence(const std::function<std::string(double)>& clock) const {
    std::string from = clock(start);
    std::string to = clock(end);
    return "Couldn't write notes for " + from + "\u2013" + to + ". The transcript has it all.";
}

}  // namespace corvane
