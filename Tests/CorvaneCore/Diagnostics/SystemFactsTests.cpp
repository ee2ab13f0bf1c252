/*
 * Checks how raw text about the machine becomes one line for the system and one for the computer.
 * Two tests pass that text in directly, so their results don't depend on the host. The last one
 * asks the running system and can therefore check only the rough shape.
 */
#include <gtest/gtest.h>

#include "Diagnostics/SystemFacts.hpp"

namespace corvane {
namespace {

const char* kDebian =
    "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
    "ID=debian\n";

TEST(SystemFactsTests, SystemLineNamesDistributionVersionAndKernel) {
    EXPECT_EQ(SystemFacts::systemLine(kDebian, std::string("12.9\n"), "6.1.0-28-amd64"),
              "Debian GNU/Linux 12.9 (6.1.0-28-amd64)");
    // Without the separate version text, VERSION_ID fills in, giving 12 instead of 12.9.
    EXPECT_EQ(SystemFacts::systemLine(kDebian, std::nullopt, "6.1.0-28-amd64"), "Debian GNU/Linux 12 (6.1.0-28-amd64)");
    EXPECT_EQ(SystemFacts::systemLine("NAME=Fedora Linux\nVERSION_ID=40\n", std::nullopt, ""), "Fedora Linux 40");
    EXPECT_EQ(SystemFacts::systemLine("", std::nullopt, "6.9.1"), "Linux (6.9.1)");
    EXPECT_EQ(SystemFacts::osReleaseValue(kDebian, "ID"), "debian");
    EXPECT_EQ(SystemFacts::osReleaseValue(kDebian, "VERSION"), std::nullopt) << "VERSION_ID is another key";
}

TEST(SystemFactsTests, ComputerLineIsCutAtNulAndRepairedOrUnknown) {
    EXPECT_EQ(SystemFacts::computerLine(std::string("ThinkPad X1 Carbon Gen 9\n")), "ThinkPad X1 Carbon Gen 9");
    // The explicit length of 31 keeps the NUL after the 30 visible characters; built from the
    // literal alone, the string would stop before it.
    EXPECT_EQ(SystemFacts::computerLine(std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31)),
              "Raspberry Pi 4 Model B Rev 1.4");
    // Each invalid byte becomes its own U+FFFD, so two bad bytes give two replacement characters.
    EXPECT_EQ(SystemFacts::computerLine(std::string("Box \xff\xfe 1")), "Box \xEF\xBF\xBD\xEF\xBF\xBD 1");
    EXPECT_EQ(SystemFacts::computerLine(std::nullopt), "unknown");
    EXPECT_EQ(SystemFacts::computerLine(std::string("\n")), "unknown");
}

TEST(SystemFactsTests, TheRunningSystemHasANameAndAKernel) {
    const std::string system = SystemFacts::currentSystem();
    EXPECT_NE(system.find(" ("), std::string::npos) << system;
    EXPECT_FALSE(SystemFacts::currentComputer().empty());
}

}  // namespace
}  // namespace corvane
