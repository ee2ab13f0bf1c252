#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Services/PrivateCalendarStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// A test beside the real evolution-data-server: a temporary home, a private session bus that this
// process joins (its settings kept in memory) and the store's services, which the test starts once
// it has seeded its calendars. Where the store is not installed, the test is skipped or fails, as it
// asks; this program's own bus connection is closed at the end, before the bus goes.
class CalendarServiceTest : public ::testing::Test {
protected:
    enum class WhenMissing { skip, fail };
    explicit CalendarServiceTest(WhenMissing missing = WhenMissing::fail) : missing_(missing) {}

    void SetUp() override {
        if (!PrivateCalendarStore::isInstalled()) {
            if (missing_ == WhenMissing::skip)
                GTEST_SKIP() << "evolution-data-server is not installed (scripts/bootstrap installs it)";
            FAIL() << "evolution-data-server is not installed (scripts/bootstrap installs it)";
        }
        ensureApplication();
        ASSERT_TRUE(bus.start()) << bus.why();
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
    }

    void TearDown() override {
        if (PrivateCalendarStore::isInstalled()) PrivateCalendarStore::closeOwnConnection();
    }

    // Whether SetUp left the test to run.
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    TemporaryHome home;
    PrivateBus bus;
    PrivateCalendarStore eds;

private:
    WhenMissing missing_;
};

}  // namespace corvane::test
