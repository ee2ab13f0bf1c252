#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "CorvaneApp/Widgets/Framework/ArrangeDrag.hpp"
#include "CorvaneApp/Widgets/Framework/DragSafeContent.hpp"
#include "CorvaneApp/Widgets/WidgetRules/SystemControlsArrangement.hpp"

class QMimeData;
class QVBoxLayout;

namespace corvane {

class SystemControlsModel;

// The arrange mode's editor of the system-button rail: chips along the rail to reorder, an off
// shelf below to switch a button off, and back up to switch it on. Every drop goes straight to the
// model, which stores it. Main thread only.
class SystemControlsRailEditor final : public QWidget {
    Q_OBJECT
public:
    enum class Place { rail, shelf };

    // `drag` runs the chips' drags; the editor waits for it before it rebuilds.
    SystemControlsRailEditor(SystemControlsModel& controls, ArrangeDrag& drag, QWidget* parent = nullptr);
    ArrangeDrag& drag() const { return *drag_; }

    // The count line: "%lld on", or "%lld on · %lld off" while any button is off.
    static QString countText(size_t shown, size_t hidden);

    // The drop rules. Each takes only a chip's raw value; anything else is refused and writes nothing.
    bool dropOnChip(SystemControl target, Place place, const QMimeData* data);
    bool dropOnPlace(Place place, const QMimeData* data);
    static bool takes(const QMimeData* data);
    // The spoken action of a chip: switches its button the other way.
    void setShown(SystemControl control, bool on);

    const std::optional<SystemControl>& dropChip() const { return dropChip_; }
    bool dropOffShelf() const { return dropOffShelf_; }
    void setDropChip(std::optional<SystemControl> control);
    void setDropOffShelf(bool over);

private:
    void fill(QWidget& content, QVBoxLayout& stack);

    QPointer<SystemControlsModel> controls_;
    QPointer<ArrangeDrag> drag_;
    std::optional<SystemControl> dropChip_;
    bool dropOffShelf_ = false;
    QVBoxLayout* layout_ = nullptr;
    std::unique_ptr<DragSafeContent> content_;
};

}  // namespace corvane
