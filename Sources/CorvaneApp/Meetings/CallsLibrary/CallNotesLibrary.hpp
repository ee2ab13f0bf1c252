#pragma once

#include <QObject>
#include <string_view>

namespace corvane {

// The model of the Calls page over the meeting store. Only the tab a call opens on lives here so
// far; the live transcript names it when it hands a call to the Calls page.
class CallNotesLibrary final : public QObject {
    Q_OBJECT

public:
    enum class Tab { notes, transcript };

    explicit CallNotesLibrary(QObject* parent = nullptr);
};

std::string_view toString(CallNotesLibrary::Tab tab);

}  // namespace corvane
