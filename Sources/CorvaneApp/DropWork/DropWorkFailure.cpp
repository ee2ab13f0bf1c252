/*
 * Gives each failure case two texts: a fixed name, which what() carries, and the sentence the
 * person reads, taken from the drop work result.
 */
#include "CorvaneApp/DropWork/DropWorkFailure.hpp"

#include "Foundation/EnumNames.hpp"
#include "Island/DropBoxValues.hpp"

namespace corvane::DropWork {

namespace {
constexpr EnumNames<Failure::Case, 7> kFailureNames{{
    {Failure::Case::unreadable, "unreadable"},
    {Failure::Case::unwritable, "unwritable"},
    {Failure::Case::noWords, "noWords"},
    {Failure::Case::noSpeech, "noSpeech"},
    {Failure::Case::noSubject, "noSubject"},
    {Failure::Case::noSound, "noSound"},
    {Failure::Case::alreadySmall, "alreadySmall"},
}};
}  // namespace

// A value missing from the table reads as "unreadable", matching the fallback at the end of
// sentence().
std::string_view toString(Failure::Case failure) { return enumName(kFailureNames, failure).value_or("unreadable"); }

Failure::Failure(Case failure) : std::runtime_error(std::string(toString(failure))), failure_(failure) {}

std::string Failure::sentence() const {
    // There is no default label, so a compiler that checks enum switches can point out a case
    // added without its sentence.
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
