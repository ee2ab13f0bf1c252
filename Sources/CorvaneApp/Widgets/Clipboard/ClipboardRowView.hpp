#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "Clipboard/ClipboardItem.hpp"
#include "Clipboard/ClipboardShortcuts.hpp"

namespace corvane {

class ClipboardWidgetModel;
class PlainButton;

// One entry of the clipboard list: a thumbnail or symbol, the one-line preview in its kind's colour
// and font, the source application, the shortcut badge and, on the selected row, pin and delete.
// A picture entry's file is read and decoded off the main thread. The list adds choosing and
// hovering around it.
class ClipboardRowView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 32;

    ClipboardRowView(ClipboardWidgetModel& model, ClipboardItem item, bool isSelected, bool isFlashing,
                     std::optional<ClipboardShortcut> shortcut, QWidget* parent = nullptr);

    const ClipboardItem& item() const { return item_; }
    // Whether this is the list's chosen row (a screen reader reads it as selected).
    bool isSelected() const { return selected_; }
    // Whether this picture entry's file is gone (always false for other entries).
    bool isMissingPicture() const;
    bool hasDecodedPicture() const { return !decoded_.isNull(); }
    // The pixels the row holds of its picture: no more than its thumbnail shows.
    QSize decodedPictureSize() const { return decoded_.size(); }
    PlainButton* pinButton() const { return pin_; }
    PlainButton* deleteButton() const { return delete_; }

    QSize sizeHint() const override { return {300, rowHeight}; }
    QSize minimumSizeHint() const override { return {120, rowHeight}; }

signals:
    // The picture file was read (or could not be).
    void pictureLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadPicture();
    void placeButtons();

    QPointer<ClipboardWidgetModel> model_;
    ClipboardItem item_;
    bool selected_;
    bool flashing_;
    std::optional<ClipboardShortcut> shortcut_;
    // The picture as the thumbnail draws it, and the whole picture's size.
    struct Thumbnail {
        QImage image;
        QSize size;
    };
    QImage decoded_;
    QSize pictureSize_;
    PlainButton* pin_ = nullptr;
    PlainButton* delete_ = nullptr;
};

}  // namespace corvane
