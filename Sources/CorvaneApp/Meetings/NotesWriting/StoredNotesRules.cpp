#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"

#include <cctype>

namespace corvane {

namespace {

// Letters of any script count as word characters: every byte of a multi-byte UTF-8 sequence does.
bool isWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) || c == '_';
}

}  // namespace

std::string StoredNotesRules::replacedWords(std::string_view text, std::string_view form, std::string_view by,
                                            int* count) {
    if (form.empty()) return std::string(text);
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(form); at != std::string_view::npos; at = text.find(form, at + 1)) {
        if (at < from) continue;
        const bool startsWord = at == 0 || !isWordByte(text[at - 1]) || !isWordByte(form.front());
        const size_t end = at + form.size();
        const bool endsWord = end == text.size() || !isWordByte(text[end]) || !isWordByte(form.back());
        if (!startsWord || !endsWord) continue;
        out.append(text.substr(from, at - from));
        out.append(by);
        from = end;
        if (count) ++*count;
    }
    out.append(text.substr(from));
    return out;
}

std::string StoredNotesRules::applyNames(std::string_view page, const MeetingRecord& record) const {
    std::string text(page);
    for (const auto& name : record.names) {
        // The voice the person marked as themselves is stored without a name and reads "You".
        const std::string shown = name.isYou ? std::string(label(MeetingSpeaker::me)) : name.name;
        if (shown.empty()) continue;
        if (name.voice != MeetingRecord::otherSide) {
            text = replacedWords(text, MeetingRecord::personLabel(name.voice), shown);
        } else if (record.isInPerson()) {
            // The one unnumbered voice of a room owns its items as "Someone"; only the owner after
            // the item's dash is that label, the same word in the prose is not.
            const std::string owner = " \u2014 ";
            text = replacedWords(text, owner + std::string(MeetingRecord::someone), owner + shown);
        }
    }
    return text;
}

int StoredNotesRules::useWord(std::string_view word, const std::vector<std::string>& forms,
                              MeetingRecord& record) const {
    int changed = 0;
    const auto respell = [&](std::string& line) {
        int count = 0;
        for (const auto& form : forms)
            if (form != word) line = replacedWords(line, form, word, &count);
        return count > 0;
    };
    for (auto& segment : record.segments)
        if (respell(segment.text)) ++changed;
    for (auto& shadow : record.shadow) respell(shadow.segment.text);
    return changed;
}

std::string StoredNotesRules::answer(std::string_view page, std::string_view word,
                                     const std::vector<std::string>& heard, bool use,
                                     const std::optional<std::string>& listed) const {
    // The word's row of the check list is the line naming it in bold before "heard as".
    const std::string row = "**" + std::string(word) + "** \u2014 heard as ";
    std::string text;
    size_t from = 0;
    while (from < page.size()) {
        size_t end = page.find('\n', from);
        const size_t next = end == std::string_view::npos ? page.size() : end + 1;
        const std::string_view line = page.substr(from, next - from);
        if (line.find(row) == std::string_view::npos) text.append(line);
        from = next;
    }
    // A typed word stands for what was heard as much as the suggested one.
    const std::string_view placed = listed && !listed->empty() ? std::string_view(*listed) : word;
    if (use || (listed && !listed->empty()))
        for (const auto& form : heard)
            if (form != placed) text = replacedWords(text, form, placed);
    return text;
}

}  // namespace corvane
