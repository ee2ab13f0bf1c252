/*
 * Turns a file dragged over the page into state on the notes library, and paints the overlay that
 * shows such state. A drag is checked first, then published in steps: an empty Dropping, then the
 * file's name if it is a sound file, then the length once background work returns it. Leaving or
 * dropping clears that state and moves the serial on, so a late length finds no match. The overlay
 * holds its own copy of a Dropping and never touches the library.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesDrop.hpp"

#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/RecordingImport.hpp"
#include "Platform/RecordingSound/RecordingSoundEntries.hpp"
#include "Text/Localization.hpp"

namespace corvane {

std::optional<double> recordingLength(const std::filesystem::path& file) { return RecordingSound::length(file); }

// The library is held by reference and has to outlive this object. The length function may be
// empty; entered() then stops at the name.
CallNotesDrop::CallNotesDrop(CallNotesLibrary& library, LengthOf lengthOf, QObject* parent)
    : QObject(parent), library_(library), lengthOf_(std::move(lengthOf)) {}

// Tests run from cheap to specific, and any failure gives none, so a drag whose first item is a
// web address is refused even when a local file follows it.
std::optional<std::filesystem::path> CallNotesDrop::firstFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    const auto urls = data->urls();
    if (urls.isEmpty()) return std::nullopt;
    // Only the first item counts, and only as a file on this computer.
    const QUrl& first = urls.front();
    if (!first.isLocalFile()) return std::nullopt;
    const QString path = first.toLocalFile();
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

// The kind of file is not tested here: any local file passes while the library has its recordings
// entry and is not reading.
bool CallNotesDrop::acceptable(const QMimeData* data) const {
    return library_.recordings().has_value() && !library_.reading() && firstFile(data).has_value();
}

bool CallNotesDrop::entered(const QMimeData* data) {
    if (!acceptable(data)) return false;
    const uint64_t serial = ++serial_;
    // An empty Dropping is still a value, which differs from none: a drag is over the page, but
    // there is nothing to name yet.
    library_.setDropping(CallNotesLibrary::Dropping{});
    // acceptable() has just found a file in the same data, so the optional holds one.
    const auto file = *firstFile(data);
    // A file that is not sound is still accepted, but stays without a name or length.
    if (!RecordingImport::isSound(file)) return true;
    const std::string name = file.filename().string();
    // The name goes out before the length is asked for, so it need not wait for the file to be
    // read.
    library_.setDropping(CallNotesLibrary::Dropping{name, std::nullopt});
    if (!lengthOf_) return true;
    // The work takes copies of the function and the path, so it reads no member while it runs. For
    // example, a drag enters with serial 1, leaves (2) and enters again (3): the first length
    // comes back with 1, finds 3 and is thrown away.
    BlockingWork::run(
        this, [lengthOf = lengthOf_, file] { return lengthOf(file); },
        [this, serial, name](std::optional<double> seconds) {
            // Another drag came since, even one with a file of the same name: not this length's.
            const auto& now = library_.dropping();
            if (serial != serial_ || !now || now->fileName != name) return;
            // The length may be none here, which leaves the name standing alone.
            library_.setDropping(CallNotesLibrary::Dropping{name, seconds});
        });
    return true;
}

void CallNotesDrop::left() {
    // Leaving moves the serial too, so a length still being read cannot bring the state back. One
    // drag that enters and leaves adds two.
    ++serial_;
    library_.setDropping(std::nullopt);
}

bool CallNotesDrop::dropped(const QMimeData* data) {
    ++serial_;
    // Cleared before the check below, so the hovering state ends even when the drop is refused.
    library_.setDropping(std::nullopt);
    // Asked again because the library may have begun reading since the drag entered.
    if (!acceptable(data)) return false;
    const auto file = firstFile(data);
    if (library_.recordings() && library_.recordings()->drop) library_.recordings()->drop(*file);
    return true;
}

// MARK: overlay

CallNotesDropOverlay::CallNotesDropOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(qs(l10n::tr("Drop to get notes from this recording")));
}

// The copy is stored first because chipText() reads it; a screen reader then hears the same name
// and length that the chip paints.
void CallNotesDropOverlay::setDropping(const CallNotesLibrary::Dropping& dropping) {
    dropping_ = dropping;
    setAccessibleDescription(chipText());
    update();
}

// Empty without a name, even if a length is set; with both, a middle dot stands between them.
QString CallNotesDropOverlay::chipText() const {
    if (!dropping_.fileName) return {};
    QString text = qs(*dropping_.fileName);
    if (dropping_.seconds) text += QStringLiteral(" \u00b7 ") + qs(RecordingImport::length(*dropping_.seconds));
    return text;
}

// Text heights are measured first so the whole stack can be centred; the pieces are then drawn
// downwards, with y moving past each one.
void CallNotesDropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor backdrop = CallsPageLook::ground();
    backdrop.setAlphaF(0.92f);
    painter.fillRect(rect(), backdrop);
    const QColor accent = CallsLook::recording();
    QColor faint = accent;
    faint.setAlphaF(0.035f);
    QColor dashColour = accent;
    dashColour.setAlphaF(0.7f);
    // The pen is 1.5 wide and centred on the frame, so an inset of 18.75 puts the outer edge of
    // the dashes 18 points in.
    const QRectF frame = QRectF(rect()).adjusted(18.75, 18.75, -18.75, -18.75);
    QPen dashes(dashColour, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dash lengths in pen widths, so dividing by 1.5 gives dashes of 7 points and gaps
    // of 6.
    dashes.setDashPattern({7 / 1.5, 6 / 1.5});
    painter.setPen(dashes);
    painter.setBrush(faint);
    painter.drawRoundedRect(frame, 16, 16);

    const QFont titleFont = Theme::scaledFont(17, QFont::Bold);
    const QFont chipFont = Theme::scaledFont(12.5, QFont::Medium);
    const QFont hintFont = Theme::scaledFont(12);
    // A margin of 44 on either side, the same 44 the title and hint are drawn from.
    const double textWidth = width() - 88;
    const QString title = qs(l10n::tr("Drop to get notes from this recording"));
    const QString hint = qs(
        l10n::tr("Sound recordings, WhatsApp voice notes, or any sound file. The recording stays on this computer."));
    // The height of 1e4 leaves room for wrapping, and the flags match those of the drawing call so
    // that both break lines alike.
    const QRectF titleBounds =
        QFontMetricsF(titleFont).boundingRect(QRectF(0, 0, textWidth, 1e4), Qt::AlignHCenter | Qt::TextWordWrap, title);
    const QRectF hintBounds =
        QFontMetricsF(hintFont).boundingRect(QRectF(0, 0, textWidth, 1e4), Qt::AlignHCenter | Qt::TextWordWrap, hint);
    const bool chip = dropping_.fileName.has_value();
    // These sums must match the steps of y below. With a title 20 high and a hint 15 high the
    // total is 137, or 176 with the chip; in a height of 400 the stack starts at 131.5 or 112.
    const double total = 72 + 18 + titleBounds.height() + (chip ? 12 + 27 : 0) + 12 + hintBounds.height();
    double y = (height() - total) / 2;
    const QRectF tile(width() / 2.0 - 36, y, 72, 72);
    QColor tileFill = accent;
    tileFill.setAlphaF(0.16f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CallsPageLook::ground());
    painter.drawRoundedRect(tile, 18, 18);
    painter.setBrush(tileFill);
    painter.drawRoundedRect(tile, 18, 18);
    drawSymbol(painter, "waveform.badge.plus", tile.adjusted(22, 22, -22, -22), accent);
    y += 72 + 18;
    painter.setFont(titleFont);
    painter.setPen(Theme::textPrimary());
    painter.drawText(QRectF(44, y, textWidth, titleBounds.height()), Qt::AlignHCenter | Qt::TextWordWrap, title);
    y += titleBounds.height();
    if (chip) {
        y += 12;
        const QFontMetricsF metrics(chipFont);
        const QString name = qs(*dropping_.fileName);
        const QString length = dropping_.seconds ? qs(RecordingImport::length(*dropping_.seconds)) : QString();
        // Includes the gap of 8 on either side of the dot, so without a length the chip closes up
        // after the name.
        const double lengthWidth = length.isEmpty() ? 0
                                                    : 8 + metrics.horizontalAdvance(QStringLiteral("\u00b7")) + 8 +
                                                          metrics.horizontalAdvance(length);
        // Only the name gives way when space is short. At a text width of 312 and a length part of
        // 50, it gets at most 312 - 24 - 19 - 50 = 219, and the chip comes to exactly 312.
        const double nameWidth = std::min(metrics.horizontalAdvance(name), textWidth - 24 - 19 - lengthWidth);
        const double chipWidth = 12 + 11 + 8 + nameWidth + lengthWidth + 12;
        const QRectF capsule(width() / 2.0 - chipWidth / 2, y, chipWidth, 27);
        painter.setPen(Qt::NoPen);
        painter.setBrush(CallsPageLook::ground());
        painter.drawRoundedRect(capsule, 13.5, 13.5);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.08f));
        painter.drawRoundedRect(capsule, 13.5, 13.5);
        double x = capsule.left() + 12;
        drawSymbol(painter, "waveform", QRectF(x, capsule.center().y() - 5.5, 11, 11), accent);
        x += 11 + 8;
        painter.setFont(chipFont);
        painter.setPen(Theme::textPrimary());
        // The extra point keeps rounding from eliding a name that just fits.
        painter.drawText(QRectF(x, capsule.top(), nameWidth + 1, 27), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(name, Qt::ElideMiddle, nameWidth + 1));
        x += nameWidth + 8;
        if (!length.isEmpty()) {
            painter.setPen(Theme::textTertiary());
            painter.drawText(QRectF(x, capsule.top(), 20, 27), Qt::AlignVCenter | Qt::AlignLeft,
                             QStringLiteral("\u00b7"));
            x += metrics.horizontalAdvance(QStringLiteral("\u00b7")) + 8;
            painter.setPen(Theme::textPrimary());
            painter.drawText(QRectF(x, capsule.top(), lengthWidth, 27), Qt::AlignVCenter | Qt::AlignLeft, length);
        }
        y += 27;
    }
    y += 12;
    painter.setFont(hintFont);
    painter.setPen(Theme::textSecondary());
    painter.drawText(QRectF(44, y, textWidth, hintBounds.height()), Qt::AlignHCenter | Qt::TextWordWrap, hint);
}

}  // namespace corvane

#include "moc_CallNotesDrop.cpp"
