#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "CallNotes/CallNotesOffers.hpp"
#include "CallNotes/NotesPlace.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesBannerSource.hpp"
#include "OnDeviceModel/ModelAvailability.hpp"

namespace corvane {

class IslandClock;
class LocalModel;
class CallNotesController;

// The island's notes banner over the one notes controller: every reading is the controller's, every
// press goes to it, and the offer line says where notes would be written from the local model's
// last known availability (never a probe while drawing).
class CallNotesBannerSource final : public NotesBannerSource {
public:
    struct Services {
        // The local model layer; none counts as a model still to be turned on.
        LocalModel* localModel = nullptr;
        // The outage drill pretends the local model is switched off.
        bool drillHidesModel = false;
        // The online notes service as the offer reads it; none offers nothing online.
        std::function<CallNotesOffers::Online()> online;
        // The island's clock; none reads the system's.
        IslandClock* clock = nullptr;
        // A text of the program's own onto the clipboard (the heads-up line).
        std::function<void(const std::string&)> copyText;
        // The card's and the ready card's actions, carried out by the controller's owner; an absent
        // one does nothing and a mark then answers that none was placed.
        std::function<void(bool takeKeyboard)> openLiveWindow;
        std::function<void(const std::string&)> jot;
        std::function<bool()> mark;
        std::function<void()> showNotes;
        std::function<void()> copyNotes;
    };

    CallNotesBannerSource(CallNotesController& model, Services services);

    // The place the offer line names: the controller's fixed one when it has one, else the online
    // service's offer and the local model's availability (off while the drill hides it).
    NotesPlace notesPlace() const;

    MeetingNotesFlow::Phase phase() const override;
    bool endedBySleep() const override;
    std::string callTitle(const OngoingCall& call) const override;
    std::string offerLine() const override;
    CallNotesPanel::Ready readyOutcome() const override;
    std::optional<MeetingNotes> readyNotes() const override;
    std::optional<std::string> readyWaiting() const override;
    bool readyRewriting() const override;
    std::optional<Date> recordStartedAt() const override;
    Date now() const override;
    std::optional<Date> firstStarted() const override;
    bool isPaused() const override;
    std::optional<CallStartCheck> startCheck() const override;
    CallChannelHealth health() const override;
    // Linux asks no permission for the microphone: the desktop never refuses it.
    bool microphoneDenied() const override { return false; }
    int64_t jotCount() const override;
    bool offersMark() const override;
    std::optional<std::string> speechFallBack() const override;

    void send(const MeetingNotesFlow::Event& event) override;
    void openLiveWindow(bool takeKeyboard) override;
    void jot(const std::string& line) override;
    bool mark() override;
    void copyText(const std::string& text) override;
    void skipCountdown() override;
    void showNotes() override;
    void copyNotes() override;
    void retryNotes() override;
    void stopWriting() override;

    void observe(QObject* context, std::function<void()> changed) override;

private:
    QPointer<CallNotesController> model_;
    Services services_;
};

}  // namespace corvane
