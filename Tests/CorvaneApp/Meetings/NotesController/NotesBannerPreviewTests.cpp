/*
 * Draws the notes banner over a controller fed with a canned flow state, and checks the words and
 * the box that come out. A phase becomes a preview, the preview becomes a controller with the
 * banner's source and the banner stacked on it, and the tests then search the finished widgets.
 * One moment, read when the program loads, feeds both the canned dates and the hand clock, so a
 * countdown shows the same number however slowly the pictures are drawn.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "CorvaneApp/Meetings/NotesBanner/CallNotesBanner.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesBoxes.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesBannerSource.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/Island/HandClock.hpp"

namespace corvane::test {
namespace {

// The variable exists so that the registration runs as an initialiser, before the tests are run.
// GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetViewsEnvironment);

using Phase = MeetingNotesFlow::Phase;
using Preview = CallNotesController::Preview;

const Date kNow = Date::now();
// Must stay below kNow: variables of one file are initialised in the order they are written, and
// this date is computed from kNow. At 400 s back it also lies before the canned recordings, which
// begin 20 s or 300 s back.
const OngoingCall kPreviewCall{"us.zoom.Zoom", "Zoom", kNow.addingSeconds(-400), std::nullopt, false};

// Matches a label's whole text. isVisibleTo asks whether the label would show if its ancestor did,
// so the answer doesn't depend on a window being on screen.
bool showsWords(QWidget* in, const QString& words) {
    for (auto* label : in->findChildren<QLabel*>())
        if (label->text() == words && label->isVisibleTo(in)) return true;
    return false;
}

MeetingNotes previewNotes() {
    std::vector<MeetingNotes::Item> todos;
    for (const char* text : {"Send the deck to Priya", "Book the review room", "Check the printing prices",
                             "Write up the launch plan", "Ask finance about the budget", "Share the notes"}) {
        MeetingNotes::Item item;
        item.text = text;
        todos.push_back(std::move(item));
    }
    return MeetingNotes("We moved the launch to March. Priya owns the new deck. The printing stays as it is.",
                        std::move(todos), {}, {}, {}, {}, std::nullopt, {}, {});
}

// One canned controller, the banner's source over it and the banner, at the open panel's width.
struct Drawn {
    // The place is set before the source and the banner are built, so that their first reading
    // already finds it.
    explicit Drawn(Preview preview, std::optional<NotesPlace> place = std::nullopt)
        : notes(std::make_unique<CallNotesController>(std::move(preview))) {
        notes->previewNotesPlace = place;
        // The countdown and the times read the canned moment, however long drawing the rows before took.
        CallNotesBannerSource::Services services;
        services.clock = &clock;
        source = std::make_unique<CallNotesBannerSource>(*notes, services);
        banner = new CallNotesBanner(*source);
        host = std::make_unique<PictureHost>(banner, 612);
    }
    // Members are destroyed from the last to the first: the host goes before the source the banner
    // reads, the source before its controller, and the clock, to which the source was given a
    // pointer, goes last.
    HandClock clock{kNow};
    std::unique_ptr<CallNotesController> notes;
    std::unique_ptr<CallNotesBannerSource> source;
    CallNotesBanner* banner = nullptr;
    std::unique_ptr<PictureHost> host;
};

// A pause is not a phase of its own: a paused card is a Recording phase plus the date the pause
// began.
Preview previewOf(Phase phase, std::optional<Date> pausedSince = std::nullopt) {
    Preview preview;
    preview.flow = MeetingNotesFlow::previewing(std::move(phase), pausedSince);
    return preview;
}

// Every phase over a canned controller, drawn at scale 2 with the pinned fonts: each shows its row
// or card, framed by its own box.
TEST(NotesBannerPreview, EveryPhaseDrawsItsRowOverACannedController) {
    struct Row {
        const char* name;
        Preview preview;
        std::optional<NotesPlace> place;
        QString words;
    };
    Preview recording = previewOf({Phase::Recording{kPreviewCall, kNow.addingSeconds(-20)}});
    recording.startCheck = CallStartCheck(false);
    Preview ready = previewOf({Phase::Ready{"/canned", kPreviewCall}});
    ready.notes = previewNotes();
    std::vector<Row> rows;
    rows.push_back({"offer-mac", previewOf({Phase::Offering{kPreviewCall}}), NotesPlace{NotesPlace::ThisComputer{}},
                    QStringLiteral("Take notes of Zoom?")});
    // Drawn gives its source no local model, so without a canned place the offer has to say that
    // one is needed.
    rows.push_back({"offer-needs-model", previewOf({Phase::Offering{kPreviewCall}}), std::nullopt,
                    QString::fromStdString(NotesPlace{NotesPlace::NeedsOnDeviceModel{}}.offerLine())});
    // The seconds left are rounded up: 2.2 s reads as 3, where rounding down or to the nearest
    // would give 2.
    rows.push_back({"countdown", previewOf({Phase::StartingSoon{kPreviewCall, kNow.addingSeconds(2.2)}}), std::nullopt,
                    QString::fromUtf8("Taking notes of Zoom in 3…")});
    rows.push_back({"recording", recording, std::nullopt, QStringLiteral("Zoom")});
    rows.push_back({"paused", previewOf({Phase::Recording{kPreviewCall, kNow.addingSeconds(-300)}}, kNow), std::nullopt,
                    QStringLiteral("Zoom")});
    rows.push_back(
        {"writing", previewOf({Phase::Writing{kPreviewCall}}), std::nullopt, QString::fromUtf8("Writing your notes…")});
    rows.push_back({"ready", ready, std::nullopt, QStringLiteral("Notes ready")});
    rows.push_back({"failed",
                    previewOf({Phase::Failed{"The Meetings folder can't be written to, so no notes of "
                                             "this call were kept. Check that the disk isn't full."}}),
                    std::nullopt,
                    QStringLiteral("The Meetings folder can't be written to, so no notes of this call "
                                   "were kept. Check that the disk isn't full.")});
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        Drawn drawn(std::move(row.preview), row.place);
        // A fatal check, since the steps below need content; when it fails the remaining rows are
        // not drawn either.
        ASSERT_NE(drawn.banner->content(), nullptr);
        const QImage image = picture(drawn.banner, std::string("notes-preview-") + row.name);
        EXPECT_GT(image.height(), 0);
        // The exact text is tried first; the loop below then accepts a visible label that holds
        // the words among others.
        bool found = showsWords(drawn.banner, row.words);
        if (!found)
            for (auto* label : drawn.banner->findChildren<QLabel*>())
                found = found || (label->isVisibleTo(drawn.banner) && label->text().contains(row.words));
        EXPECT_TRUE(found) << row.words.toStdString();
    }
}

// The card's box follows the canned pause: tinted while notes are taken, neutral while paused.
TEST(NotesBannerPreview, ThePausedCardIsNeutralAndTheLiveOneTinted) {
    // Both cards have the same call and the same start, so the pause date alone can make their
    // boxes differ.
    Drawn live(previewOf({Phase::Recording{kPreviewCall, kNow.addingSeconds(-300)}}));
    Drawn paused(previewOf({Phase::Recording{kPreviewCall, kNow.addingSeconds(-300)}}, kNow));
    // The cast gives null for any other kind of widget, which is why both pointers are checked
    // before isLive is called.
    auto* liveBox = qobject_cast<NotesCardBox*>(live.banner->content());
    auto* pausedBox = qobject_cast<NotesCardBox*>(paused.banner->content());
    ASSERT_NE(liveBox, nullptr);
    ASSERT_NE(pausedBox, nullptr);
    EXPECT_TRUE(liveBox->isLive());
    EXPECT_FALSE(pausedBox->isLive());
}

}  // namespace
}  // namespace corvane::test
