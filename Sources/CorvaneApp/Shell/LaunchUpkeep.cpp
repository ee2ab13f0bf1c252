/*
 * Brings the folders, settings and agent hooks of the former identity forward at launch, working
 * from one Places value that names the paths and stores to use, so no state is kept between steps.
 * Migration copies folders, then settings, and ends with the hook re-pointing, which can also be
 * called by itself. Refreshing the staged tool and adding hook events are separate entry points.
 * Exceptions from staging, refreshing and installing are caught here, so they end in a log line or
 * a quiet return.
 */
#include "CorvaneApp/Shell/LaunchUpkeep.hpp"

#include <QCoreApplication>
#include <string>
#include <vector>

#include "CorvaneApp/Services/LaunchRules/IdentityMigration.hpp"
#include "Foundation/AgentKind.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Integrations/ClaudeStatusLineInstaller.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Wire/HookBinaryStager.hpp"

namespace corvane {

namespace {

AgentRegistry registryOf(const LaunchUpkeep::Places& places) {
    return places.registry ? *places.registry : AgentRegistry::builtIn();
}

// Hands out a reference, so what the migration writes lands in the store given by the caller and
// not in a copy of it.
DefaultsStore& defaultsOf(const LaunchUpkeep::Places& places) {
    return places.defaults ? *places.defaults : DefaultsStore::standard();
}

// The file's text when it reads; a file that does not read is passed over.
std::optional<std::string> textOf(const std::filesystem::path& path) {
    try {
        return readPersonalTextFile(path);
    } catch (const std::exception&) {
        return std::nullopt;  // an unreadable file is passed over
    }
}

// A plain search through the whole text, with no parsing of the settings. A file that cannot be
// read counts as not naming the tool, so its hooks stay as they are.
bool namesFormerHookTool(const std::filesystem::path& path) {
    auto text = textOf(path);
    return text && text->find(IdentityMigration::Legacy::hookBinary) != std::string::npos;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before each part but the first: "a" and "b" with ", " give "a, b",
        // and an empty list gives an empty string.
        if (i) joined += separator;
        joined += parts[i];
    }
    return joined;
}

}  // namespace

LaunchUpkeep::Places LaunchUpkeep::Places::standard() {
    Places places;
    // Qt knows the application's path only once an application object exists; without one,
    // executable stays none. The Claude settings, registry and defaults are left unset here, which
    // selects their built-in fallbacks.
    if (QCoreApplication::instance()) {
        QString file = QCoreApplication::applicationFilePath();
        if (!file.isEmpty()) places.executable = std::filesystem::path(file.toStdString());
    }
    places.stagedHook = HookBinaryStager::defaultStagedURL();
    places.home = locations::home();
    places.applicationSupportBase = locations::applicationSupportBase();
    // The parent of the config folder, because the former identity's settings file is looked up
    // from this base and not from inside the present folder.
    places.configBase = locations::configFolder().parent_path();
    places.markerFolder = IdentityMigration::standardMarkerFolder();
    return places;
}

void LaunchUpkeep::migrateFromLegacyIdentity(const Places& places) {
    auto candidates = IdentityMigration::standardCandidates(places.home, places.applicationSupportBase);
    auto plan = IdentityMigration::plan(candidates, false, IdentityMigration::existsWithoutFollowing);
    auto moved = IdentityMigration::perform(plan.copies, places.markerFolder);
    if (!moved.empty()) {
        // One folder logs "migrated 1 directory", three log "migrated 3 directories".
        Log::migration().notice("migrated " + std::to_string(moved.size()) + " director" +
                                (moved.size() == 1 ? "y" : "ies") + " from tessivar");
    }

    DefaultsStore& defaults = defaultsOf(places);
    int carried = IdentityMigration::migrateDefaults(IdentityMigration::Legacy::defaultsFile(places.configBase),
                                                     defaults, IdentityMigration::kDefaultsSentinel);
    // Either kind of move flags the review, and the two branches keep it to one call when both
    // happened. With nothing carried and nothing moved, the flag is left untouched.
    if (carried > 0) {
        Log::migration().notice("carried over " + std::to_string(carried) + " preference(s)");
        IdentityMigration::flagPermissionReview(defaults);
    } else if (!moved.empty()) {
        IdentityMigration::flagPermissionReview(defaults);
    }

    // Runs even when nothing moved in this launch: the check goes by what the hook files say now,
    // so hooks that could not be re-pointed last time are tried again.
    repointLegacyHooks(places);
}

void LaunchUpkeep::repointLegacyHooks(const Places& places) {
    // Without a tool to stage there is nothing to point the hooks at, so this returns before any
    // agent's file is read.
    auto source = HookBinaryStager::locateSourceHook(places.executable);
    if (!source) return;

    ClaudeStatusLineInstaller statusLine(places.claudeSettings);
    // Both conditions count: the text may name the former tool while the status line is not
    // installed, and then installing it would add something that was not there.
    bool statusLineNamesFormer = statusLine.isInstalled() && namesFormerHookTool(statusLine.configURL);
    std::vector<std::shared_ptr<const AgentIntegration>> formerHooks;
    for (const auto& integration : registryOf(places).all()) {
        auto installer = integration->installer();
        // An integration may have no installer, so the null test has to come first. The file is
        // read last, only for hooks that are installed.
        if (installer && installer->status().isInstalled() && namesFormerHookTool(installer->configPath()))
            formerHooks.push_back(integration);
    }
    // Nothing names the former tool: no copy is staged at launch.
    if (!statusLineNamesFormer && formerHooks.empty()) return;

    // Staging comes before every install because the installs write the staged path into the
    // agents' files. If it fails, those files keep their present entries and the next launch finds
    // them again.
    std::filesystem::path staged;
    try {
        staged = HookBinaryStager::stage(*source, places.stagedHook);
    } catch (const std::exception&) {
        return;
    }

    if (statusLineNamesFormer) {
        try {
            statusLine.install(staged.string());
            Log::app().notice("re-pointed the Claude status line at the renamed binary");
        } catch (const std::exception&) {
            Log::app().error("could not re-point the status line — " + std::string(kPrivate));
        }
    }
    // Each agent has its own try, so one that fails does not keep the others from being
    // re-pointed. The list holds only integrations whose installer was found non-null in the scan,
    // so it is not tested again.
    for (const auto& integration : formerHooks) {
        std::string name(displayName(integration->kind()));
        try {
            integration->installer()->install(staged.string());
            Log::app().notice("re-pointed " + name + " hooks at the renamed binary");
        } catch (const std::exception&) {
            Log::app().error("could not re-point " + name + " hooks — " + std::string(kPrivate));
        }
    }
}

void LaunchUpkeep::refreshStagedHook(const Places& places) {
    try {
        if (HookBinaryStager::refreshIfInstalled(places.executable, places.stagedHook))
            Log::app().notice("refreshed the staged hook binary to match this build");
    } catch (const std::exception&) {
        Log::app().error("could not refresh the staged hook — " + std::string(kPrivate));
    }
}

void LaunchUpkeep::upgradeInstalledHooks(const Places& places) {
    std::vector<std::pair<AgentKind, std::shared_ptr<const HookInstaller>>> installers;
    for (const auto& integration : registryOf(places).all())
        installers.emplace_back(integration->kind(), integration->installer());
    // An outcome with neither a failure nor added events logs nothing, so a launch where the hooks
    // are up to date stays quiet. Two added events are logged in one line, separated by a comma.
    for (const auto& outcome : HookUpgrade::run(installers)) {
        std::string name(displayName(outcome.agent));
        if (outcome.failure) {
            Log::app().error("could not add new hook events for " + name + " — " + std::string(kPrivate));
        } else if (!outcome.added.empty()) {
            Log::app().notice("subscribed " + name + " hooks to " + join(outcome.added, ", "));
        }
    }
}

}  // namespace corvane
