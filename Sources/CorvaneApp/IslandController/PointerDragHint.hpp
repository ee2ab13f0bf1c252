#pragma once

#include "CorvaneApp/IslandController/DragHint.hpp"
#include "CorvaneApp/Pointer/DragHintWindow.hpp"

namespace corvane {

class PanelWindowLayer;

// The app's drag hint: the pointer's hint window, shown where the controller decides.
class PointerDragHint final : public DragHint {
public:
    explicit PointerDragHint(PanelWindowLayer* layer) : window_(layer) {}

    // Centred under the island's housing on `screen`.
    void show(const ScreenFacts& screen) override;
    bool isVisible() const override;
    void hide() override;
    DragHintWindow& window() { return window_; }

private:
    DragHintWindow window_;
};

}  // namespace corvane
