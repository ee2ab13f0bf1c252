#pragma once

#include <optional>
#include <string>

#include "CorvaneApp/Widgets/Clipboard/FormattedCopy.hpp"

namespace corvane {

// What keeps the program's own copies in the clipboard history: it writes the clipboard itself and
// records the text at once, with this program as the source, so that the history's own look at the
// clipboard does not take it a second time. The clipboard model implements it.
class OwnCopyKeeper {
public:
    virtual ~OwnCopyKeeper() = default;
    virtual void keepOwnCopy(const std::string& text, const std::optional<FormattedCopy>& formatted) = 0;
};

}  // namespace corvane
