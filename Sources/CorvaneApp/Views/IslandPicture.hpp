#pragma once

class QWidget;

namespace corvane {

// A picture of the island drawn somewhere else (the settings' preview) holds the island's real
// views, but no key may act in it: a card there must not answer what the live island asks.
void markIslandPicture(QWidget* picture);
// Whether `widget` stands inside such a picture, also across a graphics scene's proxy.
bool isInIslandPicture(const QWidget* widget);

}  // namespace corvane
