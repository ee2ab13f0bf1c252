/*
 * Keeps the last answer of each program and refreshes it with asynchronous D-Bus calls. inCall()
 * returns the stored word and starts a call through ask() when none is out; the reply handler
 * stores the new word for a later inCall() to return. The asking flag holds each program to one
 * call in flight.
 */
#include "Platform/CallApps/CallAppBus.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include "CallDetection/CallAppState.hpp"

namespace corvane {

CallAppBus::CallAppBus(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

std::optional<bool> CallAppBus::inCall(const std::string& programId) {
    if (!CallAppState::question(programId)) return std::nullopt;
    auto& state = states_[programId];
    // ask() writes to this same map entry, which std::map keeps in place, so on a disconnected bus
    // the return below already gives no word.
    if (!state.asking) ask(programId);
    return state.word;
}

void CallAppBus::ask(const std::string& programId) {
    const auto question = CallAppState::question(programId);
    if (!question) return;
    if (!bus_.isConnected()) {
        states_[programId].word = std::nullopt;
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromStdString(question->service), QString::fromStdString(question->path),
        QString::fromStdString(question->interface), QString::fromStdString(question->method));
    states_[programId].asking = true;
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(call, static_cast<int>(CallAppState::patience * 1000)), this);
    // A timeout or a failed call finishes the watcher too, as an error reply, so asking is cleared
    // and the next inCall() can ask again.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, programId](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusMessage reply = done->reply();
        CallAppState::Answer answer;
        if (reply.type() == QDBusMessage::ReplyMessage) {
            const auto arguments = reply.arguments();
            answer.text = arguments.isEmpty() ? std::string() : arguments.first().toString().toStdString();
        } else {
            answer.error = reply.errorName().toStdString();
        }
        auto& state = states_[programId];
        state.asking = false;
        state.word = CallAppState::inCall(answer);
        emit answered(QString::fromStdString(programId));
    });
}

}  // namespace corvane

#include "moc_CallAppBus.cpp"
