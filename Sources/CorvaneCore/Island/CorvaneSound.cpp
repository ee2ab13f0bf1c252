/*
 * Maps each feedback sound to its text name, file name, importance and rank. Parsing searches the
 * list of all sounds through toString, so a new sound must join both the list and the switches.
 */
#include "Island/CorvaneSound.hpp"

namespace corvane {

std::string_view toString(CorvaneSound sound) {
    switch (sound) {
        case CorvaneSound::needsYou:
            return "needsYou";
        case CorvaneSound::done:
            return "done";
        case CorvaneSound::approved:
            return "approved";
        case CorvaneSound::wentWrong:
            return "wentWrong";
    }
    return {};
}

std::optional<CorvaneSound> parseCorvaneSound(std::string_view text) {
    for (CorvaneSound sound : kAllCorvaneSounds) {
        // The match is exact and case-sensitive: "Done" gives none.
        if (toString(sound) == text) return sound;
    }
    return std::nullopt;
}

std::string_view resourceName(CorvaneSound sound) {
    switch (sound) {
        case CorvaneSound::needsYou:
            return "CorvaneNeedsYou";
        case CorvaneSound::done:
            return "CorvaneDone";
        case CorvaneSound::approved:
            return "CorvaneApproved";
        case CorvaneSound::wentWrong:
            return "CorvaneWentWrong";
    }
    return {};
}

// Independent of rank: wentWrong is not important, yet outranks done.
bool isImportant(CorvaneSound sound) { return sound == CorvaneSound::needsYou || sound == CorvaneSound::done; }

// The ranks are distinct, so two different sounds cannot tie.
int rank(CorvaneSound sound) {
    switch (sound) {
        case CorvaneSound::needsYou:
            return 3;
        case CorvaneSound::done:
            return 1;
        case CorvaneSound::approved:
            return 0;
        case CorvaneSound::wentWrong:
            return 2;
    }
    return 0;
}

}  // namespace corvane
