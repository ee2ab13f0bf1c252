/*
 * Draws one entry of the clipboard list by hand in paintEvent and lays real buttons, pin and
 * delete, over the drawing. Its choice, flash, shortcut and entry are fixed when the row is made,
 * so a change to one of them needs a new row. paintEvent and placeButtons both work out the
 * right-hand side from the same constants, and a change to one has to be made in the other. A
 * picture is read off the main thread; until it comes back the row paints a symbol, and the
 * update() that follows brings the thumbnail in.
 */
#include "CorvaneApp/Widgets/Clipboard/ClipboardRowView.hpp"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <filesystem>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// With these values the thumbnail spans x 9 to 35 and the main line starts at 44, one kSpacing
// after it.
constexpr double kPaddingX = 9;
constexpr double kSpacing = 9;
constexpr double kThumbWidth = 26;
constexpr double kThumbHeight = 20;
constexpr double kButton = 20;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// text() is asked first, so the kind of text is looked at only for an entry that has text.
bool isCode(const ClipboardItem& item) { return item.text() && item.textKind() == ClipboardTextKind::code; }

QFont previewFont(const ClipboardItem& item) {
    return isCode(item) ? Theme::scaledMonospacedFont(12, QFont::Medium) : Theme::scaledFont(11.5, QFont::Normal);
}

// Both buttons share this look and its kButton square, which lets the layout and the drawing
// reserve the same width for either.
PlainButton::Look iconLook(const std::string& symbol, const QColor& tint) {
    PlainButton::Look look;
    look.font = Theme::scaledFont(10, QFont::Medium);
    look.symbol = symbol;
    look.symbolSize = 10;
    look.tint = tint;
    look.width = int(kButton);
    look.height = int(kButton);
    return look;
}

// A row reads as a list's entry that can be chosen, and as selected while it is the chosen one.
class RowAccessible final : public QAccessibleWidget {
public:
    explicit RowAccessible(ClipboardRowView* row) : QAccessibleWidget(row, QAccessible::ListItem), row_(row) {}
    // Worked out on each request on top of the base state, so visibility, focus and the rest stay
    // as Qt reports them.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row_->isSelected();
        return state;
    }

private:
    ClipboardRowView* row_;
};

// Qt offers this factory objects of other classes too; the null answer tells it to look elsewhere
// for their interface.
QAccessibleInterface* rowAccessible(const QString&, QObject* object) {
    if (auto* row = qobject_cast<ClipboardRowView*>(object)) return new RowAccessible(row);
    return nullptr;
}

}  // namespace

ClipboardRowView::ClipboardRowView(ClipboardWidgetModel& model, ClipboardItem item, bool isSelected, bool isFlashing,
                                   std::optional<ClipboardShortcut> shortcut, QWidget* parent)
    : QWidget(parent),
      model_(&model),
      item_(std::move(item)),
      selected_(isSelected),
      flashing_(isFlashing),
      shortcut_(shortcut) {
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(qs(item_.preview()));
    // A screen reader reads the row as the list's entry it is: what was copied, from where, and
    // its number key.
    static const bool readable = [] {
        // The static initialiser runs once per process, so the factory is installed once however
        // many rows are made.
        QAccessible::installFactory(rowAccessible);
        return true;
    }();
    (void)readable;
    setAccessibleName(qs(item_.preview()));
    QStringList about;
    if (item_.sourceAppName && !item_.sourceAppName->empty()) about << qs(*item_.sourceAppName);
    if (shortcut_) about << qs(shortcut_->label());
    setAccessibleDescription(about.join(QStringLiteral(", ")));
    // A pinned row keeps its pin button even when it is not chosen, while delete belongs to the
    // chosen row alone. A row neither pinned nor chosen has no buttons, and pinButton() and
    // deleteButton() return null.
    if (item_.pinned || selected_) {
        const bool pinned = item_.pinned;
        pin_ = new PlainButton(
            QString(), iconLook(pinned ? "pin.fill" : "pin", pinned ? Theme::needs() : Theme::textTertiary(this)),
            this);
        pin_->setAccessibleName(qs(pinned ? l10n::tr("Unpin") : l10n::tr("Pin")));
        // Read with the entry it acts on, so that the button alone says which one.
        pin_->setAccessibleDescription(qs(item_.preview()));
        // The click works on a copy of the entry and a guarded pointer, so it does nothing if the
        // model has gone by then.
        QPointer<ClipboardWidgetModel> target = model_;
        connect(pin_, &QAbstractButton::clicked, this, [target, entry = item_] {
            if (target) target->togglePin(entry);
        });
    }
    if (selected_) {
        delete_ = new PlainButton(QString(), iconLook("xmark", Theme::textTertiary(this)), this);
        delete_->setAccessibleName(qs(l10n::tr("Delete")));
        delete_->setAccessibleDescription(qs(item_.preview()));
        QPointer<ClipboardWidgetModel> target = model_;
        connect(delete_, &QAbstractButton::clicked, this, [target, entry = item_] {
            if (target) target->deleteItem(entry);
        });
    }
    loadPicture();
}

// A preset list of missing files, when the model has one, decides before the disk is asked. The
// error_code form of exists does not throw on a failed lookup; it returns false, so a file that
// cannot be looked up counts as missing. paintEvent asks again each time, which is how a file
// deleted later shows up at the next paint.
bool ClipboardRowView::isMissingPicture() const {
    const auto file = item_.imageFile();
    if (!file || !model_) return false;
    if (const auto& preset = model_->previewMissingPictures()) return preset->contains(*file);
    std::error_code error;
    return !std::filesystem::exists(model_->store().imagePath(*file), error);
}

// The file is read and decoded on the pool; the row takes the picture back on the main thread, if
// it is still there.
void ClipboardRowView::loadPicture() {
    // On these early returns nothing is queued and pictureLoaded is not emitted.
    if (!model_ || !item_.isImage()) return;
    const auto path = model_->imagePath(item_);
    if (!path) return;
    const QString file = qs(path->string());
    // The thumbnail's pixels on this screen: the row holds no more of the picture than it shows.
    const QSizeF shown = QSizeF(kThumbWidth, kThumbHeight) * devicePixelRatioF();
    // The work captures the path and the size by value and nothing of the row, because it runs on
    // another thread.
    BlockingWork::run(
        this,
        [file, shown] {
            // Decoded here, once and at the size drawn, so that drawing on the main thread never
            // decodes nor holds a whole picture for a thumbnail.
            QImageReader reader(file);
            // The size can come from the file's header without decoding the picture; it is invalid
            // when the format does not tell it, and the picture is then read whole.
            const QSize full = reader.size();
            if (full.isValid()) {
                // The smallest size that still covers the thumbnail. A 4000 x 3000 picture at
                // pixel ratio 1 becomes 26.67 x 20, rounded up to 27 x 20 so that no edge falls
                // short.
                const QSizeF covering = QSizeF(full).scaled(shown, Qt::KeepAspectRatioByExpanding);
                const QSize wanted(int(std::ceil(covering.width())), int(std::ceil(covering.height())));
                // Scaling happens only downward on both sides; a picture already small is kept as
                // it is and stretched when painted.
                if (wanted.width() < full.width() && wanted.height() < full.height()) reader.setScaledSize(wanted);
            }
            Thumbnail thumbnail{reader.read(), full};
            if (!thumbnail.image.isNull()) {
                // Premultiplied pixels are the form the raster painter blends fastest. Converting
                // here keeps that work off the main thread.
                thumbnail.image = thumbnail.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                if (!thumbnail.size.isValid()) thumbnail.size = thumbnail.image.size();
            }
            return thumbnail;
        },
        [this](Thumbnail thumbnail) {
            // A failed read arrives here too, as a null image: the row keeps its symbol and the
            // signal still goes out.
            decoded_ = std::move(thumbnail.image);
            pictureSize_ = thumbnail.size;
            update();
            emit pictureLoaded();
        });
}

void ClipboardRowView::resizeEvent(QResizeEvent*) { placeButtons(); }

// Buttons are placed from the right edge inward. In a row 300 wide, delete takes x 271 to 291 and
// pin 242 to 262; without delete, pin moves to 271.
void ClipboardRowView::placeButtons() {
    double right = width() - kPaddingX;
    if (delete_) {
        delete_->setGeometry(int(right - kButton), int((rowHeight - kButton) / 2), int(kButton), int(kButton));
        right -= kButton + kSpacing;
    }
    if (pin_) pin_->setGeometry(int(right - kButton), int((rowHeight - kButton) / 2), int(kButton), int(kButton));
}

void ClipboardRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const QColor running = Theme::running();
    // The flash wins over the choice, so a chosen row that flashes shows the stronger fill.
    const QColor fill = flashing_   ? withOpacity(running, 0.45)
                        : selected_ ? withOpacity(running, 0.16)
                                    : Theme::rowFill(this);
    const QColor stroke = flashing_ ? running : selected_ ? withOpacity(running, 0.42) : Theme::rowStroke(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 7, 7);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(stroke, 1));
    // Moved in by half the pen's width so that the whole 1 pt line stays inside the widget; the
    // radius shrinks by the same half, from 7 to 6.5.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);

    // Thumbnail.
    const QRectF thumb(kPaddingX, (rowHeight - kThumbHeight) / 2, kThumbWidth, kThumbHeight);
    const bool missing = isMissingPicture();
    const QRectF symbolBox(thumb.center().x() - 6.5, thumb.center().y() - 6.5, 13, 13);
    // Checked before the decoded picture, so a row whose file vanished after loading stops showing
    // its old thumbnail.
    if (missing) {
        drawSymbol(painter, "photo.badge.exclamationmark", symbolBox, Theme::needs());
    } else if (!decoded_.isNull()) {
        // Saved and restored so that the rounded clip does not cut off the badge and text drawn
        // later.
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(thumb, 4, 4);
        painter.setClipPath(clip);
        // Placed by the whole picture's shape; the thumbnail's own pixels are rounded.
        const QSizeF scaled = QSizeF(pictureSize_).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
        // Centred on the thumbnail, with the overhang clipped. The 4000 x 3000 picture is drawn
        // 26.67 wide in a box of 26, so a third of a point is lost on each side.
        const QRectF target(thumb.center().x() - scaled.width() / 2, thumb.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, decoded_);
        painter.restore();
    } else {
        const char* symbol = item_.isImage() ? "photo" : item_.isFile() ? "doc" : "text.alignleft";
        drawSymbol(painter, symbol, symbolBox, Theme::textTertiary(this));
    }

    // Trailing parts, right to left: the buttons, the badge, the source's name.
    double right = box.width() - kPaddingX;
    // The same steps as in placeButtons, so the badge starts left of whichever buttons exist.
    if (delete_) right -= kButton + kSpacing;
    if (pin_) right -= kButton + kSpacing;
    if (shortcut_) {
        const QFont font = Theme::scaledFont(10, QFont::Medium);
        const QString label = qs(shortcut_->label());
        const QFontMetricsF metrics(font);
        const double w = std::ceil(metrics.horizontalAdvance(label)) + 8;
        const double h = std::ceil(metrics.height()) + 2;
        const QRectF badge(right - w, (rowHeight - h) / 2, w, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(flashing_ ? running : withOpacity(Theme::rowStroke(this), 0.6));
        painter.drawRoundedRect(badge, 3, 3);
        painter.setFont(font);
        painter.setPen(flashing_ ? Theme::textPrimary(this) : Theme::textTertiary(this));
        painter.drawText(badge, Qt::AlignCenter, label);
        right -= w + kSpacing;
    }
    if (item_.sourceAppName && !item_.sourceAppName->empty()) {
        const QFont font = Theme::scaledFont(10, QFont::Normal);
        const QString name = qs(*item_.sourceAppName);
        const double w = std::ceil(QFontMetricsF(font).horizontalAdvance(name));
        painter.setFont(font);
        painter.setPen(Theme::textTertiary(this));
        painter.drawText(QRectF(right - w, 0, w, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, name);
        right -= w + kSpacing;
    }

    // The main line takes what is left, less the flexible space's minimum.
    const double left = thumb.right() + kSpacing;
    // The last trailing part also took a kSpacing off, which is given back here less 4. With a
    // source name 40 wide in a row 300 wide, the name starts at 251, right is 242 and the width is
    // 242 + 9 - 4 - 44 = 203, so the text ends at 247. A row too narrow gives 0, not a negative
    // width.
    const double width = std::max(0.0, right + kSpacing - 4 - left);
    QFont font = previewFont(item_);
    QString line = qs(item_.preview());
    QColor colour = Theme::textPrimary(this);
    // A missing picture overrides the font and colour of the entry's kind, and its text replaces
    // the preview.
    if (missing) {
        font = Theme::scaledFont(11.5, QFont::Normal);
        line = qs(ClipboardWidgetModel::missingPictureRowText());
        colour = Theme::textTertiary(this);
    } else if (item_.text()) {
        const ClipboardTextKind kind = item_.textKind();
        colour = kind == ClipboardTextKind::link   ? running
                 : kind == ClipboardTextKind::code ? Theme::codeText(this)
                                                   : Theme::textPrimary(this);
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(left, 0, width, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, elided(font, line, width));
}

}  // namespace corvane

#include "moc_ClipboardRowView.cpp"
