#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"

#include <memory>

#include "Platform/TextLanguage/Cld2TextLanguage.hpp"

namespace corvane {

namespace {

TextLanguageReader cld2Reader() {
    // CLD2 keeps no state: one recogniser serves every copy of the reader.
    static const auto recogniser = std::make_shared<const Cld2TextLanguage>();
    return [cld2 = recogniser](std::string_view text, const std::vector<std::string>& among) {
        return cld2->hypotheses(text, among);
    };
}

}  // namespace

StoredNotesRules::StoredNotesRules() : rewrites_(cld2Reader()) {}

StoredNotesRules::StoredNotesRules(TextLanguageReader reader) : rewrites_(std::move(reader)) {}

std::string StoredNotesRules::applyNames(std::string_view page, const MeetingRecord& record) const {
    return rewrites_.applyNames(page, record);
}

int StoredNotesRules::useWord(std::string_view word, const std::vector<std::string>& forms,
                              MeetingRecord& record) const {
    return rewrites_.useWord(word, forms, record);
}

std::string StoredNotesRules::answer(std::string_view page, std::string_view word,
                                     const std::vector<std::string>& heard, bool use,
                                     const std::optional<std::string>& listed) const {
    return rewrites_.answer(page, word, heard, use, listed);
}

}  // namespace corvane
