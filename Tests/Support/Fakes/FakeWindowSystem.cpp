/*
 * Activating succeeds for any id, even one not in `windows`.
 */
#include "Support/Fakes/FakeWindowSystem.hpp"

namespace corvane::test {

bool FakeWindowSystem::activate(WindowId id) {
    activated.push_back(id);
    active = id;
    return true;
}

}  // namespace corvane::test
