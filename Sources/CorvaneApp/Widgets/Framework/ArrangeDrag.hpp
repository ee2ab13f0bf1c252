#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

class QMimeData;
class QMouseEvent;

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

// Whether a move of the mouse pressed at `pressedAt` begins a drag: the left button held past the
// desktop's drag distance. Then the press is used up, so that one press starts one drag.
bool dragBegins(const QMouseEvent* event, std::optional<QPoint>& pressedAt);

// A part of the arrange mode that takes its drags (a block, a column, a chip, a row of chips): it
// accepts a drag it `takesDrag`, is marked while the drag is over it and hands the drop on. A drag
// it refuses passes to the part below.
class ArrangeDropTarget : public QWidget {
public:
    explicit ArrangeDropTarget(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

protected:
    virtual bool takesDrag(const QMimeData* data) const = 0;
    virtual void markDrop(bool over) = 0;
    // Whether the drop was taken; one refused writes nothing.
    virtual bool takeDrop(const QMimeData* data) = 0;

    void dragEnterEvent(QDragEnterEvent* event) final;
    void dragMoveEvent(QDragMoveEvent* event) final;
    void dragLeaveEvent(QDragLeaveEvent* event) final;
    void dropEvent(QDropEvent* event) final;
};

}  // namespace corvane
