#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace corvane {

class DefaultsStore;

// Carries the person's data from the application's former identity (Tessivar) to this one: the
// former folders are copied into the current ones without replacing anything, the former settings
// are carried over once, and a flag tells the launch to ask for the permissions again.
//
// Each folder move is made once: after a move that finished without errors a marker is written,
// and a later launch skips that move, so a file the person deleted from a current folder does not
// come back. Folders are created 0700 and files 0600 (0700 when the former file was executable by
// its owner); symbolic links are never followed, on either side.
struct IdentityMigration {
    struct Legacy {
        static constexpr std::string_view bundleIdentifier = "com.tessivar.app";
        static constexpr std::string_view supportDirectory = "Tessivar";
        static constexpr std::string_view dotDirectory = ".tessivar";
        static constexpr std::string_view workspaceDirectory = "tessivar";
        static constexpr std::string_view hookBinary = "tessivar-hook";

        // Where the former identity kept its settings: "Tessivar/defaults.json" beside this
        // application's own configuration folder (the same base, the former name).
        static std::filesystem::path defaultsFile(const std::filesystem::path& configBase);
    };

    struct Move {
        std::filesystem::path from;
        std::filesystem::path to;
        bool operator==(const Move&) const = default;
    };

    struct Plan {
        std::vector<Move> copies;
        bool reinstallsHooks = false;
        bool isEmpty() const { return copies.empty() && !reinstallsHooks; }
        bool operator==(const Plan&) const = default;
    };

    static constexpr std::string_view kDefaultsSentinel = "identity.migratedFromLegacyDomain";
    static constexpr std::string_view kPermissionsNeedReview = "identity.permissionsNeedReview";

    // home/.tessivar → home/.corvane, applicationSupport/Tessivar → applicationSupport/Corvane,
    // home/tessivar → home/Corvane, in this order.
    static std::vector<Move> standardCandidates(const std::filesystem::path& home,
                                                const std::filesystem::path& applicationSupport);

    // The candidates whose former folder exists, in order.
    static Plan plan(const std::vector<Move>& candidates, bool hasLegacyHooks,
                     const std::function<bool(const std::filesystem::path&)>& exists);

    // Whether anything (a symbolic link included) is at the path; the plan's usual test.
    static bool existsWithoutFollowing(const std::filesystem::path& path);

    // Copies each move whose marker is not yet in `markerFolder` and answers the moves that copied
    // at least one file. A move that failed is logged and tried again at the next launch; the
    // other moves go on.
    static std::vector<Move> perform(const std::vector<Move>& moves, const std::filesystem::path& markerFolder);

    // The folder that holds the per-move markers: "identity-moves" in the configuration folder,
    // apart from every folder that a move writes into.
    static std::filesystem::path standardMarkerFolder();
    static std::filesystem::path markerFile(const Move& move, const std::filesystem::path& markerFolder);

    // When `into` lacks `sentinel`: copies every value of the former settings file that `into`
    // lacks, sets the sentinel, and answers the number copied. An unreadable or empty former file
    // still sets the sentinel. Otherwise 0 and nothing changes.
    static int migrateDefaults(const std::filesystem::path& formerDefaultsFile, DefaultsStore& into,
                               std::string_view sentinel);

    static void flagPermissionReview(DefaultsStore& defaults);
    static bool needsPermissionReview(const DefaultsStore& defaults);
    static void clearPermissionReview(DefaultsStore& defaults);
};

}  // namespace corvane
