// The microphone probe against private PulseAudio servers.
#include <gtest/gtest.h>

#include "Platform/Permissions/PermissionProbe.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace std::chrono_literals;

TEST(PermissionProbes, MicrophoneIsACaptureSourceOnTheSoundServer) {
    corvane::test::TemporaryFolder folder;
    // No server at that address: nothing reachable, quickly.
    EXPECT_FALSE(probes::soundSourceReachable("unix:" + (folder.path() / "sound.sock").string(), 2000ms));

    // The server may take a moment to set its sources up after it takes connections.
    auto reachable = [](const std::string& address, bool expected) {
        return corvane::test::waitUntil([&] { return probes::soundSourceReachable(address, 500ms) == expected; }, 55s);
    };
    {
        // Only the monitor of an output: no microphone.
        corvane::test::PrivateSoundServer server;
        if (!server.start()) FAIL() << server.why();
        EXPECT_TRUE(reachable(server.address(), false));
    }
    corvane::test::PrivateSoundServer server;
    ASSERT_TRUE(server.start({.microphone = true})) << server.why();
    EXPECT_TRUE(reachable(server.address(), true));
}
