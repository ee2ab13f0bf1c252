/*
 * Builds the function that a call pill asks for its room, backed by one display policy and one
 * panel reader that live as long as any copy of that function.
 */
#include "CorvaneApp/CompactSides/CallPillRoom.hpp"

#include <memory>

#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/TopPanelRoomReader.hpp"

namespace corvane {

namespace {

// The reader refers to the policy, so the two live together, in one place.
struct Room {
    Room(DefaultsStore& defaults, PanelWindowLayer& layer)
        : policy(defaults, nullptr), reader(TopPanelRoomReader::forDesktop(policy, layer)) {}
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // Must be declared before the reader, which is constructed from it.
    IslandDisplayPolicy policy;
    TopPanelRoomReader reader;
};

}  // namespace

std::function<std::optional<double>()> callPillBudget(DefaultsStore& defaults, PanelWindowLayer& layer,
                                                      std::function<Date()> now) {
    // Shared ownership because std::function copies its callable: copies then use one Room, which
    // itself cannot be copied.
    auto room = std::make_shared<Room>(defaults, layer);
    return [room, now = std::move(now)] { return room->reader.trailingBudget(now ? now() : Date::now()); };
}

}  // namespace corvane
