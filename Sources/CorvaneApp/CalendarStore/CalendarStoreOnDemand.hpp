#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneApp/CalendarStore/CalendarStoreEntries.hpp"
#include "Platform/Calendar/CalendarStore.hpp"

namespace corvane {

// The calendar store the program hands its parts at start: it stands in for the store of
// evolution-data-server until the calendar store module (and with it libecal) is open. The first
// call of any kind starts opening the module on a thread of its own, so that the island's first
// frame never waits for those libraries to load; the store is then made on the main thread, and
// every call made meanwhile goes to it in order. Until then the store reads as not determined
// (as the real one does before evolution-data-server answers) with no calendars. When the module
// cannot be opened, the store stays not determined: a request for access answers `kUnavailable`
// and every read answers no events. Main thread only; every answer arrives later, on the main thread.
class CalendarStoreOnDemand final : public QObject, public CalendarStore {
public:
    struct Module {
        // Opens the module; run on the opening thread.
        std::function<const CalendarStoreEntries*()> open;
        static Module installed();
    };

    static constexpr const char* kUnavailable = "The calendar cannot be read: its store could not be loaded.";

    explicit CalendarStoreOnDemand(Module module = Module::installed(), QObject* parent = nullptr);
    ~CalendarStoreOnDemand() override;

    long authorizationStatus() const override;
    void requestAccess(std::function<void(std::optional<std::string> error)> done) override;
    std::vector<StoreCalendar> calendars() const override;
    void events(Date from, Date to, std::optional<std::vector<std::string>> calendarIDs,
                std::function<void(std::vector<StoreEvent>)> done) override;

    // Starts opening the module, when it is not open or opening already (and, while the opening
    // waits for the first frame, once that is drawn).
    void open() const;
    // Holds the opening until the program's first frame: the first window exposed, or after
    // `latestMilliseconds` when none is (a closed island hidden without a top panel shows
    // nothing). The island's first frame then never shares the loader with libecal.
    void waitForFirstFrame(int latestMilliseconds = 2000);
    // Whether the real store is made, and whether the module could not be opened.
    bool isOpen() const { return real_ != nullptr; }
    // Whether the module is being opened, off the main thread, now.
    bool isOpening() const { return stage_ == Stage::opening; }
    bool failed() const { return failed_; }

private:
    enum class Stage { closed, wanted, opening, done };

    bool eventFilter(QObject* watched, QEvent* event) override;
    void firstFrameDrawn();
    void startOpening() const;
    void opened(const CalendarStoreEntries* entries);
    // Gives `call` the store once the module has opened (none when it failed): queued until then,
    // and on the next turn of the loop when the module is already known to have failed.
    void whenOpened(std::function<void(CalendarStore*)> call);

    Module module_;
    mutable Stage stage_ = Stage::closed;
    mutable std::thread opener_;
    bool waitsForFrame_ = false;
    std::unique_ptr<CalendarStore> real_;
    bool failed_ = false;
    // The calls made while the module opens, each given the store (none when it failed).
    std::vector<std::function<void(CalendarStore*)>> waiting_;
};

}  // namespace corvane
