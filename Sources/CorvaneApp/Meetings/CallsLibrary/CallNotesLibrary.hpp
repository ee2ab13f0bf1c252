#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Meetings/MeetingRecord.hpp"
#include "Meetings/MeetingStore.hpp"

namespace corvane {

// The main-thread model of the Calls page: the stored calls, which call's naming sheet is shown
// and which transcript line's rename popover is open. A call is known by its folder name.
class CallNotesLibrary final : public QObject {
    Q_OBJECT

public:
    enum class Tab { notes, transcript };

    struct Call {
        std::filesystem::path folder;
        MeetingRecord record;
        std::optional<std::string> page;  // the notes page's text
        bool operator==(const Call&) const = default;
        // The folder name that stands for the call.
        std::string name() const { return folder.filename().string(); }
    };

    struct Renaming {
        std::string call;   // the folder name of the call
        int64_t entry = 0;  // the line's index in that call's transcript
        bool operator==(const Renaming&) const = default;
    };

    // The transcript line lit after a jump to the moment it was said.
    struct Spotlight {
        std::string call;   // the folder name of the call
        int64_t entry = 0;  // the entry's index among the call's timeline entries
        int64_t serial = 0;
        bool lit = true;
        bool operator==(const Spotlight&) const = default;
    };

    // The answer about one word to check (see the word check rows).
    struct WordAnswer {
        std::string best;
        std::vector<std::string> heard;
        bool use = false;
        std::optional<std::string> listed;
        bool operator==(const WordAnswer&) const = default;
    };

    // The notes controller's way of storing names while it owns the call being taken.
    using SaveNames =
        std::function<void(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder)>;

    // A library over `store`; `rules` puts the names into a stored notes page. A store whose root
    // is "/var/empty" is the preview library: it saves nothing.
    CallNotesLibrary(MeetingStore store, std::shared_ptr<const MeetingNotesRules> rules, QObject* parent = nullptr);
    // The preview library over calls given here.
    CallNotesLibrary(std::vector<Call> calls, std::shared_ptr<const MeetingNotesRules> rules,
                     QObject* parent = nullptr);

    static inline const std::filesystem::path previewRoot{"/var/empty"};

    bool isPreview() const { return store_.root == previewRoot; }
    const std::vector<Call>& calls() const { return calls_; }
    const Call* call(const std::string& name) const;
    // Reads the calls again from the store (the preview keeps its own).
    void reload();

    const std::optional<std::string>& naming() const { return naming_; }
    void setNaming(std::optional<std::string> naming);
    const std::optional<Renaming>& renaming() const { return renaming_; }
    void setRenaming(std::optional<Renaming> renaming);

    Tab tab() const { return tab_; }
    void setTab(Tab tab);
    const std::optional<Spotlight>& spotlight() const { return spotlight_; }
    // Shows the Transcript tab with the line said `at` seconds into the call lit; the light goes
    // out after a second (a second and a half with reduced motion) unless a newer jump took it.
    void showSaid(double at, const Call& call, bool reduceMotion);

    void setSaveNames(SaveNames hook) { saveNames_ = std::move(hook); }

    // Gives a call's voices these names: closes the sheet and the popover, and when the names
    // differ from the stored ones puts the changed call in the list, stores the names and reloads.
    void name(const Call& given, const std::vector<MeetingVoiceName>& givenNames);

    // Settles a word to check: the store rewrites the call's files, then the calls are read again.
    // The preview saves nothing. A failed save is dropped without a message.
    void check(const Call& given, const WordAnswer& answer);

Q_SIGNALS:
    void callsChanged();
    void namingChanged();
    void renamingChanged();
    void tabChanged();
    void spotlightChanged();

private:
    MeetingStore store_;
    std::shared_ptr<const MeetingNotesRules> rules_;
    std::vector<Call> calls_;
    std::optional<std::string> naming_;
    std::optional<Renaming> renaming_;
    SaveNames saveNames_;
    Tab tab_ = Tab::notes;
    std::optional<Spotlight> spotlight_;
    int64_t serial_ = 0;
};

}  // namespace corvane
