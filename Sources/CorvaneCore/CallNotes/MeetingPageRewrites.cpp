/*
 * Forwards the store's rewriting rules to the functions of MeetingNaming and MeetingWordCheck,
 * adding nothing but the language reader, which applyNames alone passes on.
 */
#include "CallNotes/MeetingPageRewrites.hpp"

#include "CallNotes/MeetingNaming.hpp"
#include "CallNotes/MeetingWordCheck.hpp"

namespace corvane {

std::string MeetingPageRewrites::applyNames(std::string_view page, const MeetingRecord& record) const {
    return MeetingNaming::apply(record, page, reader_);
}

// Edits the record in place; the result counts changed transcript lines, narrowed from int64_t to
// int.
int MeetingPageRewrites::useWord(std::string_view word, const std::vector<std::string>& forms,
                                 MeetingRecord& record) const {
    return static_cast<int>(MeetingWordCheck::use(word, forms, record));
}

std::string MeetingPageRewrites::answer(std::string_view page, std::string_view word,
                                        const std::vector<std::string>& heard, bool use,
                                        const std::optional<std::string>& listed) const {
    return MeetingWordCheck::answer(page, word, heard, use, listed);
}

}  // namespace corvane
