#include "CorvaneApp/DropWork/DropWorkFailure.hpp"

#include "Island/DropBoxValues.hpp"

namespace corvane::DropWork {

std::string_view toString(Failure::Case failure) {
    switch (failure) {
        case Failure::Case::unreadable:
            return "unreadable";
        case Failure::Case::unwritable:
            return "unwritable";
        case Failure::Case::noWords:
            return "noWords";
        case Failure::Case::noSpeech:
            return "noSpeech";
        case Failure::Case::noSubject:
            return "noSubject";
        case Failure::Case::noSound:
            return "noSound";
        case Failure::Case::alreadySmall:
            return "alreadySmall";
    }
    return "unreadable";
}

Failure::Failure(Case failure) : std::runtime_error(std::string(toString(failure))), failure_(failure) {}

std::string Failure::sentence() const {
    switch (failure_) {
        case Case::unreadable:
            return DropWorkResult::unreadable();
        case Case::unwritable:
            return DropWorkResult::unwritable();
        case Case::noWords:
            return DropWorkResult::noWords();
        case Case::noSpeech:
            return DropWorkResult::noSpeech();
        case Case::noSubject:
            return DropWorkResult::noSubject();
        case Case::noSound:
            return DropWorkResult::noSound();
        case Case::alreadySmall:
            return DropWorkResult::alreadySmall();
    }
    return DropWorkResult::unreadable();
}

}  // namespace corvane::DropWork
