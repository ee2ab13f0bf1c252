/*
 * Four threads each make 2000 identifiers at the same time, and once all have joined, a single
 * pass checks the form of each string and collects the distinct ones.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/RandomIdentifier.hpp"

namespace {

TEST(RandomIdentifier, VersionFourUpperCaseAndNeverRepeatedAcrossThreads) {
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::vector<std::vector<std::string>> made(4);
    std::vector<std::thread> threads;
    for (auto& list : made)
        threads.emplace_back([&list] {
            for (int i = 0; i < 2000; ++i) list.push_back(corvane::RandomIdentifier::uuid());
        });
    for (auto& thread : threads) thread.join();
    std::set<std::string> seen;
    for (const auto& list : made)
        for (const auto& id : list) {
            ASSERT_TRUE(std::regex_match(id, form)) << id;
            seen.insert(id);
        }
    // The set drops duplicates, so one repeat, within a thread or between two, leaves fewer than 4
    // * 2000 = 8000.
    EXPECT_EQ(seen.size(), 8000u);
}

}  // namespace
