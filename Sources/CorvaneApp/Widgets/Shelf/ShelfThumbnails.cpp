/*
 * Picks the image a shelf tile shows, by two separate routes. The thumbnail route tries the
 * desktop's cache first and decodes the file itself only on a miss, and a null image at any step
 * means there is nothing to show. The icon routes turn a file or a bare name into a type, then
 * meet in one theme lookup that ends in a drawn symbol. That lookup sets up Qt's application-wide
 * icon theme on its first call, so it also affects other theme icons in the process.
 */
#include "CorvaneApp/Widgets/Shelf/ShelfThumbnails.hpp"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>
#include <cstdlib>

#include "CorvaneApp/DropWork/ModuleLoader/DropWorkModule.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"

namespace corvane {

namespace {

const QSize kBounds(256, 224);

// An empty variable counts as unset.
QString cacheHome() {
    const char* set = std::getenv("XDG_CACHE_HOME");
    if (set && *set) return QString::fromLocal8Bit(set);
    return QString::fromLocal8Bit(std::getenv("HOME") ? std::getenv("HOME") : "") + QStringLiteral("/.cache");
}

// The desktop's cached thumbnail, when it names this file and its current modification time.
QImage cached(const std::filesystem::path& path) {
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded);
    const QByteArray digest = QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex();
    QImageReader reader(cacheHome() + QStringLiteral("/thumbnails/large/") + QString::fromLatin1(digest) +
                        QStringLiteral(".png"));
    if (!reader.canRead()) return {};
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return {};
    // Both texts are read before any pixels are decoded. An entry lacking either key gives an
    // empty text and is rejected; times are compared in whole seconds.
    if (reader.text(QStringLiteral("Thumb::URI")) != uri ||
        reader.text(QStringLiteral("Thumb::MTime")) != QString::number(qint64(status.st_mtim.tv_sec)))
        return {};
    return reader.read();
}

QImage picture(const std::filesystem::path& path) {
    QImageReader reader(QString::fromStdString(path.string()));
    reader.setAutoTransform(true);
    if (!reader.canRead()) return {};
    // The reader reports the size as stored, before the turn. The Rotate90 bit is also set for 270
    // degrees and the mirrored quarter turns, so this test covers them all. Stored 4000 × 3000
    // with a quarter turn is seen as 3000 × 4000, fits the bounds as 168 × 224, and goes to the
    // reader as 224 × 168.
    QSize size = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    // Smaller pictures are not enlarged, and one whose format gives no size up front is read
    // unscaled.
    if (size.isValid() && (size.width() > kBounds.width() || size.height() > kBounds.height())) {
        const QSize scaled = size.scaled(kBounds, Qt::KeepAspectRatio);
        // The reader scales before it turns the picture.
        reader.setScaledSize((reader.transformation() & QImageIOHandler::TransformationRotate90) ? scaled.transposed()
                                                                                                 : scaled);
    }
    return reader.read();
}

}  // namespace

QImage ShelfThumbnails::thumbnail(const std::filesystem::path& path) {
    if (QImage image = cached(path); !image.isNull()) return image;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path.string()));
    // A picture that Qt cannot decode ends here with a null image.
    if (type.name().startsWith(QStringLiteral("image/"))) return picture(path);
    if (type.inherits(QStringLiteral("application/pdf"))) return DropWorkModule::pdfFirstPage(path, kBounds);
    return {};
}

namespace {

// An icon of the theme, or the symbol table's document when the theme has none.
QImage themedIcon(const QString& name, const QString& generic, int pixels) {
    // Runs once per process, so later changes to the environment go unnoticed.
    static const bool themed = [] {
        // Some platforms (the offscreen one among them) name no icon folders: the desktop's data
        // folders hold them.
        QStringList paths = QIcon::themeSearchPaths();
        const char* dirs = std::getenv("XDG_DATA_DIRS");
        const QString data =
            dirs && *dirs ? QString::fromLocal8Bit(dirs) : QStringLiteral("/usr/local/share:/usr/share");
        for (const QString& dir : data.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            if (!paths.contains(dir + QStringLiteral("/icons"))) paths.append(dir + QStringLiteral("/icons"));
        QIcon::setThemeSearchPaths(paths);
        // "hicolor" is the base theme others fall back to, so it counts as no choice.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)themed;
    // For image/png this asks for "image-png", then "image-x-generic".
    const QIcon icon = generic.isEmpty() ? QIcon::fromTheme(name) : QIcon::fromTheme(name, QIcon::fromTheme(generic));
    if (!icon.isNull()) {
        const QImage image = icon.pixmap(QSize(pixels, pixels)).toImage();
        if (!image.isNull()) return image;
    }
    QImage drawn(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSymbol(painter, "doc", QRectF(0, 0, pixels, pixels), QColor(255, 255, 255, 180));
    return drawn;
}

QImage typeIcon(const QMimeType& type, int pixels) {
    return themedIcon(type.iconName(), type.genericIconName(), pixels);
}

}  // namespace

QImage ShelfThumbnails::icon(const std::filesystem::path& path, int pixels) {
    const QFileInfo info(QString::fromStdString(path.string()));
    if (info.isDir()) return themedIcon(QStringLiteral("folder"), QString(), pixels);
    return typeIcon(QMimeDatabase().mimeTypeForFile(info), pixels);
}

// The caller must say whether it is a folder, since the disk is not asked; "notes.pdf" gets the
// PDF icon even if no such file exists.
QImage ShelfThumbnails::namedIcon(const std::filesystem::path& path, bool isDirectory, int pixels) {
    if (isDirectory) return themedIcon(QStringLiteral("folder"), QString(), pixels);
    return typeIcon(QMimeDatabase().mimeTypeForFile(QString::fromStdString(path.filename().string()),
                                                    QMimeDatabase::MatchExtension),
                    pixels);
}

}  // namespace corvane
