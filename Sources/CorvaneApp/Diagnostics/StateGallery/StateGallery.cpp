/*
 * Turns the command-line option into a request and carries it out, by opening the browser window
 * or by drawing the states to PNG files with an index. prepareLaunch has to run before the Qt
 * application is created, because Qt reads the platform variable then; run comes later and needs
 * the application. An export takes its states from all, draws each with png, and reports through
 * the exit status whether it was complete.
 */
#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryFrame.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryPng.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryWindow.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/Log.hpp"

namespace corvane::StateGallery {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOption = "--state-gallery";

// These tests know ASCII only, so an id reads the same in every locale.
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A variable that is set but empty counts as missing.
bool hasVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

void append(std::vector<GalleryState>& all, std::vector<GalleryState> area) {
    all.insert(all.end(), std::make_move_iterator(area.begin()), std::make_move_iterator(area.end()));
}

// The handler that was in place before prepareLaunch installed the quiet one; null until then.
QtMessageHandler defaultHandler = nullptr;

// Debug, info and warning messages are dropped; critical and fatal ones go on to the earlier
// handler.
void quietExceptFailures(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && defaultHandler) defaultHandler(type, context, message);
}

}  // namespace

// One upper-case letter, at least one digit, then at most one lower-case letter: A1 and B12c pass,
// while A, Ab and A1bc do not.
bool isStateId(std::string_view text) {
    if (text.size() < 2 || !isUpper(text[0])) return false;
    size_t end = text.size();
    if (isLower(text[end - 1])) --end;
    // Ab is down to one character here; without this check the digit loop would have nothing to
    // test and would accept it.
    if (end < 2) return false;
    for (size_t i = 1; i < end; ++i)
        if (!isDigit(text[i])) return false;
    return true;
}

// The first occurrence of the option decides. With /tmp as the current folder, A12 browses from
// that state and pics exports to /tmp/pics.
std::optional<Request> requested(const std::vector<std::string>& arguments, const fs::path& home,
                                 const fs::path& currentFolder) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != kOption) continue;
        // A following word that starts with a dash is taken as another option, so a folder named
        // that way has to be given as ./-name.
        if (i + 1 == arguments.size() || arguments[i + 1].starts_with('-')) return Browse{};
        const std::string& value = arguments[i + 1];
        // Tested before the path, so A1 browses while ./A1 exports to a folder of that name.
        if (isStateId(value)) return Browse{value};
        fs::path folder;
        if (value == "~")
            folder = home;
        else if (value.starts_with("~/"))
            folder = home / value.substr(2);
        else
            folder = value;
        if (folder.is_relative()) folder = currentFolder / folder;
        // Works on the text alone, so the folder need not exist yet: /tmp/../pics becomes /pics.
        return Export{folder.lexically_normal()};
    }
    return std::nullopt;
}

std::optional<Request> requested(const std::vector<std::string>& arguments) {
    const char* home = std::getenv("HOME");
    // With an error code the call does not throw when the current folder is gone; the root is used
    // instead.
    std::error_code error;
    fs::path current = fs::current_path(error);
    if (error) current = "/";
    return requested(arguments, home ? fs::path(home) : fs::path("/"), current);
}

void prepareLaunch(const std::vector<std::string>& arguments) {
    const std::optional<Request> request = requested(arguments);
    if (!request) return;
    // The gallery draws canned states, none of the person's: nothing said while it draws them
    // belongs in the person's system log (not even a connection to it is opened).
    Log::setSystemWriter([](LogLevel, std::string_view) {});
    // Browsing keeps the real platform and the toolkit's messages.
    if (!std::holds_alternative<Export>(*request)) return;
    // The summary line is an export's only report on standard error: the toolkit's notes about
    // a missing runtime folder or an offscreen platform go nowhere.
    defaultHandler = qInstallMessageHandler(quietExceptFailures);
    // Without a display or a chosen platform, offscreen lets Qt start with no display server. The
    // overwrite flag matters when QT_QPA_PLATFORM exists but is empty.
    if (hasVariable("DISPLAY") || hasVariable("WAYLAND_DISPLAY") || hasVariable("QT_QPA_PLATFORM")) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// This order is also that of the browser's numbering and of the index rows.
std::vector<GalleryState> all() {
    std::vector<GalleryState> states;
    append(states, GalleryIsland::states());
    append(states, GalleryAgents::states());
    append(states, GalleryWidgets::states());
    append(states, GalleryClipboard::states());
    append(states, GalleryShelf::states());
    append(states, GalleryDictation::states());
    append(states, GalleryOnboarding::states());
    append(states, GallerySettings::states());
    append(states, GalleryCallNotes::states());
    append(states, GalleryMotion::states());
    return states;
}

std::optional<QByteArray> png(const GalleryState& state) {
    auto frame = std::make_unique<GalleryFrame>(state, true);
    // Pictures need no screen: the frame is laid out without being shown, and a state that needs
    // time to settle gets it as a window that is never mapped.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    // The local loop lets timers and animations run for a second, and the application's other
    // events with them.
    if (state.settles) {
        frame->show();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Follows the settling, which may have changed the size the content asks for.
    frame->adjustSize();
    const QSize size = frame->size();
    if (size.isEmpty()) return std::nullopt;
    // Twice the pixels at a ratio of 2: a 300 by 200 frame gives 600 by 400 pixels, still painted
    // in the frame's own coordinates. A new QImage holds undefined pixels, hence the fill before
    // rendering.
    QImage image(size * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(galleryFrameColour());
    frame->render(&image);
    frame->hide();
    return encodePng(image);
}

// The links are relative and repeat the file names exportTo uses, so the index has to lie beside
// the pictures.
std::string indexText(const std::vector<GalleryState>& states) {
    std::string text = "# Corvane states\n\n| # | Area | State |\n|---|---|---|\n";
    for (const GalleryState& state : states)
        text += "| [" + state.id + "](" + state.id + ".png) | " + state.area + " | " + state.name + " |\n";
    return text;
}

ExportResult exportTo(const fs::path& folder) {
    std::error_code ignored;
    // The error can be ignored because the folder check below decides.
    fs::create_directories(folder, ignored);
    const std::vector<GalleryState> states = all();
    ExportResult result;
    // Set before the folder check, so an early return still tells how many pictures were due.
    result.states = static_cast<int>(states.size());
    // No folder to write into: nothing would be written, so nothing is drawn either.
    if (!fs::is_directory(folder, ignored)) return result;
    for (const GalleryState& state : states) {
        const std::optional<QByteArray> picture = png(state);
        if (!picture) continue;
        std::ofstream file(folder / (state.id + ".png"), std::ios::binary | std::ios::trunc);
        file.write(picture->constData(), picture->size());
        // Closing flushes the buffer, so a full disk may show only here; testing the stream
        // afterwards catches that as well as a failed open.
        file.close();
        if (file) ++result.written;
    }
    result.indexWritten = tryWriteFileAtomically(folder / "index.md", indexText(states), std::nullopt);
    return result;
}

void run(const Request& request, const HoverTrace* trace) {
    if (const auto* browse = std::get_if<Browse>(&request)) {
        // The window lives until it is closed, which ends the application.
        auto* window = new GalleryWindow(trace);
        // Nothing else keeps the pointer, so closing has to delete the window.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show(browse->startAt);
        return;
    }
    const fs::path folder = std::get<Export>(request).folder;
    const ExportResult result = exportTo(folder);
    const std::string line = "state gallery: wrote " + std::to_string(result.written) + " of " +
                             std::to_string(all().size()) + " to " + folder.string() + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    const int status = result.complete() ? 0 : 1;
    // The event loop has not started yet when the launch hands over: the quit waits for it.
    QTimer::singleShot(0, qApp, [status] { QCoreApplication::exit(status); });
}

}  // namespace corvane::StateGallery
