#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace corvane {

// Shows a file or folder to the person in the desktop's file manager, selected in its folder
// (org.freedesktop.FileManager1.ShowItems on the session bus). When no file manager answers, the
// folder that holds the item is opened instead. Main thread only; the answer comes back later
// through the event loop, so the caller is never held up by a slow or absent file manager.
class FileReveal {
public:
    enum class Outcome {
        shown,         // a file manager shows the item
        openedFolder,  // none answered; the containing folder was opened
        failed,        // neither worked
    };
    using Done = std::function<void(Outcome)>;
    // Opens a folder; answers whether that worked.
    using FolderOpener = std::function<bool(const std::filesystem::path&)>;

    FileReveal() = delete;

    // On the session bus, opening the folder through the desktop's default handler (xdg-open).
    static void reveal(const std::filesystem::path& path, Done done = {});

    // On the bus at `busAddress`, opening folders with `openFolder` (tests).
    static void reveal(const std::string& busAddress, const std::filesystem::path& path, FolderOpener openFolder,
                       Done done);
};

}  // namespace corvane
