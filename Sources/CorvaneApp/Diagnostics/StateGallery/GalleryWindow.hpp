#pragma once

#include <QMainWindow>
#include <QPointer>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"

class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvane {

class HoverTrace;

// The browser's model: every state, the one shown, and the note of the last export.
class GalleryBrowser {
public:
    GalleryBrowser(std::vector<GalleryState> states, const std::optional<std::string>& startAt);

    const std::vector<GalleryState>& states() const { return states_; }
    const std::optional<std::string>& selection() const { return selection_; }
    void select(const std::optional<std::string>& id) { selection_ = id; }
    const GalleryState* selected() const;
    // The areas in the order of their first state, each with its states.
    std::vector<std::pair<std::string, std::vector<const GalleryState*>>> areas() const;
    // "3 of 370"; empty with nothing selected.
    std::string label() const;
    // Moves the selection by `step`, wrapping around both ends.
    void step(int step);

    std::optional<std::string> exportNote;

private:
    std::vector<GalleryState> states_;
    std::optional<std::string> selection_;
};

// The browser window: the states grouped by area on the left, the chosen one drawn at full size
// on the right, stepping with the arrow keys, and an export of every state. Closing it ends the
// application. With a trace it notes when each state shown has come to rest ("gallery shown: ", then
// "gallery settled: ").
class GalleryWindow final : public QMainWindow {
public:
    explicit GalleryWindow(const HoverTrace* trace = nullptr);

    void show(const std::optional<std::string>& startAt);
    GalleryBrowser* browser() const { return browser_.get(); }
    void step(int step);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void showSelection();
    void traceWhenSettled(QWidget* content, const std::string& id);
    void exportAll();

    std::unique_ptr<GalleryBrowser> browser_;
    QTreeWidget* list_ = nullptr;
    QScrollArea* detail_ = nullptr;
    QLabel* overlay_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* note_ = nullptr;
    bool syncing_ = false;
    const HoverTrace* trace_ = nullptr;
};

}  // namespace corvane
