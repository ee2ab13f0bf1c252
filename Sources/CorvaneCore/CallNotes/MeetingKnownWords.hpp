#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

// The names and words a person's meetings use, spelt the way the person spells them. Speech
// recognition hears them in its own spelling (lower case, without accents, or in pieces such as
// "zan zibar"); a table built for one call from the typed list and the call's names rewrites the
// call's lines so those words read as they should. Reads no setting: callers pass the stored list.
struct MeetingKnownWords {
    struct Entry {
        std::string spelling;
        int64_t pieces = 0;
        bool typed = false;
        bool operator==(const Entry&) const = default;
    };

    static constexpr size_t shortestJoined = 5;
    static constexpr size_t shortestRespelled = 4;
    static constexpr size_t longestSplit = 3;
    static constexpr size_t mostTyped = 200;
    static constexpr size_t mostNames = 150;
    // Where the person's typed words are kept in the settings.
    static constexpr std::string_view defaultsKey = "meetings.knownWords";

    std::map<std::string, Entry> entries;
    std::vector<std::string> spellings;

    MeetingKnownWords() = default;
    MeetingKnownWords(const std::vector<std::string>& typed, const std::vector<std::string>& names);
    // The typed list with the names of the call's voices, those of the earlier calls and the
    // call's invited people; the person's own voice is left out.
    static MeetingKnownWords forMeeting(const MeetingRecord& record, const std::vector<std::string>& typed,
                                        const std::vector<MeetingRecord>& earlier);

    bool isEmpty() const { return entries.empty(); }

    // Folded for case and diacritics, letters, marks and numbers only: "Café-Bar" gives "cafebar".
    static std::string key(std::string_view text);
    // The runs of letters and numbers: "rock'n'roll" has 3.
    static int64_t pieces(std::string_view text);
    static std::vector<std::string> tidied(const std::vector<std::string>& list);
    // The stored list after the person entered a text (split at commas, semicolons, line feeds).
    static std::vector<std::string> adding(std::string_view text, const std::vector<std::string>& list);
    static std::vector<std::string> removing(std::string_view word, const std::vector<std::string>& list);

    // Respells the record's lines and second-language lines; gives how many lines changed.
    int64_t respell(MeetingRecord& record) const;
    std::string respelled(std::string_view text) const;

    bool operator==(const MeetingKnownWords&) const = default;

private:
    struct Token {
        std::string text;
        std::string lead;
        std::string core;
        std::string trail;
    };
    void add(const std::string& spelling, bool typed);
    std::optional<std::string> replacement(const std::vector<Token>& tokens, size_t from, size_t count) const;
};

}  // namespace corvane
