#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QTimer>
#include <vector>

#include "CorvaneApp/Services/QuitQuestion.hpp"
#include "CorvaneApp/Shell/QuitSignals.hpp"

using namespace corvane;

TEST(QuitSignalsTest, TermAndHupBecomeAQueuedQuitOnTheEventLoop) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QuitQuestion::resetForTesting();
    std::vector<int> received;
    bool insideHandlerCall = false;
    {
        QuitSignals quitSignals([&](int signal) {
            received.push_back(signal);
            if (received.size() == 2) QCoreApplication::quit();
        });
        ASSERT_TRUE(quitSignals.isInstalled());
        ::raise(SIGTERM);
        // Nothing ran inside the handler: the quit waits for the event loop.
        insideHandlerCall = !received.empty();
        ::raise(SIGHUP);
        QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    EXPECT_FALSE(insideHandlerCall);
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGHUP}));
    EXPECT_TRUE(QuitQuestion::systemIsEnding());  // a quit on these signals asks no question
    QuitQuestion::resetForTesting();
    // Once the object is gone the default disposition is back.
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}
