#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Meetings/MeetingStore.hpp"

namespace corvane {

// The rules the store follows when it rewrites a call's page: a voice's label ("Person 2") becomes
// the name it was given, and a word answer drops the word's row from the words to check and, with
// a yes, puts the word in place of the forms it was heard as. Only whole words are replaced, so
// "Person 1" never touches "Person 12" and "Ana" never touches "Banana".
class StoredNotesRules final : public MeetingNotesRules {
public:
    std::string applyNames(std::string_view page, const MeetingRecord& record) const override;
    int useWord(std::string_view word, const std::vector<std::string>& forms, MeetingRecord& record) const override;
    std::string answer(std::string_view page, std::string_view word, const std::vector<std::string>& heard, bool use,
                       const std::optional<std::string>& listed) const override;

    // `text` with every whole-word `form` replaced by `by`; the number of replacements in `count`.
    static std::string replacedWords(std::string_view text, std::string_view form, std::string_view by,
                                     int* count = nullptr);
};

}  // namespace corvane
