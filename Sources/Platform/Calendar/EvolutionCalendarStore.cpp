/*
 * Reads calendars and event occurrences from evolution-data-server and reports their changes,
 * bridging GLib's callbacks to Qt's event loop. A start runs from the session bus through the
 * source registry to one client and one live view per enabled calendar. Reads expand occurrences
 * on worker threads, collect them in a mutex-guarded Query and finish on the main thread once each
 * calendar has answered or was given up on. Live views gather changes in a pending record that is
 * delivered once per turn. State can outlive the store, and its owner pointer is null from then
 * on.
 */
#include "Platform/Calendar/EvolutionCalendarStore.hpp"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <mutex>
#include <set>

#include "Foundation/Log.hpp"

namespace corvane {
namespace {

// Takes exactly a hash and six hex digits, and gives channels from 0 to 1; null, a three-digit
// colour or a name gives none. "#3584e4" becomes 53, 132 and 228, each divided by 255.
std::optional<CalendarColor> parseColor(const char* text) {
    if (!text || text[0] != '#' || std::strlen(text) != 7) return std::nullopt;
    unsigned value = 0;
    for (int i = 1; i < 7; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(text[i]))
                                          ? text[i] - '0'
                                          : std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10);
    }
    return CalendarColor{((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0};
}

std::string lower(std::string text) {
    // Where char is signed, a byte above 127 is negative, and tolower is undefined for such
    // values; hence the cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Brings addresses to one form for comparing: the scheme goes whatever its case, and the rest is
// lower-cased. Null gives an empty string.
std::string withoutMailto(const char* address) {
    std::string text = address ? address : "";
    if (lower(text.substr(0, 7)) == "mailto:") text = text.substr(7);
    return lower(text);
}

// An instant of an occurrence: a date at local midnight, a time in its own zone (floating times
// in the machine's zone).
Date instant(ICalTime* time) {
    if (i_cal_time_is_date(time)) {
        // mktime counts years from 1900 and months from 0, and -1 lets it find out whether
        // daylight saving applies on that day.
        std::tm local{};
        local.tm_year = i_cal_time_get_year(time) - 1900;
        local.tm_mon = i_cal_time_get_month(time) - 1;
        local.tm_mday = i_cal_time_get_day(time);
        local.tm_isdst = -1;
        return Date{double(std::mktime(&local))};
    }
    ICalTimezone* zone = i_cal_time_get_timezone(time);
    // A zone attached to the time wins; without one a UTC time keeps UTC, and only a floating time
    // is read in the system's zone.
    if (!zone) zone = i_cal_time_is_utc(time) ? i_cal_timezone_get_utc_timezone() : e_cal_util_get_system_timezone();
    return Date{double(i_cal_time_as_timet_with_zone(time, zone))};
}

StoreParticipant participant(ICalProperty* property, const char* address, const std::string& ownAddress) {
    StoreParticipant person;
    person.address = address ? address : "";
    if (gchar* name = i_cal_property_get_parameter_as_string(property, "CN")) {
        person.name = name;
        g_free(name);
    }
    // A participant without a CUTYPE parameter is a person, and so is one whose type the switch
    // does not name, such as an individual.
    person.kind = StoreParticipant::Kind::person;
    if (ICalParameter* type = i_cal_property_get_first_parameter(property, I_CAL_CUTYPE_PARAMETER)) {
        switch (i_cal_parameter_get_cutype(type)) {
            case I_CAL_CUTYPE_ROOM:
                person.kind = StoreParticipant::Kind::room;
                break;
            case I_CAL_CUTYPE_RESOURCE:
                person.kind = StoreParticipant::Kind::resource;
                break;
            case I_CAL_CUTYPE_GROUP:
                person.kind = StoreParticipant::Kind::group;
                break;
            case I_CAL_CUTYPE_UNKNOWN:
                person.kind = StoreParticipant::Kind::unknown;
                break;
            default:
                break;
        }
        g_object_unref(type);
    }
    // ownAddress is already in withoutMailto's form. The emptiness check keeps a participant
    // without an address from matching a calendar whose own address is not known.
    person.isCurrentUser = !ownAddress.empty() && withoutMailto(address) == ownAddress;
    return person;
}

}  // namespace

// Everything the GLib side touches. GLib callbacks hold it through a heap copy of a shared
// pointer, so a store destroyed meanwhile leaves them nothing to reach but a closed state.
struct EvolutionCalendarStore::State {
    // One enabled calendar. client and view are owned references in raw pointers, and copying a
    // Source does not add a reference: the copier must clear the original's pointers, as
    // syncSources does. drop releases them.
    struct Source {
        std::string uid;
        std::string title;
        std::optional<CalendarColor> color;
        ECalClient* client = nullptr;
        ECalClientView* view = nullptr;
        std::string ownAddress;
        // True from the connect call until clientReady, so that a sync in between does not connect
        // the calendar twice.
        bool connecting = false;
    };
    // One read in progress, shared by worker threads, the give-up timer and queued answers. The
    // mutex guards events, answered and finished, and done runs at most once.
    struct Query {
        std::mutex mutex;
        std::vector<StoreEvent> events;
        // One entry per expected answer, true once it came. The query finishes when no false is
        // left.
        std::map<std::string, bool> answered;
        std::function<void(std::vector<StoreEvent>)> done;
        GCancellable* cancellable = nullptr;
        bool finished = false;
        ~Query() {
            if (cancellable) g_object_unref(cancellable);
        }
    };
    // What the callbacks of one generation need, copied out of the Source because the list may be
    // rebuilt while the thread runs. instancesDone frees it.
    struct Instances {
        std::shared_ptr<State> state;
        std::shared_ptr<Query> query;
        std::string uid;
        std::optional<CalendarColor> color;
        std::string ownAddress;
        // Which answer of the query this generation gives (a calendar, or one object of a change).
        std::string key;
    };
    // An object a live view reported added or changed, kept as it was then.
    struct ChangedObject {
        std::string calendar;
        std::optional<CalendarColor> color;
        std::string ownAddress;
        // A reference of its own, so that occurrences can still be generated after the calendar's
        // Source was dropped.
        std::shared_ptr<ECalClient> client;
        std::shared_ptr<ICalComponent> component;
    };
    // What the live views reported within this event-loop turn.
    struct PendingChange {
        // Once this is set the lists no longer count, and the signal handlers stop filling them.
        // Until then an object is in one of the lists at most, because each handler erases it from
        // the other.
        bool everything = false;
        std::map<std::string, ChangedObject> changed;
        std::set<std::string> removed;
    };

    EvolutionCalendarStore* owner = nullptr;
    GCancellable* cancellable = g_cancellable_new();
    ESourceRegistry* registry = nullptr;
    bool registryStarting = false;
    // Requests for access made before the registry was there; finishStart runs them with the
    // outcome.
    std::vector<std::function<void(std::optional<std::string>)>> waiting;
    std::vector<Source> sources;
    bool changeQueued = false;
    PendingChange pending;
    int reads = 0;
    // Watches the registry's bus name once a registry was had, so that a store whose processes
    // end reads as not answering instead of as a store without events.
    guint nameWatch = 0;
    // The calendar factory serves the events; calendars that could not connect while it was away
    // connect once it is back.
    guint factoryWatch = 0;

    // Runs when the last hold is released. The name watches carry a plain pointer to this State,
    // so they must end with it.
    ~State() {
        if (nameWatch) g_bus_unwatch_name(nameWatch);
        if (factoryWatch) g_bus_unwatch_name(factoryWatch);
        forgetRegistry();
        g_object_unref(cancellable);
    }

    // The handlers are disconnected by their data pointer before the reference is given back, in
    // case something else still holds the registry and it emits again.
    void forgetRegistry() {
        for (auto& source : sources) drop(source);
        sources.clear();
        if (registry) {
            g_signal_handlers_disconnect_matched(registry, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
            g_object_unref(registry);
            registry = nullptr;
        }
    }

    // Set up once and kept when the registry is lost, because registryAppeared is how a returning
    // store is noticed. GLib also reports each name's present state after a watch begins, so the
    // handlers must cope with a call that brings no news.
    void watchRegistryName() {
        if (nameWatch) return;
        nameWatch = g_bus_watch_name(G_BUS_TYPE_SESSION, registryName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     &State::registryAppeared, &State::registryVanished, this, nullptr);
        factoryWatch = g_bus_watch_name(G_BUS_TYPE_SESSION, factoryName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                        &State::factoryAppeared, &State::factoryVanished, this, nullptr);
    }

    static void factoryAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        State* state = static_cast<State*>(data);
        if (!state->registry || !state->owner) return;
        state->syncSources(state->owner->state_);
    }

    // The entries stay, without client and view, so calendars() still lists them and
    // factoryAppeared can connect them again. A change is told only if a connected calendar was
    // lost.
    static void factoryVanished(GDBusConnection*, const gchar*, gpointer data) {
        State* state = static_cast<State*>(data);
        if (!state->owner) return;
        bool dropped = false;
        for (auto& source : state->sources) {
            dropped = dropped || source.client;
            drop(source);
        }
        if (dropped) state->queueChange();
    }

    // Without the registry authorizationStatus falls back to not determined, and the queued change
    // makes the listener look again.
    static void registryVanished(GDBusConnection*, const gchar*, gpointer data) {
        State* state = static_cast<State*>(data);
        if (!state->registry || !state->owner) return;
        Log::widgets().info("calendar store stopped answering");
        state->forgetRegistry();
        state->queueChange();
    }

    // A store that comes back (started again, or by the bus for another program) is taken up again.
    static void registryAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        State* state = static_cast<State*>(data);
        if (state->registry || !state->owner) return;
        state->startRegistry(state->owner->state_);
    }

    // Ends one calendar's connection and clears its pointers, so a second call does nothing.
    // Handlers are matched by function, since a static method has no State at hand to match by,
    // and they go before the view is stopped and released.
    static void drop(Source& source) {
        if (source.view) {
            for (auto handler :
                 {reinterpret_cast<gpointer>(&State::objectsAdded), reinterpret_cast<gpointer>(&State::objectsRemoved)})
                g_signal_handlers_disconnect_matched(source.view, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, handler, nullptr);
            e_cal_client_view_stop(source.view, nullptr);
            g_object_unref(source.view);
            source.view = nullptr;
        }
        if (source.client) g_object_unref(source.client);
        source.client = nullptr;
    }

    // A change the store cannot tell apart: everything is read again.
    void queueChange() {
        pending.everything = true;
        flushLater();
    }

    // One "store changed" per event-loop turn, however many signals arrived in it.
    void flushLater() {
        if (changeQueued || !owner) return;
        changeQueued = true;
        // The owner is the context object: Qt discards the queued call if the store is destroyed
        // first, and a living store keeps this State alive for the plain capture of this.
        QMetaObject::invokeMethod(
            owner,
            [this] {
                // The flag and the record are reset before the listener runs, so a change that
                // arrives during onChanged gets a flush of its own.
                changeQueued = false;
                PendingChange change = std::move(pending);
                pending = {};
                if (owner && owner->onChanged) owner->onChanged(report(std::move(change)));
            },
            Qt::QueuedConnection);
    }

    // Turns the gathered record into what the listener gets. A change made of removals alone
    // leaves occurrences empty, as there is nothing to generate.
    StoreChange report(PendingChange change) {
        if (change.everything) return StoreChange::everything();
        StoreChange out;
        out.isKnown = true;
        out.removed.assign(change.removed.begin(), change.removed.end());
        for (const auto& entry : change.changed) out.changed.push_back(entry.first);
        if (change.changed.empty()) return out;
        auto objects = std::make_shared<const std::map<std::string, ChangedObject>>(std::move(change.changed));
        // Held weakly, so a listener that keeps the change does not keep the State alive. Once the
        // store is gone the function returns without running done.
        std::weak_ptr<State> weak = owner->state_;
        out.occurrences = [weak, objects](Date from, Date to, std::function<void(std::vector<StoreEvent>)> done) {
            auto state = weak.lock();
            if (!state || !state->owner) return;
            state->occurrencesOf(state, *objects, from, to, std::move(done));
        };
        return out;
    }

    // The occurrences of the objects of one change, each generated on its own; the last finishes.
    void occurrencesOf(const std::shared_ptr<State>& self, const std::map<std::string, ChangedObject>& objects,
                       Date from, Date to, std::function<void(std::vector<StoreEvent>)> done) {
        auto query = std::make_shared<Query>();
        query->done = std::move(done);
        query->cancellable = g_cancellable_new();
        // The keys go in before any generation starts, because answer takes the query as finished
        // once all keys present have answered.
        for (const auto& entry : objects) query->answered[entry.first] = false;
        for (const auto& [id, object] : objects)
            generate(object.client.get(), object.component.get(), from, to, query->cancellable,
                     new Instances{self, query, object.calendar, object.color, object.ownAddress, id});
        giveUpLater(query);
    }

    // A query whose calendars stay silent past the answer time is finished without them.
    void giveUpLater(const std::shared_ptr<Query>& query) {
        QTimer::singleShot(EvolutionCalendarStore::answerMilliseconds, owner, [query] {
            std::vector<std::string> silent;
            {
                // The silent keys are only collected under the lock, since answer takes the same
                // mutex, which is not recursive.
                std::lock_guard lock(query->mutex);
                for (const auto& [key, answered] : query->answered)
                    if (!answered) silent.push_back(key);
            }
            for (const auto& key : silent) answer(*query, key, true);
            // The last of the answers above has delivered the result by now; cancelling stops the
            // threads that are still generating.
            if (!silent.empty()) g_cancellable_cancel(query->cancellable);
        });
    }

    // The copy travels as user data through the start, from busReady on, and finishStart deletes
    // it.
    static std::shared_ptr<State>* hold(const std::shared_ptr<State>& state) {
        return new std::shared_ptr<State>(state);
    }

    // The registry's bus name; asking the bus to start it is how a desktop without a running
    // store gets one (five seconds at most), and a bus that cannot answers at once.
    static constexpr const char* registryName = "org.gnome.evolution.dataserver.Sources5";
    static constexpr const char* factoryName = "org.gnome.evolution.dataserver.Calendar8";

    // Does nothing while a start is running or a registry is held. finishStart clears the flag
    // after a failure too, which allows another try.
    void startRegistry(const std::shared_ptr<State>& self) {
        if (registry || registryStarting) return;
        registryStarting = true;
        g_bus_get(G_BUS_TYPE_SESSION, cancellable, &State::busReady, hold(self));
    }

    // Each step passes data on to the next callback or hands it to finishStart, not both, because
    // finishStart frees it.
    static void busReady(GObject*, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_finish(result, &error);
        if (!bus) return finishStart(data, nullptr, error);
        // The shared session connection would end the whole program when the bus goes away.
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        // Asking whether the name has an owner does not start the service; that is left to
        // ownerKnown.
        g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", g_variant_new("(s)", registryName), G_VARIANT_TYPE("(b)"),
                               G_DBUS_CALL_FLAGS_NONE, EvolutionCalendarStore::startMilliseconds,
                               (*static_cast<std::shared_ptr<State>*>(data))->cancellable, &State::ownerKnown, data);
        g_object_unref(bus);
    }

    // A running registry is used as it is; otherwise the bus is asked to start one.
    static void ownerKnown(GObject* bus, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
        if (!reply) return finishStart(data, nullptr, error);
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        State& state = **static_cast<std::shared_ptr<State>*>(data);
        if (owned) return e_source_registry_new(state.cancellable, &State::registryReady, data);
        g_dbus_connection_call(G_DBUS_CONNECTION(bus), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "StartServiceByName", g_variant_new("(su)", registryName, 0u),
                               G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, EvolutionCalendarStore::startMilliseconds,
                               state.cancellable, &State::serviceStarted, data);
    }

    static void serviceStarted(GObject* bus, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
        if (!reply) return finishStart(data, nullptr, error);
        // The number in the reply tells whether the service was started or ran already. Either
        // will do, so it is not read.
        g_variant_unref(reply);
        State& state = **static_cast<std::shared_ptr<State>*>(data);
        e_source_registry_new(state.cancellable, &State::registryReady, data);
    }

    static void registryReady(GObject*, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        ESourceRegistry* registry = e_source_registry_new_finish(result, &error);
        finishStart(data, registry, error);
    }

    // The start ended with a registry or with an error; every waiting request hears of it.
    static void finishStart(gpointer data, ESourceRegistry* registry, GError* error) {
        // Takes over the hold, so it is released on each way out. The State may end with it, which
        // is why the reference below must not be used beyond this function.
        std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(data));
        State& state = **held;
        state.registryStarting = false;
        std::optional<std::string> failure;
        if (!registry) {
            failure = error ? error->message : "the source registry did not answer";
            Log::widgets().info("calendar store not reachable: " + *failure);
            g_clear_error(&error);
        } else if (!state.owner) {
            // The store went away while the registry was being made, so the reference is given
            // back and nothing is connected.
            g_object_unref(registry);
            return;
        } else {
            // Set first, because syncSources returns at once without a registry.
            state.registry = registry;
            state.watchRegistryName();
            for (const char* signal :
                 {"source-added", "source-removed", "source-changed", "source-enabled", "source-disabled"})
                g_signal_connect_swapped(registry, signal, G_CALLBACK(&State::registryChanged), &state);
            state.syncSources(*held);
            state.queueChange();
        }
        // Moved out before the calls, since a callback may call requestAccess again and append to
        // waiting while this loop runs.
        auto waiting = std::move(state.waiting);
        state.waiting.clear();
        for (auto& done : waiting) done(failure);
    }

    static void registryChanged(State* state) {
        if (!state->owner) return;
        // The owner's shared pointer is the one that keeps the state; a fresh hold comes from it.
        state->syncSources(state->owner->state_);
        state->queueChange();
    }

    // Rebuilds the list from the registry's enabled calendars. Known ones keep their client, view
    // and connecting flag, those without a client start to connect, and the ones no longer enabled
    // are dropped.
    void syncSources(const std::shared_ptr<State>& self) {
        if (!registry) return;
        GList* list = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        std::vector<Source> next;
        for (GList* item = list; item; item = item->next) {
            ESource* source = E_SOURCE(item->data);
            const std::string uid = e_source_get_uid(source);
            auto existing = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.uid == uid; });
            Source entry;
            if (existing != sources.end()) {
                entry = *existing;
                // Both references now belong to entry; cleared here, they are not released when
                // the old list is dropped below.
                existing->client = nullptr;
                existing->view = nullptr;
            }
            entry.uid = uid;
            const char* name = e_source_get_display_name(source);
            entry.title = name ? name : "";
            auto* selectable =
                static_cast<ESourceSelectable*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
            entry.color = parseColor(e_source_selectable_get_color(selectable));
            next.push_back(std::move(entry));
            if (!next.back().client && !next.back().connecting) {
                next.back().connecting = true;
                // The uid goes along with the hold, not a pointer to the entry, as the list may be
                // rebuilt before clientReady runs.
                e_cal_client_connect(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), cancellable,
                                     &State::clientReady,
                                     new std::pair<std::shared_ptr<State>, std::string>(self, uid));
            }
        }
        g_list_free_full(list, g_object_unref);
        // Whatever still has a client or a view here was carried into no new entry, so its
        // calendar was removed or disabled.
        for (auto& old : sources) drop(old);
        sources = std::move(next);
    }

    // The pointer lasts only until the list is next rebuilt or cleared, so asynchronous callbacks
    // look their calendar up again by uid.
    Source* find(const std::string& uid) {
        auto found = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.uid == uid; });
        return found == sources.end() ? nullptr : &*found;
    }

    static void clientReady(GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::pair<std::shared_ptr<State>, std::string>> held(
            static_cast<std::pair<std::shared_ptr<State>, std::string>*>(data));
        State& state = *held->first;
        GError* error = nullptr;
        EClient* client = e_cal_client_connect_finish(result, &error);
        Source* source = state.find(held->second);
        if (!client) {
            if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                Log::widgets().error("calendar " + held->second +
                                     " did not connect: " + std::string(error ? error->message : "no reason"));
            g_clear_error(&error);
            // Lets a later sync try again, for example when the factory reappears.
            if (source) source->connecting = false;
            return;
        }
        if (!source || !state.owner) {
            g_object_unref(client);
            return;
        }
        source->client = E_CAL_CLIENT(client);
        source->connecting = false;
        e_cal_client_set_default_timezone(source->client, e_cal_util_get_system_timezone());
        gchar* address = nullptr;
        // Stored in the form participant compares with. When the calendar names no address,
        // ownAddress stays as it was, and an empty one marks nobody as the current user.
        if (e_client_get_backend_property_sync(client, E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, &address, nullptr,
                                               nullptr) &&
            address)
            source->ownAddress = withoutMailto(address);
        g_free(address);
        // The query "#t" matches every object, so the view covers the whole calendar.
        e_cal_client_get_view(source->client, "#t", state.cancellable, &State::viewReady,
                              new std::pair<std::shared_ptr<State>, std::string>(held->first, held->second));
        state.queueChange();
    }

    static void viewReady(GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::pair<std::shared_ptr<State>, std::string>> held(
            static_cast<std::pair<std::shared_ptr<State>, std::string>*>(data));
        State& state = *held->first;
        ECalClientView* view = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_get_view_finish(E_CAL_CLIENT(object), result, &view, &error)) {
            if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                Log::widgets().error("calendar " + held->second +
                                     " gave no live view: " + std::string(error ? error->message : "no reason"));
            g_clear_error(&error);
            return;
        }
        Source* source = state.find(held->second);
        // The client differs when the factory went away and the calendar was connected again
        // meanwhile; this view then belongs to the old connection and is released.
        if (!source || !state.owner || source->client != E_CAL_CLIENT(object)) {
            g_object_unref(view);
            return;
        }
        source->view = view;
        // The handlers are connected before the view starts, so that its first report is not
        // missed.
        for (const char* signal : {"objects-added", "objects-modified"})
            g_signal_connect(view, signal, G_CALLBACK(&State::objectsAdded), &state);
        g_signal_connect(view, "objects-removed", G_CALLBACK(&State::objectsRemoved), &state);
        // The calendar is read whole once the view runs; the view then reports only what changes
        // instead of sending every object it holds first.
        e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
        e_cal_client_view_start(view, nullptr);
        // A change made after an earlier read but before the view ran was reported by nobody, so
        // everything is read once more.
        state.queueChange();
    }

    Source* sourceOf(ECalClientView* view) {
        auto found = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.view == view; });
        return found == sources.end() ? nullptr : &*found;
    }

    // Added and changed objects are kept for their occurrences. A repeating event, or one
    // occurrence of one, changes occurrences the component alone does not give (the series'
    // others, the one it replaces), so that change is told as one the store cannot tell apart.
    static void objectsAdded(ECalClientView* view, const GSList* objects, gpointer data) {
        State* state = static_cast<State*>(data);
        Source* source = state->sourceOf(view);
        if (!source || !source->client || !state->owner) return;
        g_object_ref(source->client);
        // One counted reference shared by all objects of this signal; the last ChangedObject to go
        // releases it.
        std::shared_ptr<ECalClient> client(source->client, [](ECalClient* c) { g_object_unref(c); });
        for (const GSList* item = objects; item && !state->pending.everything; item = item->next) {
            auto* component = static_cast<ICalComponent*>(item->data);
            const char* uid = i_cal_component_get_uid(component);
            gchar* recurrence = e_cal_util_component_get_recurid_as_string(component);
            const bool repeats = (recurrence && *recurrence) || e_cal_util_component_has_recurrences(component);
            g_free(recurrence);
            if (!uid || repeats) {
                state->pending.everything = true;
                break;
            }
            // The same form as objectID in instance, so that a listener can match a change to the
            // occurrences it holds: object "42" of calendar "work" is "work:42".
            const std::string id = source->uid + ":" + uid;
            // The last report of a turn wins: an object removed and then added again counts as
            // changed.
            state->pending.removed.erase(id);
            // The list belongs to the signal, so the component is cloned to outlast it.
            state->pending.changed[id] =
                ChangedObject{source->uid, source->color, source->ownAddress, client,
                              std::shared_ptr<ICalComponent>(i_cal_component_clone(component),
                                                             [](ICalComponent* c) { g_object_unref(c); })};
        }
        state->flushLater();
    }

    static void objectsRemoved(ECalClientView* view, const GSList* ids, gpointer data) {
        State* state = static_cast<State*>(data);
        Source* source = state->sourceOf(view);
        if (!source || !state->owner) return;
        for (const GSList* item = ids; item && !state->pending.everything; item = item->next) {
            auto* removed = static_cast<const ECalComponentId*>(item->data);
            const char* uid = e_cal_component_id_get_uid(removed);
            const char* recurrence = e_cal_component_id_get_rid(removed);
            // Removing one occurrence leaves the rest of its series, which a list of whole objects
            // cannot express. A removal without a recurrence identifier concerns the whole object
            // and can be listed.
            if (!uid || (recurrence && *recurrence)) {
                state->pending.everything = true;
                break;
            }
            const std::string id = source->uid + ":" + uid;
            state->pending.changed.erase(id);
            state->pending.removed.insert(id);
        }
        state->flushLater();
    }

    // Called for each occurrence, on the worker thread. It must stay away from State, which
    // belongs to the main thread; it uses only its Instances and, under the lock, the query.
    // Returning TRUE asks for the next occurrence.
    static gboolean instance(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data, GCancellable*,
                             GError**) {
        auto* instances = static_cast<Instances*>(data);
        StoreEvent event;
        const char* uid = i_cal_component_get_uid(component);
        event.id = instances->uid + ":" + (uid ? uid : "");
        event.objectID = event.id;
        gchar* recurrence = e_cal_util_component_get_recurid_as_string(component);
        // An occurrence adds its recurrence identifier, or else its start, to the object's
        // identifier, so that two occurrences of "work:42" differ while they share that objectID.
        // An event that does not repeat keeps the plain form.
        if (recurrence && *recurrence) {
            event.id += std::string(":") + recurrence;
        } else if (e_cal_util_component_has_recurrences(component)) {
            gchar* at = i_cal_time_as_ical_string(start);
            if (at) event.id += std::string(":") + at;
            g_free(at);
        }
        g_free(recurrence);
        if (const char* summary = i_cal_component_get_summary(component)) event.title = summary;
        event.isAllDay = i_cal_time_is_date(start);
        event.start = instant(start);
        // Without an end, an all-day event lasts 86400 seconds and a timed one no time at all.
        event.end = end ? instant(end) : event.start.addingSeconds(event.isAllDay ? 86400 : 0);
        event.calendarID = instances->uid;
        event.color = instances->color;
        if (const char* location = i_cal_component_get_location(component)) event.location = location;
        if (const char* notes = i_cal_component_get_description(component)) event.notes = notes;
        if (ICalProperty* url = i_cal_component_get_first_property(component, I_CAL_URL_PROPERTY)) {
            if (const char* text = i_cal_property_get_url(url)) event.url = text;
            g_object_unref(url);
        }
        for (ICalProperty* property = i_cal_component_get_first_property(component, I_CAL_ATTENDEE_PROPERTY); property;
             property = i_cal_component_get_next_property(component, I_CAL_ATTENDEE_PROPERTY)) {
            // The list is made with the first attendee, so an event without attendees has no list
            // instead of an empty one.
            if (!event.attendees) event.attendees.emplace();
            event.attendees->push_back(
                participant(property, i_cal_property_get_attendee(property), instances->ownAddress));
            g_object_unref(property);
        }
        if (ICalProperty* organizer = i_cal_component_get_first_property(component, I_CAL_ORGANIZER_PROPERTY)) {
            event.organizer = participant(organizer, i_cal_property_get_organizer(organizer), instances->ownAddress);
            g_object_unref(organizer);
        }
        std::lock_guard lock(instances->query->mutex);
        // An occurrence that arrives after the query was given up on is discarded, because the
        // events have been handed over.
        if (!instances->query->finished) instances->query->events.push_back(std::move(event));
        return TRUE;
    }

    // The occurrences of one calendar, or of one object of it, generated on a thread of GLib's
    // pool: the library's own asynchronous call expands every event in the main context, which for
    // a calendar of thousands of events holds the main thread for hundreds of milliseconds.
    // `instance` runs on that thread; `instancesDone` on the main thread once it ends.
    struct Generation {
        ECalClient* client = nullptr;
        ICalComponent* component = nullptr;
        time_t from = 0;
        time_t to = 0;
        GCancellable* cancellable = nullptr;
        Instances* instances = nullptr;
        ~Generation() {
            if (client) g_object_unref(client);
            if (component) g_object_unref(component);
            if (cancellable) g_object_unref(cancellable);
        }
    };

    // Starts one generation and takes over instances; a null component means the whole calendar.
    // It takes references of its own to the client, component and cancellable, because the
    // caller's may be released while the thread runs.
    static void generate(ECalClient* client, ICalComponent* component, Date from, Date to, GCancellable* cancellable,
                         Instances* instances) {
        auto* generation = new Generation;
        generation->client = E_CAL_CLIENT(g_object_ref(client));
        generation->component = component ? I_CAL_COMPONENT(g_object_ref(component)) : nullptr;
        generation->from = time_t(from.secondsSince1970);
        generation->to = time_t(to.secondsSince1970);
        generation->cancellable = G_CANCELLABLE(g_object_ref(cancellable));
        generation->instances = instances;
        // The task gets no cancellable of its own; cancelling goes through the library call
        // instead. generated therefore runs either way, and instances is freed there.
        GTask* task = g_task_new(nullptr, nullptr, &State::generated, instances);
        g_task_set_task_data(task, generation, [](gpointer data) { delete static_cast<Generation*>(data); });
        g_task_run_in_thread(task, &State::generateInThread);
        g_object_unref(task);
    }

    static void generateInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
        auto* generation = static_cast<Generation*>(data);
        if (generation->component)
            e_cal_client_generate_instances_for_object_sync(generation->client, generation->component, generation->from,
                                                            generation->to, generation->cancellable, &State::instance,
                                                            generation->instances);
        else
            e_cal_client_generate_instances_sync(generation->client, generation->from, generation->to,
                                                 generation->cancellable, &State::instance, generation->instances);
        // Returned whatever the library call came to: a cancelled or failed generation still
        // counts as an answer, with the occurrences it gave.
        g_task_return_boolean(task, TRUE);
    }

    static void generated(GObject*, GAsyncResult*, gpointer data) { instancesDone(data); }

    // The generation of one calendar ended; on the main thread.
    static void instancesDone(gpointer data) {
        std::unique_ptr<Instances> instances(static_cast<Instances*>(data));
        State* state = instances->state.get();
        if (!state->owner) return;
        // Posted to the store, so that the answer is dropped if the store is destroyed first. The
        // query and key are copied because instances ends with this function.
        QMetaObject::invokeMethod(
            state->owner, [query = instances->query, key = instances->key] { answer(*query, key, false); },
            Qt::QueuedConnection);
    }

    // One calendar answered, or was given up on; the last one finishes the query.
    static void answer(Query& query, const std::string& key, bool gaveUp) {
        std::vector<StoreEvent> events;
        {
            std::lock_guard lock(query.mutex);
            if (query.finished) return;
            auto found = query.answered.find(key);
            // A late answer for a key already given up on changes nothing, nor does a second one
            // for the same key.
            if (found == query.answered.end() || found->second) return;
            found->second = true;
            if (gaveUp) Log::widgets().error("calendar " + key + " did not answer within 5 s; left out");
            if (!std::all_of(query.answered.begin(), query.answered.end(),
                             [](const auto& entry) { return entry.second; }))
                return;
            query.finished = true;
            events = std::move(query.events);
        }
        // Runs without the lock, so the listener can start further reads and no worker thread
        // waits on it.
        if (query.done) query.done(std::move(events));
    }
};

// The owner must be set before the start, because the callbacks take a null owner for a destroyed
// store.
EvolutionCalendarStore::EvolutionCalendarStore(QObject* parent) : QObject(parent), state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->startRegistry(state_);
}

// Clearing the owner first closes the State to callbacks that still come; the cancel then ends
// pending calls, and the State goes when the last hold is released.
EvolutionCalendarStore::~EvolutionCalendarStore() {
    state_->owner = nullptr;
    g_cancellable_cancel(state_->cancellable);
}

long EvolutionCalendarStore::authorizationStatus() const { return state_->registry ? fullAccess : notDetermined; }

// done runs later in both cases: posted when the registry is there, otherwise from finishStart. A
// start already under way serves the new request too.
void EvolutionCalendarStore::requestAccess(std::function<void(std::optional<std::string>)> done) {
    if (state_->registry) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    state_->waiting.push_back(std::move(done));
    state_->startRegistry(state_);
}

// Calendars that have not connected, or have lost their client, are listed as well, though events
// leaves them out.
std::vector<StoreCalendar> EvolutionCalendarStore::calendars() const {
    std::vector<StoreCalendar> list;
    for (const auto& source : state_->sources) list.push_back({source.uid, source.title, source.color});
    return list;
}

// True for a registry without calendars; a single calendar whose view could not be made keeps it
// false.
bool EvolutionCalendarStore::isSettled() const {
    return state_->registry && std::all_of(state_->sources.begin(), state_->sources.end(),
                                           [](const State::Source& source) { return source.view != nullptr; });
}

void EvolutionCalendarStore::events(Date from, Date to, std::optional<std::vector<std::string>> calendarIDs,
                                    std::function<void(std::vector<StoreEvent>)> done) {
    ++state_->reads;
    auto query = std::make_shared<State::Query>();
    query->done = std::move(done);
    query->cancellable = g_cancellable_new();
    std::vector<State::Source*> chosen;
    for (auto& source : state_->sources) {
        // A calendar without a client gets no key, so the query does not wait for it; the change
        // queued when it connects brings it in.
        if (!source.client) continue;
        // No list means every calendar, while an empty list chooses none.
        if (calendarIDs && std::find(calendarIDs->begin(), calendarIDs->end(), source.uid) == calendarIDs->end())
            continue;
        chosen.push_back(&source);
        query->answered[source.uid] = false;
    }
    // Without keys no answer would ever finish the query, so the empty result is posted here,
    // still after this call has returned.
    if (chosen.empty()) {
        QMetaObject::invokeMethod(
            this, [query] { query->done({}); }, Qt::QueuedConnection);
        return;
    }
    for (State::Source* source : chosen)
        State::generate(
            source->client, nullptr, from, to, query->cancellable,
            new State::Instances{state_, query, source->uid, source->color, source->ownAddress, source->uid});
    state_->giveUpLater(query);
}

// Counts the calls of events, including those that found no calendar to read; occurrences asked of
// a change are not counted.
int EvolutionCalendarStore::reads() const { return state_->reads; }

std::unique_ptr<CalendarStore> CalendarStore::makeDefault() { return std::make_unique<EvolutionCalendarStore>(); }

}  // namespace corvane

#include "moc_EvolutionCalendarStore.cpp"
