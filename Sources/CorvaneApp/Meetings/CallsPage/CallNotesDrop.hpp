#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"

class QMimeData;

namespace corvane {

// Whether a recording dragged over the Calls page is taken, what the overlay shows while it
// hovers, and what happens when it is dropped. Only a local file counts: an address of anything
// else would have the reader fetch it. The name and length fill in as they are known; a length
// goes only to the drag that asked for it.
class CallNotesDrop final : public QObject {
    Q_OBJECT
public:
    // Finds a recording's length, on a pool thread; none when it cannot be told.
    using LengthOf = std::function<std::optional<double>(const std::filesystem::path&)>;

    CallNotesDrop(CallNotesLibrary& library, LengthOf lengthOf, QObject* parent = nullptr);

    // The first local file of a drag, when it has one.
    static std::optional<std::filesystem::path> firstFile(const QMimeData* data);
    bool acceptable(const QMimeData* data) const;
    // Each returns whether the event should be accepted.
    bool entered(const QMimeData* data);
    void left();
    bool dropped(const QMimeData* data);
    // How many drags have entered: the serial a late length must still match.
    uint64_t serial() const { return serial_; }

private:
    CallNotesLibrary& library_;
    LengthOf lengthOf_;
    uint64_t serial_ = 0;
};

// The overlay over the detail pane while a recording hovers: the title, the file's name and length
// once known, and the hint. It takes no clicks.
class CallNotesDropOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit CallNotesDropOverlay(QWidget* parent = nullptr);
    void setDropping(const CallNotesLibrary::Dropping& dropping);
    const CallNotesLibrary::Dropping& dropping() const { return dropping_; }
    QString chipText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CallNotesLibrary::Dropping dropping_;
};

// A recording's length read from its container by FFmpeg; none when it cannot be told.
std::optional<double> recordingLength(const std::filesystem::path& file);

}  // namespace corvane
