#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "MeetingStore/MeetingPage.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

// What a call's notes page offers: a rewrite online, and which explanation an empty page shows.
struct CallNotesOffers {
    enum class Redo { rewritesOnline };
    enum class Empty { turnOnLocalModel, cantWriteNotes };

    // The online notes service as the caller sees it.
    struct Online {
        bool exists = false;
        bool settingOn = false;
        static Online none() { return {}; }
        bool operator==(const Online&) const = default;
    };

    std::optional<Redo> redo;
    std::optional<Empty> empty;

    static CallNotesOffers of(const MeetingRecord& record, const std::optional<std::string>& page,
                              const Online& online);
    static std::optional<Empty> emptyOf(std::string_view page);

    bool operator==(const CallNotesOffers&) const = default;
};

// A notice paragraph the writers put at the top of a notes page, shown as a banner instead of text.
struct CallNotesNotice {
    struct WaitingForService {
        std::string text;
        bool operator==(const WaitingForService&) const = default;
    };
    struct WaitingForNetwork {
        std::string text;
        bool operator==(const WaitingForNetwork&) const = default;
    };
    struct ImprovedOnline {
        std::string text;
        bool operator==(const ImprovedOnline&) const = default;
    };
    struct NoModel {
        bool operator==(const NoModel&) const = default;
    };
    // The notes were not written (the model did not answer, was stopped, or gave nothing usable);
    // `reason` as the page gives it, empty when it gives none.
    struct NotWritten {
        std::string reason;
        bool operator==(const NotWritten&) const = default;
    };
    std::variant<WaitingForService, WaitingForNetwork, ImprovedOnline, NoModel, NotWritten> value;

    static std::optional<CallNotesNotice> of(std::string_view text);
    // Without spaces and tabs at the ends and without one pair of surrounding "_" or "*".
    static std::string plain(std::string_view text);
    static std::pair<std::vector<CallNotesNotice>, std::vector<MeetingPage::Section>> split(
        const std::vector<MeetingPage::Section>& sections);

    bool operator==(const CallNotesNotice&) const = default;
};

}  // namespace corvane
