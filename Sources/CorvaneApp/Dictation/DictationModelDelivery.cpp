// What becomes of the words of one finished hold: typed where the focus is, copied, or a notice.
#include "CorvaneApp/Dictation/CleanupService.hpp"
#include "CorvaneApp/Dictation/DictationEvents.hpp"
#include "CorvaneApp/Dictation/DictationModel.hpp"
#include "Platform/SyntheticKeys/TypeService.hpp"
#include "Text/Localization.hpp"

namespace corvane {

// Deliveries go through a queue, so a hold that is still being cleaned or typed is not overtaken
// by the next one. The step owns its copy of the delivery, and the queue moves on when done is
// called.
void DictationModel::deliver(Delivery delivery) {
    QPointer<DictationModel> self(this);
    enqueue(deliveries_, [self, delivery = std::move(delivery)](std::function<void()> done) {
        if (!self) return;
        self->runDelivery(delivery, done);
    });
}

// Words go on to typeOut(), which takes over done; a hold without words is explained, or quietly
// closed, here. Whichever path is taken must call done, or later deliveries keep waiting.
void DictationModel::runDelivery(const Delivery& delivery, std::function<void()> done) {
    char peak[32];
    std::snprintf(peak, sizeof peak, "%g", double(delivery.peak));
    parts_.log(eventLine(DictationEvent::heard, parts_.redact(delivery.text), peak));
    // Words are looked for before the peak is judged, so quiet speech that was recognised is still
    // delivered.
    if (auto text = dictationText::prepared(delivery.text)) {
        typeOut(*text, delivery, std::move(done));
        return;
    }
    // Tested before the silence cases, so such an interruption leaves no card or notice.
    if (delivery.interruptions.endsQuietlyWhenSilent()) {
        setStatus(std::nullopt);
        setIndicator(false);
    } else if (delivery.peak < silentCapture::silenceFloor) {
        // The peak stayed under the silence floor. How long the hold listened picks the cause:
        // from inputSettle upwards the input produced nothing, below it the hold was too short.
        const auto device = inputResolution_.device();
        heardNothing_ =
            SilentHold{device ? device->name : l10n::tr("the system input"),
                       delivery.listenedFor >= silentCapture::inputSettle ? SilentCapture::inputProducedNothing
                                                                          : SilentCapture::tooShort};
        emit noticeChanged();
        setStatus(std::nullopt);
        // The card shows in the indicator even when the hold ended before its floor.
        if (!showsIndicator_) {
            // Signalled only if the indicator was hidden, so one already showing is not announced
            // twice.
            showsIndicator_ = true;
            emit indicatorChanged();
            if (onListeningChanged) onListeningChanged(true);
        }
    } else {
        // There was sound above the floor but no words in it, so the input is not blamed.
        setStatus(l10n::tr("Didn't catch anything."));
        showNotice({DictationHoldNotice::NothingCaught{holdkey::displayName(holdKey_)}});
    }
    done();
}

// The callback keeps copies of the words and the delivery, because the cleaned text may arrive
// after this call has returned.
void DictationModel::typeOut(const std::string& said, const Delivery& delivery, std::function<void()> done) {
    if (!cleansTranscript_) {
        typeNow(said, delivery, false, std::move(done));
        return;
    }
    isCleaning_ = true;
    emit holdChanged();
    QPointer<DictationModel> self(this);
    parts_.cleanup.clean(said, cleanupInstructions_, [self, said, delivery, done](std::string cleaned) {
        if (!self) return;
        self->isCleaning_ = false;
        emit self->holdChanged();
        if (cleaned != said) self->parts_.log(eventLine(DictationEvent::cleaned, self->parts_.redact(cleaned)));
        // Read straight away, while it still belongs to this text. A rejection does not stop the
        // delivery: whatever text came back goes on, with tidyFailed set.
        const auto& rejection = self->parts_.cleanup.lastRejection();
        if (rejection) self->setStatus(*rejection);
        self->typeNow(cleaned, delivery, rejection.has_value(), done);
    });
}

// The first match decides: password field, then a key or click while talking, then the route. A
// key pressed during a hold into a password field therefore gives the password notice. Only what
// passes all three is typed.
void DictationModel::typeNow(const std::string& text, const Delivery& delivery, bool tidyFailed,
                             std::function<void()> done) {
    // Kept before any route is chosen, so the words remain available even when typing fails.
    lastTranscript_ = text;
    emit holdChanged();
    const bool afterKey = delivery.interruptions.copiesInstead;
    const bool limit = delivery.reason == HoldGesture::Finish::reachedLimit;
    // Takes text by reference, which is fine only because it runs within this call; typed below
    // copies what it needs.
    const auto copy = [this, &text](DictationHoldNotice::Plain notice, const std::string& why,
                                    const std::string& status) {
        showNotice({notice});
        parts_.log(eventLine(DictationEvent::copying, parts_.redact(text), why));
        if (onCopyTranscript) onCopyTranscript(text);
        setStatus(status);
    };
    // Spoken words are no way to fill in a password, and they must not land there unasked: the
    // person is told, and the words wait on the clipboard (out of every history) instead.
    if (delivery.intoPassword) {
        copy(DictationHoldNotice::Plain::copiedPasswordField, "the focus is a password field",
             l10n::tr("That's a password field — copied to your clipboard instead."));
        done();
        return;
    }
    if (afterKey) {
        copy(DictationHoldNotice::Plain::copiedAfterKeyOrClick, "a key or click came while talking",
             l10n::tr("You pressed a key or clicked while talking — copied to your clipboard."));
        done();
        return;
    }
    // Settled here and not at the hold's end, because the window in front may have changed during
    // cleaning.
    if (settledRoute(delivery) == DictationRoute::copy) {
        copy(DictationHoldNotice::Plain::copiedNowhereToType, "nowhere to type",
             l10n::tr("Nothing to type into — copied to your clipboard."));
        done();
        return;
    }
    // One notice at most: the limit wins over failed tidying. cleansTranscript_ is read again
    // because it may have been switched off while the cleanup ran.
    if (limit)
        showNotice({DictationHoldNotice::Plain::reachedLimit});
    else if (tidyFailed && cleansTranscript_)
        showNotice({DictationHoldNotice::Plain::tidyingFailed});
    else
        setIndicator(false);
    // For the log only; typing is tried even when this is false, and typed deals with a failure.
    const bool trusted = parts_.typist && parts_.typist->canType();
    parts_.log(eventLine(DictationEvent::typing, parts_.redact(text), trusted ? "true" : "false"));
    QPointer<DictationModel> self(this);
    const auto typed = [self, text, limit, done](bool ok) {
        if (!self) return;
        if (ok) {
            self->setStatus(limit ? std::optional<std::string>(l10n::tr("Stopped at the two-minute limit."))
                                  : std::nullopt);
            done();
            return;
        }
        // Asked again, since the permission may have changed meanwhile. Without a typist this is
        // false, so that case is told like a missing permission.
        const bool trusted = self->parts_.typist && self->parts_.typist->canType();
        self->parts_.log(eventLine(DictationEvent::couldNotType, trusted ? "true" : "false"));
        const DictationHoldNotice cantType{DictationHoldNotice::Plain::copiedCantTypeYet};
        if (!trusted)
            self->showNotice(cantType);
        else
            self->dismissHoldNotice();
        // Both kinds of failure copy the words; only the missing permission also notifies.
        if (self->onCopyTranscript) self->onCopyTranscript(text);
        if (!trusted) {
            self->setStatus(cantType.sentence());
            if (self->parts_.notify) {
                self->parts_.notify(
                    l10n::tr("Corvane can't type yet"),
                    l10n::tr("Your words are on the clipboard — Ctrl+V pastes them. Click here to let Corvane type "
                             "them for you."),
                    "dictation.accessibility",
                    {{"corvane.pane", "permissions"}, {"corvane.anchor", "permissionAccessibility"}});
            }
        } else {
            self->setStatus(l10n::tr("Couldn't type that one — copied to your clipboard instead."));
        }
        // Readiness depends on canType(), so a failure is a moment to bring it up to date.
        self->refreshReadiness();
        done();
    };
    if (!parts_.typist) {
        // Takes the failure path at once, so the words still reach onCopyTranscript.
        typed(false);
        return;
    }
    parts_.typist->type(text, typed);
}

// The island's hold on the keyboard overrides everything else. After that, a hold that began in
// process 4120 is typed only if 4120 is in front now; with 5033 or no known process there, it is
// copied.
DictationRoute DictationModel::settledRoute(const Delivery& delivery) {
    if (islandHoldsKeyboard()) {
        parts_.log(eventLine(DictationEvent::islandHasKeyboard));
        return DictationRoute::copy;
    }
    // With no recorded process there is nothing to compare, so the hold's own route stands.
    if (delivery.route == DictationRoute::copy || !delivery.destinationPID) return delivery.route;
    // XTest types into whatever has the keyboard: only while the hold's own application does.
    if (parts_.frontProcess() == delivery.destinationPID) return DictationRoute::type;
    parts_.log(eventLine(DictationEvent::frontAppChanged));
    return DictationRoute::copy;
}

}  // namespace corvane
