#pragma once

#include <QPointer>
#include <functional>

#include "CorvaneApp/Widgets/Framework/ArrangeDrag.hpp"

class QVBoxLayout;
class QWidget;

namespace corvane {

// The content of an arrange-mode view that is built again whole whenever what it shows changes.
// A rebuild waits for a running drag to end, so the drag's source is never destroyed under it; the
// old content is hidden at once and deleted later, since an event may still be on its way to it.
// Main thread only; lives as long as its owner.
class DragSafeContent final {
public:
    // Fills a fresh content widget through `stack`, its vertical layout.
    using Build = std::function<void(QWidget& content, QVBoxLayout& stack)>;

    // The content goes into `layout` of `owner`; its stack spaces its rows by `spacing`.
    DragSafeContent(QWidget& owner, QVBoxLayout& layout, ArrangeDrag* drag, int spacing, Build build);

    // Asks for a rebuild on the next turn of the event loop, or once the running drag has ended.
    void schedule();
    // Builds the content now.
    void rebuild();

private:
    bool dragRunning() const { return drag_ && drag_->running(); }

    QWidget& owner_;
    QVBoxLayout& layout_;
    QPointer<ArrangeDrag> drag_;
    int spacing_;
    Build build_;
    QWidget* content_ = nullptr;
    bool pending_ = false;
};

}  // namespace corvane
