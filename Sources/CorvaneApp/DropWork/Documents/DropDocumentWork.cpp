/*
 * Turns a dropped document into UTF-8 words, an RTF file or the bytes of a PDF. `isPlainText`
 * picks the route: plain text is decoded by `text` and then wrapped as RTF or laid out directly,
 * while other documents go through `converted`, which runs LibreOffice in a temporary folder and
 * lends the result to a callback. Both routes to a PDF end in `render`. Documents that cannot be
 * read and pages that cannot be drawn are thrown as `Failure`, failed system calls as
 * `std::system_error`.
 */
#include "CorvaneApp/DropWork/Documents/DropDocumentWork.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMarginsF>
#include <QMimeDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>
#include <cerrno>
#include <chrono>
#include <functional>
#include <system_error>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "Foundation/ChildProcess.hpp"
#include "Text/Text.hpp"

namespace corvane::DropDocumentWork {

namespace {

using Path = std::filesystem::path;
using Failure = DropWork::Failure;

[[noreturn]] void fail(Failure::Case failure) { throw Failure(failure); }

// LibreOffice gets this long for one document; past it its whole process group is killed.
constexpr auto kOfficeLimit = std::chrono::seconds(120);

bool isPlainText(const Path& document) {
    static const QMimeDatabase database;
    return database.mimeTypeForFile(QString::fromStdString(document.string())).inherits(QStringLiteral("text/plain"));
}

// A private folder (0700) under the temporary folder, removed with everything in it.
class WorkFolder {
public:
    WorkFolder() {
        std::string pattern = (QDir::tempPath().toStdString() + "/corvane-office-XXXXXX");
        // `mkdtemp` fills in the X's inside `pattern` itself, so the path is stored after the
        // call. If it throws, the destructor does not run, and there is no folder to remove.
        if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category());
        path_ = pattern;
    }
    ~WorkFolder() {
        // The error-code overload does not report a failed removal by throwing; the destructor may
        // run while another exception is passing, where a second one would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the first owner still uses
    // it.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const Path& path() const { return path_; }

private:
    Path path_;
};

// Creates `at` and writes all of `bytes`. `O_EXCL` makes an existing file an error (EEXIST)
// instead of overwriting it, so callers must pass a path that is still free.
void writeNew(const Path& at, const QByteArray& bytes, mode_t mode = 0644) {
    const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) throw std::system_error(errno, std::generic_category());
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked: if 6 of 10 are taken, the next round starts at
        // offset 6 with 4 left.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because `close` may change `errno`.
            const int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category());
        }
        done += n;
    }
    // Some file systems report a failed write as late as `close`, so the file counts as written
    // after this succeeds.
    if (::close(fd) != 0) throw std::system_error(errno, std::generic_category());
}

// A fresh LibreOffice profile that runs no macro and never updates a link, so a dropped document
// cannot make it run code or reach out to other files.
void makeProfile(const Path& profile) {
    const Path user = profile / "user";
    std::filesystem::create_directories(user);
    // `create_directories` leaves the rights to the umask, so both folders are narrowed to their
    // owner explicitly.
    std::filesystem::permissions(profile, std::filesystem::perms::owner_all);
    std::filesystem::permissions(user, std::filesystem::perms::owner_all);
    // Has to be in place before LibreOffice starts, since it reads its settings from the profile
    // on starting.
    writeNew(user / "registrymodifications.xcu",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
             "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
             "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
             "oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>\n"
             "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
             "oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
             "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
             "oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
             "<item oor:path=\"/org.openoffice.Office.Writer/Content/Update\"><prop oor:name=\"Link\" "
             "oor:op=\"fuse\"><value>0</value></prop></item>\n"
             "</oor:items>\n",
             0600);
}

// The file LibreOffice reads for a document: an .rtfd bundle's TXT.rtf, else the document.
Path officeSource(const Path& document) {
    // With the error code a missing path gives false instead of throwing; it is returned as it is
    // and turned away as unreadable by the file check in `converted`.
    std::error_code error;
    if (std::filesystem::is_directory(document, error)) {
        if (text::lowercased(document.extension().string()) != ".rtfd") fail(Failure::Case::unreadable);
        return document / "TXT.rtf";
    }
    return document;
}

// Runs LibreOffice on a copy of `document` in a private folder, converting it with `filter`, and
// hands `use` the file it made (named "document.<extension>") while the folder still exists.
void converted(const Path& document, const std::string& filter, const std::string& extension,
               const std::function<void(const Path& made)>& use) {
    const Path source = officeSource(document);
    // Lives until this function returns or throws, so `use` must take what it needs from the file
    // before it returns.
    const WorkFolder work;
    // Separate folders keep the result off the input: an .rtf converted to RTF has the name
    // "document.rtf" on both sides.
    const Path in = work.path() / "in";
    const Path out = work.path() / "out";
    std::error_code error;
    std::filesystem::create_directory(in, error);
    if (!error) std::filesystem::create_directory(out, error);
    if (error) throw std::system_error(error);
    // A copy under a plain name: the person's file name never reaches LibreOffice's arguments.
    const std::string suffix = text::lowercased(source.extension().string());
    // "My Report.DOCX" becomes "in/document.docx". The suffix stays as a hint to the format, and
    // the fixed stem is what makes the name of the result predictable below.
    const Path copy = in / ("document" + suffix);
    // Turns away a bundle without its TXT.rtf as well as a missing or unreadable document. The
    // error-code overloads bring all of these to one `unreadable` instead of a `filesystem_error`.
    if (!std::filesystem::is_regular_file(source, error) || !std::filesystem::copy_file(source, copy, error) || error)
        fail(Failure::Case::unreadable);
    const Path profile = work.path() / "profile";
    makeProfile(profile);

    const std::string program = std::filesystem::exists("/usr/bin/soffice") ? "/usr/bin/soffice" : "soffice";
    // Each argument is an element of its own, so spaces in paths need no quoting. The private
    // profile, which has to be given as a file URL, also keeps this run apart from a LibreOffice
    // the person has open; with a shared profile that instance could take over the request.
    const std::vector<std::string> arguments = {
        program,
        "-env:UserInstallation=" +
            QUrl::fromLocalFile(QString::fromStdString(profile.string())).toString(QUrl::FullyEncoded).toStdString(),
        "--headless",
        "--invisible",
        "--norestore",
        "--nologo",
        "--nodefault",
        "--nolockcheck",
        "--convert-to",
        filter,
        "--outdir",
        out.string(),
        copy.string(),
    };
    process::SpawnOptions options;
    options.workingDirectory = work.path();
    // Files LibreOffice puts under its home land in the work folder and go away with it.
    options.environment = {{"HOME", work.path().string()}};
    options.terminationGrace = std::chrono::seconds(2);
    auto office = process::ChildProcess::start(arguments, options);
    if (!office) fail(Failure::Case::unreadable);
    // The limit is a point in time, counted from here rather than from the start of the copying.
    const process::RunResult run = office->finish({}, process::ChildProcess::Clock::now() + kOfficeLimit);
    const Path made = out / ("document." + extension);
    // An exit status of 0 is not enough: LibreOffice can end that way without having converted
    // anything, so the expected file must exist too.
    if (run.timedOut || run.exitStatus != 0 || !std::filesystem::is_regular_file(made, error))
        fail(Failure::Case::unreadable);
    use(made);
}

QByteArray readAll(const Path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) fail(Failure::Case::unreadable);
    QByteArray bytes = file.readAll();
    // `readAll` has no way to report a failure in its result; without this check a file read
    // halfway would pass as whole.
    if (file.error() != QFileDevice::NoError) fail(Failure::Case::unreadable);
    return bytes;
}

// Plain text as an RTF document: one paragraph per line, every character outside ASCII as its
// UTF-16 code units.
QByteArray plainRtf(const QString& words) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fnil Helvetica;}}\\f0\\fs24 ";
    for (const QChar c : words) {
        const char16_t unit = c.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            rtf += '\\';
            rtf += char(unit);
        } else if (unit == u'\n') {
            rtf += "\\par\n";
        } else if (unit == u'\t') {
            // The space ends the control word and is not shown; without it the letters that follow
            // would be read as part of the word.
            rtf += "\\tab ";
        } else if (unit == u'\r') {
            // Dropped so that a CRLF line end gives one paragraph, from its line feed.
            continue;
        } else if (unit >= 0x20 && unit < 0x7f) {
            rtf += char(unit);
        } else if (unit >= 0x20) {
            rtf += "\\u" + QByteArray::number(int(int16_t(unit))) + "?";
        }
    }
    rtf += "}\n";
    return rtf;
}

// Lays `document` out for the page of `paper()` and draws it page by page into memory. It changes
// the document's margin, page size and paint device, so it is meant for a document used for this
// alone.
QByteArray render(QTextDocument& document) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) fail(Failure::Case::unwritable);
    {
        QPdfWriter writer(&buffer);
        const Paper page = paper();
        // Set before the painter begins, so that it already holds for the first page. Letter at
        // 612 × 792 leaves 468 × 648 points inside the margins.
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(page.width, page.height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(72, 72, 72, 72), QPageLayout::Point));
        writer.setCreator(QStringLiteral("Corvane"));
        // Declared after the writer, so when something throws it is destroyed first and does not
        // outlive the device it paints on.
        QPainter painter;
        if (!painter.begin(&writer)) fail(Failure::Case::unwritable);
        // The painter's origin is the text frame's corner; pages are laid out at its size.
        const QSizeF frame(writer.width(), writer.height());
        // Makes the layout measure fonts at the writer's resolution. With the screen's, text would
        // come out far too small on the page.
        document.documentLayout()->setPaintDevice(&writer);
        document.setDocumentMargin(0);
        document.setPageSize(frame);
        const int pages = std::max(1, document.pageCount());
        for (int page = 0; page < pages; ++page) {
            // `begin` has already opened the first page, so a new one is asked for from the second
            // on.
            if (page > 0 && !writer.newPage()) fail(Failure::Case::unwritable);
            painter.save();
            // The layout is one tall strip. For the second page (`page` is 1) it is moved up by
            // one frame height, which brings that page's top to the origin; `save` and `restore`
            // keep these shifts from adding up.
            painter.translate(0, -page * frame.height());
            // The first line of the next page starts a hair above this page's end in the
            // layout's arithmetic; the bottom pixel is left out so it is drawn only there.
            document.drawContents(&painter, QRectF(0, page * frame.height(), frame.width(), frame.height() - 1));
            painter.restore();
        }
        // Finishes the PDF, so it has to come before `bytes` is handed back.
        if (!painter.end()) fail(Failure::Case::unwritable);
    }
    return bytes;
}

}  // namespace

// Tries the readings in turn. Bytes that fail the encoding their mark names go on to UTF-8 and
// then to Latin-1, which gives a character for any byte, so a file that could be read always
// yields a result.
std::string text(const std::filesystem::path& document) {
    if (!isPlainText(document)) fail(Failure::Case::unreadable);
    const QByteArray bytes = readAll(document);

    // A byte-order mark names the encoding and is not part of the words.
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked, QStringDecoder::Flag::Stateless);
        // The decoder does its work when its result becomes a `QString`; with `auto` here,
        // `hasError` would be asked before anything was decoded.
        const QString words = decoder(bytes);
        if (!decoder.hasError()) return words.toStdString();
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString words = utf8(bytes);
    if (!utf8.hasError()) return words.toStdString();
    // The bytes of "caf", 0xE9 and " au" are not valid UTF-8, because a space cannot follow 0xE9;
    // read as Latin-1 they are "café au".
    return QString::fromLatin1(bytes).toStdString();
}

void rtf(const std::filesystem::path& document, const std::filesystem::path& at) {
    if (isPlainText(document)) {
        writeNew(at, plainRtf(QString::fromStdString(text(document))));
        return;
    }
    // The bytes are read inside the callback, while the converted file still exists. An error from
    // `writeNew` passes out through `converted`, whose folder is still removed.
    converted(document, "rtf:Rich Text Format", "rtf", [&](const Path& made) { writeNew(at, readAll(made)); });
}

std::string pdfData(const std::filesystem::path& document) {
    QTextDocument laidOut;
    if (isPlainText(document)) {
        laidOut.setPlainText(QString::fromStdString(text(document)));
        const QByteArray bytes = render(laidOut);
        return bytes.toStdString();
    }
    QByteArray bytes;
    converted(document, "html:HTML (StarWriter):UTF8", "html", [&](const Path& made) {
        // Pictures the page refers to lie beside it until the pages are drawn.
        laidOut.setBaseUrl(QUrl::fromLocalFile(QString::fromStdString(made.parent_path().string()) + u'/'));
        // The base URL must already be set, and its closing slash matters: without it a relative
        // picture name would be looked up beside the folder instead of in it.
        laidOut.setHtml(QString::fromUtf8(readAll(made)));
        bytes = render(laidOut);
    });
    return bytes.toStdString();
}

Paper paperForRegion(const std::string& region) {
    static const char* const letter[] = {"US", "CA", "MX", "PH", "CL", "CO", "VE"};
    // Codes are compared exactly, so "us" in lower case gets A4.
    for (const char* code : letter)
        if (region == code) return {612, 792};
    return {595, 842};
}

Paper paper() {
    const QLocale::Territory territory = QLocale::system().territory();
    // A locale without a territory becomes the empty region, which matches no code and so gives
    // A4.
    if (territory == QLocale::AnyTerritory) return paperForRegion({});
    return paperForRegion(QLocale::territoryToCode(territory).toStdString());
}

}  // namespace corvane::DropDocumentWork
