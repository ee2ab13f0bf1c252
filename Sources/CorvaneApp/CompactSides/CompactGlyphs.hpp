#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "CorvaneApp/CompactSides/CallPill.hpp"
#include "CorvaneApp/CompactSides/GlyphMarks.hpp"
#include "CorvaneApp/CompactSides/MascotFace.hpp"
#include "CorvaneApp/CompactSides/MediaWave.hpp"
#include "CorvaneApp/Meetings/CallViews/NotesGlance.hpp"
#include "Foundation/Date.hpp"
#include "Island/CompactIsland.hpp"
#include "IslandKit/Mascot/MascotHop.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane {

class NudgeBeats;

// What the glyphs read from the models while they draw, and the clock they draw at.
struct GlyphSources {
    std::function<MascotFace::Ambient()> ambient;
    // The picture of the playing track, when there is one.
    std::function<QImage()> artwork;
    std::function<std::optional<Date>()> meetingStart;
    std::function<std::vector<double>()> waveLevels;
    // Tells each change of the levels to the wave (the wave is the connection's context); false
    // when the levels are not told, and the wave then reads them on every frame.
    MediaWaveView::LevelFollowing followWaveLevels;
    // Told on each frame of the wave, with the seconds to its next frame.
    std::function<void(double)> waveFrame;
    // Told each time the wave takes told levels, with whether a bar moved a step one can see.
    std::function<void(bool)> waveShown;
    std::function<Date()> now;
};

// The left of the housing: the mascot (its face from the slot and the ambient facts, blinking,
// hopping when a session finishes, nudging when an agent needs the person), the track's artwork or
// the calendar; nothing for the other slots.
class CompactLeadingGlyph final : public QWidget {
    Q_OBJECT

public:
    CompactLeadingGlyph(CompactSlot slot, GlyphSources sources, bool reduceMotion, QWidget* parent = nullptr);

    // The frame the slot is drawn in; empty when it draws nothing.
    static QSizeF frameFor(const CompactSlot& slot);
    static bool drawsMascot(const CompactSlot& slot);
    // Whether the slot asks for the nudge.
    static bool nudges(const CompactSlot& slot);

    void setSlot(const CompactSlot& slot);
    const CompactSlot& slot() const { return slot_; }
    void setReduceMotion(bool reduceMotion);
    // Reads the ambient facts again: the face follows them without a new slot.
    void refresh();

    MascotFace face() const;
    MascotHop& hop() { return hop_; }
    NudgeBeats& nudge() { return *nudge_; }
    double lid() const { return blink_.lid(); }
    std::optional<double> runningBlinkInterval() const { return blink_.running(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncFace();

    CompactSlot slot_;
    GlyphSources sources_;
    bool reduceMotion_;
    std::optional<MascotFace> shownFace_;
    MascotBlink blink_{this};
    MascotHop hop_;
    NudgeBeats* nudge_;
};

// The right of the housing: one small glyph per slot (a waiting dot, a countdown, the output, the
// battery, keep-awake, a usage notice, the call pill, the call notes, the shelf count, the drop box).
class CompactTrailingGlyph final : public QWidget {
    Q_OBJECT

public:
    CompactTrailingGlyph(CompactSlot slot, GlyphSources sources, bool reduceMotion, QWidget* parent = nullptr);

    // Two slots share a drawing (and change in place) when they are the same case.
    static bool sameDrawing(const CompactSlot& a, const CompactSlot& b);

    void setSlot(const CompactSlot& slot);
    const CompactSlot& slot() const { return slot_; }
    void setReduceMotion(bool reduceMotion);
    // Passed on to the call pill.
    void setNotesMark(const MeetingNotesFlow::PillMark& mark);
    void setTopPanelBudget(std::function<std::optional<double>()> budget);

    // The text the countdown shows at this moment; empty without a meeting start.
    QString countdownText() const;
    CallPill* pill() const { return pill_; }
    CallNotesGlanceView* notesGlance() const { return notes_; }
    DropWorkCloud* dropCloud() const { return cloud_; }
    MediaWaveView* wave() const { return wave_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void contentSizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildChild();
    void placeChild();
    QSizeF drawnSize() const;

    CompactSlot slot_;
    GlyphSources sources_;
    bool reduceMotion_;
    QTimer countdownTicks_;
    QPointer<CallPill> pill_;
    QPointer<CallNotesGlanceView> notes_;
    QPointer<DropWorkCloud> cloud_;
    QPointer<MediaWaveView> wave_;
};

}  // namespace corvane
