/*
 * Finds an installed application's desktop entry through GIO and launches it, passing no files and
 * no launch context.
 */
#include "Platform/MediaPlayers/DesktopEntries.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

namespace corvane {
namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;

AppInfo appInfo(const std::string& appId) {
    // The id must be a bare name: a slash could make it a path.
    if (appId.empty() || appId.find('/') != std::string::npos) return nullptr;
    return AppInfo(g_desktop_app_info_new((appId + ".desktop").c_str()));
}

}  // namespace

bool DesktopEntries::launch(const std::string& appId) {
    const AppInfo info = appInfo(appId);
    if (!info) return false;
    GError* error = nullptr;
    // GIO sets `error` on failure, and the caller must free it.
    const bool launched = g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return launched;
}

}  // namespace corvane
