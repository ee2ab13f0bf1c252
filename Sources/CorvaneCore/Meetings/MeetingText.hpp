#pragma once

#include <string>
#include <string_view>

namespace corvane::MeetingText {

// Splits at white space (line breaks included) and joins the runs with one blank.
std::string oneLine(std::string_view text);

// The tidy of any text a model wrote: source citations such as "[S12]" or "(S3, S4)" go with the
// blanks before them, the text becomes one line, leading bullets and check boxes go.
std::string clean(std::string_view text);

// The comparison form of a text: lower-cased, every punctuation mark and symbol a space, split at
// white space and joined with single blanks.
std::string key(std::string_view text);

// Removes spaces (general category Zs and the tab) at both ends.
std::string trimmedSpaces(std::string_view text);

}  // namespace corvane::MeetingText
