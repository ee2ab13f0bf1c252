#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Calendar/CalendarEvent.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "CorvaneApp/Widgets/Sound/SoundCardRules.hpp"
#include "CorvaneApp/Widgets/Sound/Views/LevelRows.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "FirstSteps/FirstSteps.hpp"
#include "Foundation/Date.hpp"
#include "KeepAwake/KeepAwakeTimer.hpp"

namespace corvane::GalleryWidgets {

// A drawn state of the Widgets area: its ground, its width and the drawing.
struct Drawing {
    GalleryState::Ground ground = GalleryState::Ground::panel;
    int width = 648;
    GalleryState::Draw draw;
};

// The widget cards over canned models, by catalogue id; the ids absent here stay placeholders.
// Built anew on every call, with the values the drawings capture.
std::map<std::string, Drawing> drawings();

// Local midnight `n` calendar days from today, counted by the calendar so that a daylight-saving
// change in between still lands on midnight; now when the calendar has no such day.
Date day(int n);
Date day(int n, Date now);

// 23:00 of the day of `now` by the local calendar; `now` itself when that day has no such time.
Date lateEvening();
Date lateEvening(Date now);

// Today's sample events, from the moment of the call: one all day, one finished, one under way,
// one starting in seven minutes with a meeting link, one later.
std::vector<CalendarEvent> todaysEvents();

// A small upper-cased label, shown as written.
QWidget* caption(const std::string& text, QWidget* parent = nullptr);

// --- The home row and its cards

// The island's home row: two columns of 306 points, 8 apart, top-aligned, each card stretched to
// the row's height. A null `controls` is the default controls card; a null `sound` the one-output
// sound card.
QWidget* homeRow(QWidget* controls = nullptr, QWidget* sound = nullptr);

// Gives a home card its width; the controls card's rail takes the height its tiles need there.
void fitCard(QWidget* card, int width);

// The keep-awake strip open under the rail: with an until-time it opens on its until-row, else on
// its choices. It treats `lateEvening()` as the present and suggests 08:00.
struct AwakeStrip {
    std::optional<KeepAwakeTimer::TimeOfDay> until;
};
AwakeStrip awakeStrip(std::optional<KeepAwakeTimer::TimeOfDay> until);

// A timed keep awake ending `left` seconds after the moment this is called, which the line treats
// as the present.
struct Countdown {
    Date deadline;
    Date frozenNow;
};
Countdown countdown(double left);

// The controls card: all six buttons, `on` lit, then the strip, the countdown and at most one line
// (the problem, else the agents' note). Nothing it shows reaches the desktop.
struct ControlsCard {
    std::set<SystemControl> on{SystemControl::wifi};
    std::optional<SystemControlsModel::Problem> failure;
    bool heldForAgents = false;
    std::optional<AwakeStrip> awakeStrip;
    std::optional<Countdown> countdown;
};
QWidget* controlsCard(ControlsCard card = {});

// The shortcut map as the home row shows it when every button is hidden.
QWidget* keyMap(bool dictation);

// The first-steps card of a new computer: the available steps, `done` ticked, 620 points wide.
QWidget* tryThese(std::set<FirstStep> done, bool dictation, bool calendar);

// The output's level row.
LevelSource output(double level, bool muted = false);
// A sample application's level row; its icon is the platform's for the application's path.
LevelSource app(const std::string& name, double level, bool muted = false, bool idle = false,
                std::optional<std::string> failure = std::nullopt);
// Where the sample applications would be installed.
const std::map<std::string, std::string>& appPaths();

// The app rows as the card passes them on and the notice said once under them: the multi-output
// refusal leaves the rows for the notice; a level that did not apply stays on its row and asks
// about the permission.
struct SoundMix {
    std::vector<LevelSource> apps;
    std::optional<CardNotice> notice;
};
SoundMix soundMix(std::vector<LevelSource> apps);

// The sound card of the home row: the stacked header, the output list when open, the note of an
// output without a volume, and the level rows with their notice.
QWidget* soundCard(const std::string& device, const std::vector<std::string>& devices, bool choosing,
                   std::optional<LevelSource> output, std::vector<LevelSource> apps, int64_t hidden);
// The card every home row shows unless a sound state says otherwise.
QWidget* oneOutputSoundCard();

}  // namespace corvane::GalleryWidgets
