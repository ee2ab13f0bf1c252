#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Calendar/CalendarStore.hpp"

namespace corvane {

// The calendar store of evolution-data-server, where GNOME Calendar and Evolution keep local and
// online calendars. The source registry lists the enabled calendars with their colours; each gets
// one client, connected without a wait limit, and one live view whose changes fold into one
// `onChanged` per event-loop turn, naming the objects added, changed and removed; the registry's
// changes, and a view that starts, tell of a change the store cannot tell apart. Occurrences come from the clients'
// instance generation, run on a thread of GLib's pool, each in its own zone, all-day ones at local
// midnight. Every call is asynchronous and answers on the main thread through the GLib main context
// Qt runs; a calendar silent for five seconds is left out of an answer and logged. Main thread only.
class EvolutionCalendarStore final : public QObject, public CalendarStore {
    Q_OBJECT
public:
    // How long the store may take to come up when asked for access, and a calendar to answer.
    static constexpr int startMilliseconds = 5000;
    static constexpr int answerMilliseconds = 5000;

    explicit EvolutionCalendarStore(QObject* parent = nullptr);
    ~EvolutionCalendarStore() override;

    long authorizationStatus() const override;
    void requestAccess(std::function<void(std::optional<std::string>)> done) override;
    std::vector<StoreCalendar> calendars() const override;
    void events(Date from, Date to, std::optional<std::vector<std::string>> calendarIDs,
                std::function<void(std::vector<StoreEvent>)> done) override;

    // Whether every enabled calendar has its client and live view (tests wait for it).
    bool isSettled() const;
    // How many times every occurrence of a span was asked for (tests count the whole reads).
    int reads() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace corvane
