#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"

namespace corvane {

void CallNotesController::stopSides(bool keeping, std::function<void(SidesStopped)> done) {
    if (!services_.sides.stop) {
        splittingVoices_ = false;
        return done({});
    }
    services_.sides.stop(keeping, std::move(done));
}

}  // namespace corvane
