#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QSocketNotifier>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "Island/DropKinds.hpp"
#include "Platform/Clipboard/DesktopClipboard.hpp"
#include "Platform/Clipboard/X11ClipboardReader.hpp"

// Xlib last: its macros (None, Bool, Status) would break the toolkit's headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace corvane {
namespace {

constexpr const char* kCopiedFiles = "x-special/gnome-copied-files";

QByteArray bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

std::string string(const QByteArray& data) { return std::string(data.constData(), static_cast<size_t>(data.size())); }

// The URLs of a file manager's copy: "copy" or "cut", then one URL a line.
std::vector<std::string> copiedFileUrls(const QByteArray& data) {
    std::vector<std::string> urls;
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (!line.isEmpty()) urls.push_back(string(line));
    }
    return urls;
}

// Plain text by any of its names: the toolkit's, with or without a charset, and the X11 targets.
bool isPlainText(std::string_view type) {
    if (type == "UTF8_STRING" || type == "STRING" || type == "TEXT" || type == "text/plain") return true;
    return type.rfind("text/plain;", 0) == 0;
}

// How long an owner has for each answer of a read off the main thread, and the most one target may
// bring (a picture is kept up to 16 MB as PNG; what it arrives as may be larger).
constexpr std::chrono::milliseconds kAnswerTime{1000};
constexpr long long kMostReadBytes = 64LL << 20;

const char* const kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"};
const char* const kPictureTargets[] = {"image/png", "image/tiff", "image/jpeg", "image/gif"};

bool offers(const std::vector<std::string>& targets, std::string_view target) {
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

// What of a copy the history may keep: its text, its files, its first picture.
std::vector<std::string> targetsToRead(const std::vector<std::string>& targets) {
    std::vector<std::string> wanted;
    for (const char* target : kTextTargets)
        if (offers(targets, target)) {
            wanted.emplace_back(target);
            break;
        }
    if (offers(targets, kCopiedFiles))
        wanted.emplace_back(kCopiedFiles);
    else if (offers(targets, "text/uri-list"))
        wanted.emplace_back("text/uri-list");
    for (const char* target : kPictureTargets)
        if (offers(targets, target)) {
            wanted.emplace_back(target);
            break;
        }
    return wanted;
}

// The URLs of a URL list: one a line, comments left out.
std::vector<std::string> listedUrls(const QByteArray& data) {
    std::vector<std::string> urls;
    for (const QByteArray& line : data.split('\n')) {
        const QByteArray url = line.trimmed();
        if (!url.isEmpty() && !url.startsWith('#')) urls.push_back(string(url));
    }
    return urls;
}

std::vector<std::filesystem::path> localPaths(const std::vector<std::string>& urls) {
    if (!urlsAreLocalFiles(urls)) return {};
    std::vector<std::filesystem::path> paths;
    for (const std::string& url : urls)
        paths.emplace_back(QUrl(QString::fromStdString(url)).toLocalFile().toStdString());
    return paths;
}

ClipboardCopy copyOf(const X11ClipboardReader::Raw& raw) {
    ClipboardCopy copy;
    copy.types = raw.targets;
    for (const auto& [target, bytes] : raw.bytes) {
        if (target == "STRING")
            copy.text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
        else if (target == kCopiedFiles)
            copy.files = localPaths(copiedFileUrls(QByteArray::fromStdString(bytes)));
        else if (target == "text/uri-list")
            copy.files = localPaths(listedUrls(QByteArray::fromStdString(bytes)));
        else if (target.rfind("image/", 0) == 0)
            copy.picture = bytes.empty() ? std::nullopt : std::optional<std::string>(bytes);
        else
            copy.text = bytes;
    }
    return copy;
}

class QtClipboard final : public DesktopClipboard {
public:
    QtClipboard() : clipboard_(QGuiApplication::clipboard()) {
        if (watchOwnerChanges()) return;
        // No X11 display (the offscreen platform): the toolkit's signal is all there is.
        QObject::connect(clipboard_, &QClipboard::dataChanged, &context_, [this] {
            if (writing_) return;
            ++count_;
            tellChange();
        });
    }

    ~QtClipboard() override {
        notifier_.reset();
        if (display_) XCloseDisplay(display_);
    }

    long long changeCount() const override { return count_; }

    bool tellChanges(std::function<void()> changed) override {
        changed_ = std::move(changed);
        return true;
    }

    std::vector<std::string> types() const override {
        const QMimeData* mime = clipboard_->mimeData(QClipboard::Clipboard);
        if (!mime) return {};
        std::vector<std::string> formats;
        for (const QString& format : mime->formats()) formats.push_back(format.toStdString());
        return formats;
    }

    std::optional<std::string> text() const override {
        const QMimeData* mime = clipboard_->mimeData(QClipboard::Clipboard);
        if (!mime || !mime->hasText()) return std::nullopt;
        return mime->text().toStdString();
    }

    std::optional<std::string> data(std::string_view type) const override {
        const QMimeData* mime = clipboard_->mimeData(QClipboard::Clipboard);
        if (!mime) return std::nullopt;
        const QString wanted = QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
        if (mime->hasFormat(wanted)) return string(mime->data(wanted));
        // The toolkit lists an owner's text under one name whatever charset or target it offered.
        if (isPlainText(type)) return text();
        return std::nullopt;
    }

    std::vector<std::filesystem::path> files() const override {
        const QMimeData* mime = clipboard_->mimeData(QClipboard::Clipboard);
        if (!mime) return {};
        std::vector<std::string> urls;
        if (mime->hasFormat(QString::fromLatin1(kCopiedFiles)))
            urls = copiedFileUrls(mime->data(QString::fromLatin1(kCopiedFiles)));
        if (urls.empty())
            for (const QUrl& url : mime->urls()) urls.push_back(url.toString(QUrl::FullyEncoded).toStdString());
        return localPaths(urls);
    }

    void readCopy(std::function<void(std::optional<ClipboardCopy>)> done) override {
        if (!reader_) return DesktopClipboard::readCopy(std::move(done));
        // The reader ends before the context goes, and answers posted to a gone context are dropped.
        QObject* context = &context_;
        reader_->read(targetsToRead, [context, done = std::move(done)](std::optional<X11ClipboardReader::Raw> raw) {
            QMetaObject::invokeMethod(
                context,
                [done, raw = std::move(raw)] { done(raw ? std::optional<ClipboardCopy>(copyOf(*raw)) : std::nullopt); },
                Qt::QueuedConnection);
        });
    }

    void clear() override {
        writing_ = true;
        clipboard_->clear(QClipboard::Clipboard);
        writing_ = false;
        ownerGone_ = true;
        ++count_;
        if (display_) readOwnerChanges();
    }

    void write(const ClipboardContents& contents) override {
        auto* mime = new QMimeData;
        if (contents.text) mime->setText(QString::fromStdString(*contents.text));
        if (contents.html) mime->setData(QStringLiteral("text/html"), bytes(*contents.html));
        if (contents.rtf) mime->setData(QStringLiteral("text/rtf"), bytes(*contents.rtf));
        if (contents.png) mime->setData(QStringLiteral("image/png"), bytes(*contents.png));
        if (contents.concealed) mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
        if (!contents.files.empty()) {
            QList<QUrl> urls;
            QByteArray copied("copy");
            for (const auto& path : contents.files) {
                const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.string()));
                urls.push_back(url);
                copied += '\n' + url.toEncoded();
            }
            mime->setUrls(urls);
            mime->setData(QString::fromLatin1(kCopiedFiles), copied);
        }
        writing_ = true;
        clipboard_->setMimeData(mime, QClipboard::Clipboard);
        writing_ = false;
        ownerGone_ = false;
        ++count_;
        noteOwnWindow();
    }

    void writeSelection(const std::string& text) override {
        if (!clipboard_->supportsSelection()) return;
        clipboard_->setText(QString::fromStdString(text), QClipboard::Selection);
    }

private:
    // Hears every change of the clipboard's owner on a connection of our own: the toolkit reports
    // other programs' copies late or not at all, and an owner that goes away twice (its window
    // destroyed, its connection closed).
    bool watchOwnerChanges() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11) return false;
        // The toolkit's display by name when it has an Xlib side, else the environment's.
        display_ = XOpenDisplay(x11->display() ? DisplayString(x11->display()) : nullptr);
        int eventBase = 0, errorBase = 0;
        if (!display_ || !XFixesQueryExtension(display_, &eventBase, &errorBase)) return false;
        notifyEvent_ = eventBase + XFixesSelectionNotify;
        selection_ = XInternAtom(display_, "CLIPBOARD", False);
        XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), selection_,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        XFlush(display_);
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, &context_, [this] { readOwnerChanges(); });
        reader_ = X11ClipboardReader::open(DisplayString(display_), kAnswerTime, kMostReadBytes);
        return true;
    }

    void readOwnerChanges() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != notifyEvent_) continue;
            const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
            if (notify.subtype == XFixesSetSelectionOwnerNotify && notify.owner != None) {
                // Our own writes were counted when they were made.
                if (notify.owner == ownWindow_) continue;
                ownerGone_ = false;
                ++count_;
                tellChange();
            } else if (!ownerGone_) {
                ownerGone_ = true;
                ++count_;
                tellChange();
            }
        }
    }

    // Told from the event loop, once for the changes counted until then: a change counted inside a
    // write of ours is over, and the writer has taken the count, by the time it is told.
    void tellChange() {
        if (!changed_ || tellPending_) return;
        tellPending_ = true;
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                tellPending_ = false;
                if (changed_) changed_();
            },
            Qt::QueuedConnection);
    }

    // After a write of ours: the toolkit's window that now owns the clipboard.
    void noteOwnWindow() {
        if (!display_) return;
        ownWindow_ = XGetSelectionOwner(display_, selection_);
        // The round trip may have queued events where the socket no longer shows them.
        readOwnerChanges();
    }

    QClipboard* clipboard_;
    Display* display_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    int notifyEvent_ = 0;
    Atom selection_ = None;
    Window ownWindow_ = None;
    bool ownerGone_ = false;
    QObject context_;
    // Destroyed before the context its answers are posted to.
    std::unique_ptr<X11ClipboardReader> reader_;
    long long count_ = 0;
    bool writing_ = false;
    std::function<void()> changed_;
    bool tellPending_ = false;
};

}  // namespace

std::unique_ptr<DesktopClipboard> DesktopClipboard::ofApplication() { return std::make_unique<QtClipboard>(); }

}  // namespace corvane
