#pragma once

#include <QWidget>
#include <functional>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesDrop.hpp"

class QStackedWidget;

namespace corvane {

class CallNotesDetail;
class CallNotesEmpty;
class CallNotesSidebar;

// The Calls page of the main window: the calls by day beside the chosen call, the empty states, the
// drop overlay over the detail and a drop target over the whole page. Everything it shows comes
// from the library.
class CallNotesView final : public QWidget {
    Q_OBJECT
public:
    // Makes the naming sheet of a call in place of the Who's who sheet, as a test or gallery wants it.
    using NamingSheet =
        std::function<QWidget*(CallNotesLibrary& library, const CallNotesLibrary::Call& call, QWidget* parent)>;
    static NamingSheet& namingSheet();

    CallNotesView(CallNotesLibrary& library, std::function<bool()> reduceMotion = {},
                  CallNotesDrop::LengthOf lengthOf = recordingLength, QWidget* parent = nullptr);

    CallNotesSidebar* sidebar() const { return sidebar_; }
    CallNotesDetail* detail() const { return detail_; }
    CallNotesDropOverlay* overlay() const { return overlay_; }
    CallNotesDrop& drop() { return *drop_; }
    // The empty state shown now, if any.
    CallNotesEmpty* empty() const { return empty_; }
    QSize minimumSizeHint() const override { return {640, 420}; }

    void sync();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void placeOverlay();
    void showSheet();
    void showDropping();

    CallNotesLibrary& library_;
    std::function<bool()> reduceMotion_;
    CallNotesSidebar* sidebar_;
    QStackedWidget* area_;
    CallNotesDetail* detail_;
    CallNotesEmpty* empty_ = nullptr;
    QWidget* blank_;
    CallNotesDropOverlay* overlay_;
    CallNotesDrop* drop_;
    QWidget* sheet_ = nullptr;
};

}  // namespace corvane
