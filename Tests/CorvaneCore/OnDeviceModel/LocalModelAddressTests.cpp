/*
 * Pins which typed addresses of a model server are stored, and which sentence refuses the others.
 * check() returns the text to store, a refusal or neither, and usable() must agree with whether
 * there is something to store. A malformed address and one that points to another computer get
 * different sentences.
 */
#include <gtest/gtest.h>

#include "OnDeviceModel/LocalModelAddress.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// The refusals are compared as English sentences, so the language is set before the first check.
// What is stored is the typed text with its outer white space gone: letter case, a closing slash
// and a path stay.
TEST(LocalModelAddressCheck, OnlyALoopbackServerWithItsPortIsStored) {
    l10n::setUp("en");
    const std::string form = "Type the server's address with its port, like http://127.0.0.1:8080.";
    const std::string elsewhere = "Only a server on this computer is used: localhost or 127.0.0.1, with its port.";
    struct Case {
        std::string typed;
        std::optional<std::string> stored;
        std::optional<std::string> refusal;
    };
    // Blank input is accepted with nothing stored. Ports run from 1 to 65535, so 0 and 65536 are
    // errors of form. A host that merely starts like a loopback one, such as
    // localhost.example.com, is elsewhere.
    const std::vector<Case> cases{
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", std::nullopt},
        {"  http://localhost:11434/ ", "http://localhost:11434/", std::nullopt},
        {"HTTP://LocalHost:8080", "HTTP://LocalHost:8080", std::nullopt},
        {"https://127.1.2.3:443/base", "https://127.1.2.3:443/base", std::nullopt},
        {"http://[::1]:8080", "http://[::1]:8080", std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"http://", std::nullopt, form},
        {"http://:8080", std::nullopt, form},
        {"http://127.0.0.1", std::nullopt, form},
        {"http://[::1]", std::nullopt, form},
        {"http://localhost:", std::nullopt, form},
        {"http://localhost:0", std::nullopt, form},
        {"http://localhost:65536", std::nullopt, form},
        {"http://localhost:80a", std::nullopt, form},
        {"127.0.0.1:8080", std::nullopt, form},
        {"ftp://127.0.0.1:21", std::nullopt, form},
        {"http://user@127.0.0.1:8080", std::nullopt, form},
        {"http://127.0.0.1:8080/v1?key=1", std::nullopt, form},
        {"http://127.0.0.1:8080/a b", std::nullopt, form},
        {"http://example.com:8080", std::nullopt, elsewhere},
        {"http://192.168.1.4:8080", std::nullopt, elsewhere},
        {"http://127.0.0.256:8080", std::nullopt, elsewhere},
        {"http://127.0.0:8080", std::nullopt, elsewhere},
        {"http://localhost.example.com:8080", std::nullopt, elsewhere},
        {"http://127.0.0.1:8080/" + std::string(10 * 1024, 'a'), std::nullopt,
         "That's too long for an address on this computer."},
    };
    for (const Case& c : cases) {
        // One address has over 10 KiB, so the trace shows its first 60 characters.
        SCOPED_TRACE(c.typed.substr(0, 60));
        const auto verdict = LocalModelAddress::check(c.typed);
        EXPECT_EQ(verdict.stored, c.stored);
        EXPECT_EQ(verdict.refusal, c.refusal);
        // Accepted means not refused, which isn't the same as usable: blank input is accepted but
        // gives no address to use.
        EXPECT_EQ(verdict.accepted, !c.refusal.has_value());
        EXPECT_EQ(LocalModelAddress::usable(c.typed), c.stored.has_value());
    }
}

}  // namespace
}  // namespace corvane
