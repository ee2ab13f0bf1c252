// Adds one event to a calendar of evolution-data-server through libecal, as another calendar
// program would: corvane-test-calendar-add <calendar uid> <VEVENT text>. Exit 0 when written.
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <cstdio>

// Each step is synchronous and needs the result of the one before. Wrong usage exits with 2, and a
// failed step exits with 1 after naming itself on standard error.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: corvane-test-calendar-add <calendar uid> <VEVENT>\n");
        return 2;
    }
    GError* error = nullptr;
    // The registry is reached over the session bus, so the DBUS_SESSION_BUS_ADDRESS this program
    // inherits decides which store is written to.
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        std::fprintf(stderr, "registry: %s\n", error ? error->message : "?");
        return 1;
    }
    // Looks the calendar up by its uid, not its display name, and returns a reference that is
    // released at the end.
    ESource* source = e_source_registry_ref_source(registry, argv[1]);
    if (!source) {
        std::fprintf(stderr, "no calendar %s\n", argv[1]);
        return 1;
    }
    // A wait of -1 tells libecal not to wait for the backend to report itself connected to its
    // data.
    EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error);
    if (!client) {
        std::fprintf(stderr, "connect: %s\n", error ? error->message : "?");
        return 1;
    }
    ICalComponent* component = i_cal_component_new_from_string(argv[2]);
    if (!component) {
        std::fprintf(stderr, "not an event\n");
        return 1;
    }
    // Receives a newly allocated string with the uid of the stored event, hence the g_free() after
    // success.
    gchar* uid = nullptr;
    if (!e_cal_client_create_object_sync(E_CAL_CLIENT(client), component, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr,
                                         &error)) {
        std::fprintf(stderr, "create: %s\n", error ? error->message : "?");
        return 1;
    }
    g_free(uid);
    g_object_unref(component);
    g_object_unref(client);
    g_object_unref(source);
    g_object_unref(registry);
    return 0;
}
