#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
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

}  // namespace corvane
