#pragma once

#include <QPointer>
#include <filesystem>
#include <string>

class QMessageBox;

namespace corvane {

// Asks whether to mark this computer as the person's own with a mark from a link, and writes the
// mark file when they agree. While the question is up, further marking links are ignored: any web
// page can open one.
class OwnerMarkQuestion {
public:
    // Shows the question without blocking; false when one is already up (the link is ignored).
    static bool ask(const std::string& mark, const std::filesystem::path& ownerFile, bool sendsCounts);
    // The question on screen, for tests.
    static QMessageBox* current();
};

}  // namespace corvane
