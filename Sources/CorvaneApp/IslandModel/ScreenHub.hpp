#pragma once

#include <QObject>
#include <QPointer>
#include <string>

class QScreen;

namespace corvane {

// The app's one place where screen-parameter changes and the island's display notifications are
// announced. Screen changes (a screen added or removed, the primary changed, a screen's geometry or
// available geometry changed) are coalesced to one signal per event-loop pass, so a reconfiguration
// that touches several screens re-places each window once.
class ScreenHub final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* displayPolicyNotice = "corvane.displayPolicyChanged";
    static constexpr const char* surfaceDidChange = "corvane.surfaceChanged";

    explicit ScreenHub(QObject* parent = nullptr);

    // Posts one of the two names above; other names are ignored.
    void post(const std::string& name);
    // Announces a screen-parameter change at the end of this event-loop pass.
    void postScreenParametersChanged();

signals:
    void screenParametersChanged();
    void displayPolicyChanged();
    void notchSurfaceDidChange();

private:
    void watch(QScreen* screen);

    bool pending_ = false;
};

}  // namespace corvane
