#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"

namespace corvane {

CallNotesLibrary::CallNotesLibrary(QObject* parent) : QObject(parent) {}

std::string_view toString(CallNotesLibrary::Tab tab) {
    switch (tab) {
        case CallNotesLibrary::Tab::notes:
            return "notes";
        case CallNotesLibrary::Tab::transcript:
            return "transcript";
    }
    return "notes";
}

}  // namespace corvane
