#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Audio/AudioOutputDevice.hpp"
#include "CallDetection/OngoingCall.hpp"
#include "Foundation/Date.hpp"

// Values of the island's neighbours (calls, call notes, sound output, the drop box) as the island
// reads them: fields only. The areas that own them add their rules beside these.
namespace corvane {

struct CallNotesGlance {
    struct Ready {
        int64_t todos = 0;
        bool operator==(const Ready&) const = default;
    };
    struct Writing {
        bool operator==(const Writing&) const = default;
    };
    struct TooLittleSaid {
        bool operator==(const TooLittleSaid&) const = default;
    };
    struct Later {
        bool operator==(const Later&) const = default;
    };
    struct NotWritten {
        bool operator==(const NotWritten&) const = default;
    };
    std::variant<Ready, Writing, TooLittleSaid, Later, NotWritten> value;

    bool operator==(const CallNotesGlance&) const = default;
    bool isWriting() const { return std::holds_alternative<Writing>(value); }
    // The glance's words for the two endings without notes, which the notes panel says too.
    static std::string tooLittleSaidText();
    static std::string laterText();
    static std::string notWrittenText();
};

enum class DropWorkGlance { working, done };

// The tabs of the expanded island, in the order the top bar shows them. Their text values are the
// case names, except the shelf's, which is stored as "tray".
enum class IslandTab { home, dashboard, shelf, clipboard, calls, agents };

inline constexpr std::array<IslandTab, 6> kAllIslandTabs{IslandTab::home,      IslandTab::dashboard, IslandTab::shelf,
                                                         IslandTab::clipboard, IslandTab::calls,     IslandTab::agents};

std::string_view toString(IslandTab tab);
std::optional<IslandTab> parseIslandTab(std::string_view text);

// The symbol a tab is shown by; the home tab has none of its own.
std::string_view tabSymbol(IslandTab tab);

// Where a shelf item dragged out of the island can go, top to bottom on the shelf's rail.
enum class ShelfRailDestination { downloads, trash };

inline constexpr std::array<ShelfRailDestination, 2> kAllShelfRailDestinations{ShelfRailDestination::downloads,
                                                                               ShelfRailDestination::trash};

std::string_view toString(ShelfRailDestination destination);
std::optional<ShelfRailDestination> parseShelfRailDestination(std::string_view text);

// A battery reading, as the battery gutter shows it.
struct BatteryState {
    int percentage = 0;
    bool isCharging = false;
    bool isCharged = false;
    bool isPluggedIn = false;
    std::optional<int> minutesRemaining;
    bool operator==(const BatteryState&) const = default;
};

}  // namespace corvane
