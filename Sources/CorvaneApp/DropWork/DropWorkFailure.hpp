#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane::DropWork {

// What went wrong with one input of a drop-box choice, as the runner and its workers name it. The
// sentence of each case is the drop work result's reason of the same name.
class Failure : public std::runtime_error {
public:
    enum class Case { unreadable, unwritable, noWords, noSpeech, noSubject, noSound, alreadySmall };

    explicit Failure(Case failure);
    Case failure() const { return failure_; }
    // The sentence the person reads, localized.
    std::string sentence() const;
    bool operator==(const Failure& other) const { return failure_ == other.failure_; }

private:
    Case failure_;
};

std::string_view toString(Failure::Case failure);

}  // namespace corvane::DropWork
