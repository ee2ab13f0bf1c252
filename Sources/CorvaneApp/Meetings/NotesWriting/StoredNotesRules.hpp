#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CallNotes/MeetingPageRewrites.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "MeetingStore/TextLanguageReader.hpp"

namespace corvane {

// The rules the app's store users hand the store: the core's rewrites of a stored call, with the
// page's language read by CLD2 unless another reader is given, so the voice the person marked as
// themselves takes the second-person word of the page's language.
class StoredNotesRules final : public MeetingNotesRules {
public:
    StoredNotesRules();
    explicit StoredNotesRules(TextLanguageReader reader);

    std::string applyNames(std::string_view page, const MeetingRecord& record) const override;
    int useWord(std::string_view word, const std::vector<std::string>& forms, MeetingRecord& record) const override;
    std::string answer(std::string_view page, std::string_view word, const std::vector<std::string>& heard, bool use,
                       const std::optional<std::string>& listed) const override;

private:
    MeetingPageRewrites rewrites_;
};

}  // namespace corvane
