#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/MeetingStore.hpp"
#include "MeetingStore/TextLanguageReader.hpp"

namespace corvane {

// The rules the store follows when it rewrites a stored call: the given names put into the page
// (`MeetingNaming::apply`) and a word answer carried into the lines and the page
// (`MeetingWordCheck`). It holds the text-language reader that decides which second-person words
// the person's own voice takes; without one, the record's own languages decide.
class MeetingPageRewrites final : public MeetingNotesRules {
public:
    explicit MeetingPageRewrites(TextLanguageReader reader = {}) : reader_(std::move(reader)) {}

    std::string applyNames(std::string_view page, const MeetingRecord& record) const override;
    int useWord(std::string_view word, const std::vector<std::string>& forms, MeetingRecord& record) const override;
    std::string answer(std::string_view page, std::string_view word, const std::vector<std::string>& heard, bool use,
                       const std::optional<std::string>& listed) const override;

private:
    TextLanguageReader reader_;
};

}  // namespace corvane
