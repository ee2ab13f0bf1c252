#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>

class QDropEvent;
class QMimeData;
class QWidget;

namespace corvane {

// The private drag types of the arrange mode: a widget block carries its widget's id, a rail chip
// its button's raw value. Text from elsewhere never matches them.
inline constexpr const char* kWidgetDragType = "application/x-corvane-widget";
inline constexpr const char* kControlDragType = "application/x-corvane-system-control";

// The payload of a given private type, or none.
std::optional<std::string> dragPayload(const QMimeData* data, const char* type);

// The drags of one arrange mode. run() starts a drag of `payload` under `type` from `source`, with
// the title as its preview, and returns when it ends. While one runs, the views that share this
// object and want to rebuild wait for `finished`, so the source is never destroyed under its own
// drag. The arrange mode owns it and hands it to its parts.
class ArrangeDrag final : public QObject {
    Q_OBJECT
public:
    explicit ArrangeDrag(QObject* parent = nullptr) : QObject(parent) {}

    void run(QWidget* source, const char* type, const std::string& payload, const QString& title);
    bool running() const { return running_ > 0; }

signals:
    void finished();

private:
    int running_ = 0;
};

}  // namespace corvane
