#pragma once

#include <QWidget>
#include <map>
#include <string>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "Foundation/Date.hpp"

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

// A small upper-cased label, shown as written.
QWidget* caption(const std::string& text, QWidget* parent = nullptr);

}  // namespace corvane::GalleryWidgets
