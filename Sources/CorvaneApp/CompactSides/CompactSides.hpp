#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <optional>

#include "CorvaneApp/CompactSides/CompactGlyphs.hpp"
#include "CorvaneApp/CompactSides/CompactRules.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

// Everything the two sides read from the application's models. Neighbours that are not wired give
// nothing: no call, no notes, no meeting, an empty shelf.
struct CompactSideSources {
    // The facts of the compact island, gathered from the models at each evaluation.
    std::function<CompactIslandInput()> input;
    GlyphSources glyphs;
    std::function<MeetingNotesFlow::PillMark()> pillMark;
    // Brings the call's application to the front; false when it could not.
    std::function<bool()> bringCallForward;
    // Declines the notes of this call instead of letting the countdown start them.
    std::function<void()> skipCountdown;
    // Ends the recording of the screen.
    std::function<void()> stopRecording;
    // The room beside the status icons for the call pill; none when it cannot be measured.
    std::function<std::optional<double>()> topPanelBudget;
    // Whether the panel is turning between compact and expanded at this moment.
    std::function<bool()> panelConverting;
    // The desktop's wish for less motion; full motion when absent.
    std::function<bool()> reduceMotion;
};

// One side of the compact island: a single button that draws its slot's glyph with 4 pt of room
// left and right, animates a change of slot and opens the island (or does the slot's own thing)
// on a tap. Screen readers hear one labelled button.
class CompactSide : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double padding = 4;

    // Both are read from the sources at each change; these fix them to one value.
    void setReduceMotion(bool reduceMotion);
    bool reduceMotion() const { return sources_.reduceMotion && sources_.reduceMotion(); }
    // While the panel turns between compact and expanded, slot changes take effect at once.
    void setPanelConverting(bool converting);
    bool panelConverting() const { return sources_.panelConverting && sources_.panelConverting(); }
    // Reads the models again and shows what they say now.
    virtual void refresh() = 0;

    const CompactSlot& slot() const { return slot_; }
    QWidget* glyph() const { return glyph_; }
    bool isSwapping() const { return swap_.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The side's width changed; its owner lays the panel out again.
    void contentSizeChanged();

protected:
    CompactSide(std::function<void()> onTap, CompactSideSources sources, QWidget* parent);

    // Puts `next` in place of the current glyph, animated by the slot animation.
    void swapGlyph(QWidget* next, GlyphTransition leaving, GlyphTransition entering);
    void placeGlyph();
    void setAccessibility(const SideAccessibility& accessibility);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    std::function<void()> onTap_;
    CompactSideSources sources_;
    CompactSlot slot_;
    QPointer<QWidget> glyph_;

private:
    void paintSwapping(QPainter& painter, const QPixmap& picture, QSize size, double presence,
                       GlyphTransition transition);

    MotionAnimation swap_{1};
    QPixmap leavingPicture_;
    QSize leavingSize_;
    GlyphTransition leaving_ = GlyphTransition::none;
    GlyphTransition entering_ = GlyphTransition::none;
};

// Left of the housing, mostly the mascot.
class IslandCompactLeadingView final : public CompactSide {
    Q_OBJECT

public:
    IslandCompactLeadingView(std::function<void()> onTap, CompactSideSources sources, QWidget* parent = nullptr);
    void refresh() override;
    CompactLeadingGlyph* leadingGlyph() const;
};

// Right of the housing: the trailing glyph, with the call's own tap.
class IslandCompactTrailingView final : public CompactSide {
    Q_OBJECT

public:
    IslandCompactTrailingView(std::function<void()> onTap, CompactSideSources sources, QWidget* parent = nullptr);
    void refresh() override;
    CompactTrailingGlyph* trailingGlyph() const;
    const MeetingNotesFlow::PillMark& pillMark() const { return mark_; }

private:
    void tapped();

    MeetingNotesFlow::PillMark mark_;
};

}  // namespace corvane
