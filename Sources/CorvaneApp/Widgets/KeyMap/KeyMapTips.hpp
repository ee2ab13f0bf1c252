#pragma once

#include <QObject>
#include <set>
#include <string>
#include <string_view>

namespace corvane {

class DefaultsStore;

// The shortcut map's tips the person closed for good, kept sorted under "keymap.tips.closed", and
// the once-per-settings settling at launch. Main thread only.
class KeyMapTips final : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view kClosedKey = "keymap.tips.closed";
    static constexpr std::string_view kSettledKey = "keymap.tips.settled";

    // Loads the closed tips; a missing or unreadable value closes none.
    explicit KeyMapTips(DefaultsStore& defaults, QObject* parent = nullptr);

    const std::set<std::string>& closed() const { return closed_; }
    // Runs once per settings file: a person who finished setup before has seen the tips already.
    void settle(bool setUpAlready);
    // Closes one tip and writes the whole sorted list; nothing when it is closed already.
    void close(const std::string& id);

signals:
    void changed();

private:
    DefaultsStore& defaults_;
    std::set<std::string> closed_;
};

}  // namespace corvane
