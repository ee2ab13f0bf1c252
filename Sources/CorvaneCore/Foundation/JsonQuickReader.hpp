#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>

namespace corvane {

// A quick reader for the JSON that comes in all day (hook calls, the bridge's lines): one pass over
// the text straight into a value, without the general parser's per-character bookkeeping. It
// builds exactly the value nlohmann's parser would build (a positive whole number unsigned, a
// negative one signed, a later duplicate key in place of an earlier one), and it gives nullopt
// for anything it leaves to that parser: text that is not JSON (whose reason only the parser
// gives), a byte-order mark, a number that does not fit, nesting deeper than `depthLimit`. So a
// caller that falls back to the parser on nullopt gets the parser's value and errors unchanged.
std::optional<nlohmann::json> readJsonQuickly(std::string_view text, size_t depthLimit);

// The same reader for a caller that wants a few members of an object: one pass in which
// `picked[i]` becomes the value of the member named `keys[i]` (the last one where a name repeats,
// null where it is missing), and every other member is read and checked as readJsonQuickly reads
// it but never built. True exactly when readJsonQuickly would give an object for the text, and
// then each picked value equals that object's member. False (with `picked` left in any state) for
// everything else, so the caller falls back to the parser as it would for nullopt.
bool pickJsonMembersQuickly(std::string_view text, size_t depthLimit, std::span<const std::string_view> keys,
                            std::span<nlohmann::json> picked);

}  // namespace corvane
