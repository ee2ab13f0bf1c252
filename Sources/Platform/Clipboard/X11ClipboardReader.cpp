/*
 * Runs clipboard reads one after another on a worker thread. read() queues a request under the
 * mutex; run() takes it out, and readOnce() asks the selection's owner for its target list, then
 * for each chosen target. convert() makes one such exchange, with awaitEvent() waiting for events
 * and takeProperty() collecting the data. Once started, the thread has the X connection to itself
 * until the destructor has joined it.
 */
#include "Platform/Clipboard/X11ClipboardReader.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

class ThreadReader final : public X11ClipboardReader {
public:
    ThreadReader(Display* display, std::chrono::milliseconds answerTime, long long maximumBytes)
        : display_(display), answerTime_(answerTime), maximumBytes_(maximumBytes) {
        selection_ = XInternAtom(display_, "CLIPBOARD", False);
        property_ = XInternAtom(display_, "CORVANE_CLIPBOARD_READ", False);
        targetsAtom_ = XInternAtom(display_, "TARGETS", False);
        incrAtom_ = XInternAtom(display_, "INCR", False);
        // The window is never mapped; it receives converted data as a property. Without
        // PropertyChangeMask the notices that announce a large transfer's pieces would not reach
        // awaitEvent().
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                CopyFromParent, CWEventMask, &attributes);
        XFlush(display_);
        // Without a pipe both ends stay -1: reads still work, but the destructor cannot cut short
        // a wait for the owner.
        if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { run(); });
    }

    ~ThreadReader() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // The notify wakes a thread idle in run(), the pipe byte one that is polling in
        // awaitEvent().
        ready_.notify_all();
        if (wake_[1] >= 0) [[maybe_unused]]
            auto ignored = ::write(wake_[1], "x", 1);
        // Joining first lets the lines below use the queue without the lock and close the
        // connection. The queued requests are answered on the destroying thread.
        thread_.join();
        for (auto& request : queue_) request.done(std::nullopt);
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
    }

    void read(Choice choose, Done done) override {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({std::move(choose), std::move(done)});
        }
        ready_.notify_all();
    }

private:
    struct Request {
        Choice choose;
        Done done;
    };

    void run() {
        for (;;) {
            Request request;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                // Stopping is tested before the queue, so requests still waiting stay there for
                // the destructor to answer.
                if (stopping_) return;
                request = std::move(queue_.front());
                queue_.pop_front();
            }
            request.done(readOnce(request.choose));
        }
    }

    std::optional<X11ClipboardReader::Raw> readOnce(const Choice& choose) {
        // No owner means an empty clipboard, which is an answer with no targets rather than a
        // failed read.
        if (XGetSelectionOwner(display_, selection_) == None) return Raw{};
        const std::optional<std::string> list = convert(targetsAtom_);
        if (!list) return std::nullopt;
        Raw raw;
        // A target list is format 32: Xlib hands it over as longs.
        const size_t count = list->size() / sizeof(long);
        // With 8-byte longs a 24-byte list gives three atoms; bytes short of a whole long are
        // ignored.
        for (size_t i = 0; i < count; ++i) {
            Atom atom = 0;
            std::copy_n(list->data() + i * sizeof(long), sizeof(long), reinterpret_cast<char*>(&atom));
            if (atom == None) continue;
            char* name = XGetAtomName(display_, atom);
            if (!name) continue;
            std::string target(name);
            XFree(name);
            if (isProtocolTarget(target)) continue;
            if (std::find(raw.targets.begin(), raw.targets.end(), target) == raw.targets.end())
                raw.targets.push_back(std::move(target));
        }
        for (const std::string& target : choose(raw.targets)) {
            auto bytes = convert(XInternAtom(display_, target.c_str(), False));
            // One failed target drops the whole read, whereas an empty string counts as an answer
            // and is stored.
            if (!bytes) return std::nullopt;
            raw.bytes[target] = std::move(*bytes);
        }
        return raw;
    }

    static bool isProtocolTarget(const std::string& target) {
        for (const char* name :
             {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY"})
            if (target == name) return true;
        return false;
    }

    // One target's bytes, following a large transfer's pieces; nothing when the owner refuses, is
    // silent past the answer time, or sends more than the reader keeps.
    std::optional<std::string> convert(Atom target) {
        XDeleteProperty(display_, window_, property_);
        XConvertSelection(display_, selection_, target, property_, window_, CurrentTime);
        XFlush(display_);
        XEvent event;
        if (!awaitEvent(event, [&](const XEvent& e) { return e.type == SelectionNotify; })) return std::nullopt;
        if (event.xselection.property == None) return std::nullopt;
        Atom type = None;
        std::optional<std::string> bytes = takeProperty(type);
        if (!bytes) return std::nullopt;
        // Any other type means the property held the whole value. For INCR, takeProperty() has
        // deleted the marker, which tells the owner to begin.
        if (type != incrAtom_) return bytes;
        // A large transfer: the owner writes piece after piece, each after we deleted the last,
        // and ends with an empty one.
        std::string whole;
        for (;;) {
            // Our own deletions raise PropertyNotify as well, with state PropertyDelete, so the
            // state has to be tested.
            if (!awaitEvent(event, [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.atom == property_ &&
                           e.xproperty.state == PropertyNewValue;
                }))
                return std::nullopt;
            std::optional<std::string> piece = takeProperty(type);
            if (!piece) return std::nullopt;
            if (piece->empty()) return whole;
            // A total equal to the maximum passes: with a limit of 10 bytes, 6 held and 4 new are
            // kept, while 6 and 5 end the read.
            if (static_cast<long long>(whole.size() + piece->size()) > maximumBytes_) {
                XDeleteProperty(display_, window_, property_);
                return std::nullopt;
            }
            whole += *piece;
        }
    }

    // Reads the property and deletes it (which asks an owner for a transfer's next piece).
    std::optional<std::string> takeProperty(Atom& type) {
        std::string bytes;
        long offset = 0;
        for (;;) {
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            // Each round asks for up to 1 << 20 units of 4 bytes, 4 MiB, and deletes nothing, so
            // the rest stays readable.
            if (XGetWindowProperty(display_, window_, property_, offset, 1 << 20, False, AnyPropertyType, &type,
                                   &format, &items, &after, &data) != Success)
                return std::nullopt;
            const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
            if (data) {
                bytes.append(reinterpret_cast<const char*>(data), items * unit);
                XFree(data);
            }
            if (static_cast<long long>(bytes.size()) > maximumBytes_) return std::nullopt;
            // `after` is what remains unread. A full round of format 8 brings 4194304 items, and
            // 4194304 * 8 / 32 moves the offset on by 1048576 units.
            if (after == 0) break;
            // Offsets count 32-bit units of the property as the server holds it.
            offset += static_cast<long>(items * static_cast<unsigned long>(format) / 32);
        }
        XDeleteProperty(display_, window_, property_);
        XFlush(display_);
        return bytes;
    }

    // Waits for an event the test accepts, at most the answer time; a stop request ends the wait.
    template <typename Test>
    bool awaitEvent(XEvent& event, Test accepts) {
        // One deadline covers the whole wait: events that the test turns down are discarded and do
        // not extend it.
        const auto deadline = Clock::now() + answerTime_;
        for (;;) {
            // Xlib may already hold events in memory where the socket no longer shows them, so its
            // queue is emptied before polling.
            while (XPending(display_) > 0) {
                XNextEvent(display_, &event);
                if (accepts(event)) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // With 1.9 ms left the count is cut to 1, and the added 1 lets poll sleep 2 rather
            // than wake early. A signal just starts another round.
            if (::poll(fds, wake_[0] >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR)
                return false;
            // The byte is never read out, so after a stop each later wait that has to poll ends
            // here too.
            if (wake_[0] >= 0 && (fds[1].revents & POLLIN)) return false;
        }
    }

    Display* display_;
    std::chrono::milliseconds answerTime_;
    long long maximumBytes_;
    Atom selection_ = None, property_ = None, targetsAtom_ = None, incrAtom_ = None;
    Window window_ = None;
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Request> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::open(const std::string& displayName,
                                                             std::chrono::milliseconds answerTime,
                                                             long long maximumBytes) {
    // With an empty name Xlib takes the display from the DISPLAY variable.
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) return nullptr;
    return std::make_unique<ThreadReader>(display, answerTime, maximumBytes);
}

}  // namespace corvane
