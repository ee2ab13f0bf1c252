#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>
#include <optional>
#include <string>

namespace corvane {

// Asks call programs on the session bus whether they are in a call (CallAppState), never waiting
// for the answer: the call monitor asks once a second, and each ask sends the question again when
// none is out and gives the word of the last answer. Main thread only.
class CallAppBus final : public QObject {
    Q_OBJECT
public:
    explicit CallAppBus(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // The program's word as last heard: in a call or not; none for a program that is not asked,
    // or whose bus gave no word. Until its first answer a program that is asked counts as in no
    // call, so that one that holds the microphone out of a call is never taken for a call meanwhile.
    std::optional<bool> inCall(const std::string& programId);

signals:
    // An answer came back for the program (tests wait for it).
    void answered(const QString& programId);

private:
    struct State {
        std::optional<bool> word = false;
        bool asking = false;
    };
    void ask(const std::string& programId);

    QDBusConnection bus_;
    std::map<std::string, State> states_;
};

}  // namespace corvane
