#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The owner mark: a 32-digit hexadecimal token a person puts on their own machine through a
// corvane://this-mac-is-mine?mark=… link, sent with every batch of usage counts so that their
// numbers page can leave their own machines out.
struct OwnerMark {
    static constexpr std::string_view host = "this-mac-is-mine";
    static constexpr std::string_view fileName = "owner-mark";

    // The texts of the alert that asks whether to mark this machine.
    struct Question {
        std::string title;
        std::string message;
        std::optional<std::string> keep;
        std::string done;
        bool operator==(const Question&) const = default;
    };

    // The valid mark a marking link carries; nullopt for any other address.
    static std::optional<std::string> mark(std::string_view link);
    // Trimmed and lower-cased, exactly 32 ASCII hexadecimal digits; else nullopt.
    static std::optional<std::string> valid(std::string_view text);
    static Question question(std::string_view newMark, const std::optional<std::string>& current, bool sendsCounts);
};

}  // namespace corvane
