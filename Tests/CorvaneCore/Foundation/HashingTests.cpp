/*
 * Compares the hashes that hashAll makes of strings, vectors, optionals and maps: equal values
 * must agree, and a fixed set of unequal ones must differ.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Hashing.hpp"

namespace corvane {
namespace {

using detail::hashAll;
using Answers = std::optional<std::map<std::string, std::string>>;

TEST(Hashing, EqualValuesHashAlike) {
    Answers answers = std::map<std::string, std::string>{{"Which?", "A"}, {"Why?", "B"}};
    // The map orders its keys, so the pairs inserted the other way round make an equal value.
    Answers same = std::map<std::string, std::string>{{"Why?", "B"}, {"Which?", "A"}};
    EXPECT_EQ(hashAll(std::string("x"), answers), hashAll(std::string("x"), same));
    EXPECT_EQ(hashAll(std::vector<int>{1, 2}, std::optional<int>()),
              hashAll(std::vector<int>{1, 2}, std::optional<int>()));
}

TEST(Hashing, EveryMemberCounts) {
    using Map = std::map<std::string, std::string>;
    // An absent map and an empty one are different values and must not share a hash; the rest
    // differ in key, value or number of entries.
    const std::vector<Answers> values = {
        std::nullopt,         Map{},
        Map{{"Which?", "A"}}, Map{{"Which?", "B"}},
        Map{{"Other?", "A"}}, Map{{"Which?", "A"}, {"Why?", "B"}},
    };
    // j starts after i, so the six values give fifteen pairs, none compared twice.
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = i + 1; j < values.size(); ++j) {
            SCOPED_TRACE(std::to_string(i) + " vs " + std::to_string(j));
            EXPECT_NE(hashAll(values[i]), hashAll(values[j]));
        }
    // Order of members matters: ("a", "b") is not ("b", "a").
    EXPECT_NE(hashAll(std::string("a"), std::string("b")), hashAll(std::string("b"), std::string("a")));
}

}  // namespace
}  // namespace corvane
