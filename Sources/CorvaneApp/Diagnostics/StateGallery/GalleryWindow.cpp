/*
 * Lets a person page through the catalogued states in a window and export them all as pictures.
 * The list, the Previous and Next buttons and the arrow keys each change the selection held by
 * GalleryBrowser and then call showSelection, which rebuilds the drawing, the labels and the
 * list's current row from that one selection. The window's show has to run first: it creates the
 * browser and then the widgets, which step and showSelection use unchecked. State pointers lead
 * into the browser's own vector, which keeps its content after construction.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryWindow.hpp"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidget>
#include <algorithm>
#include <memory>
#include <utility>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryFrame.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMotion.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"
#include "CorvaneApp/GateCards/PermissionCardView.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Theme/WindowLook.hpp"
#include "IslandKit/Views/WindowFit.hpp"
#include "Platform/FileReveal/FileReveal.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Item data role for a state's id. Area headings leave it unset, which is how the list handler
// tells them from states.
constexpr int kIdRole = Qt::UserRole + 1;

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// An unknown or absent `startAt` falls back to the first state, so something is selected from the
// start unless there are no states at all.
GalleryBrowser::GalleryBrowser(std::vector<GalleryState> states, const std::optional<std::string>& startAt)
    : states_(std::move(states)) {
    if (startAt)
        for (const GalleryState& state : states_)
            if (state.id == *startAt) selection_ = state.id;
    if (!selection_ && !states_.empty()) selection_ = states_.front().id;
}

// Looks the id up on each call. Null when nothing is selected, and also when `select` was given an
// id that no state has, since `select` does not check it.
const GalleryState* GalleryBrowser::selected() const {
    if (!selection_) return nullptr;
    for (const GalleryState& state : states_)
        if (state.id == *selection_) return &state;
    return nullptr;
}

std::vector<std::pair<std::string, std::vector<const GalleryState*>>> GalleryBrowser::areas() const {
    std::vector<std::pair<std::string, std::vector<const GalleryState*>>> areas;
    for (const GalleryState& state : states_) {
        // The linear search keeps the areas in order of first appearance, which a sorted map would
        // lose. States of areas X, Y, X give X with two states, then Y with one.
        auto at = std::find_if(areas.begin(), areas.end(), [&](const auto& area) { return area.first == state.area; });
        // `insert` may move the whole vector, so `at` is taken again from its result.
        if (at == areas.end()) at = areas.insert(areas.end(), {state.area, {}});
        at->second.push_back(&state);
    }
    return areas;
}

std::string GalleryBrowser::label() const {
    const GalleryState* state = selected();
    if (!state) return {};
    // `selected()` points into `states_`, so the difference is the zero-based index: 2 for the
    // third state, shown as 3.
    const auto index = state - states_.data();
    return std::to_string(index + 1) + " of " + std::to_string(states_.size());
}

void GalleryBrowser::step(int step) {
    const GalleryState* state = selected();
    if (!state) return;
    const long count = static_cast<long>(states_.size());
    const long index = state - states_.data();
    // The remainder of a negative number is negative in C++, hence the added count. From the first
    // of 5 states a step of -1 gives (-1 % 5 + 5) % 5 = 4, the last one. The count is at least 1
    // here because a state was found.
    selection_ = states_[static_cast<size_t>(((index + step) % count + count) % count)].id;
}

GalleryWindow::GalleryWindow(const HoverTrace* trace) : trace_(trace) {
    setWindowTitle(QString::fromStdString(l10n::tr("Corvane · state gallery")));
    Theme::pinColorScheme(this, ColorScheme::dark);
    // The browser is dark whatever the desktop's scheme, like the pictures it shows.
    QPalette dark = palette();
    const QColor ground = Theme::ground();
    const QColor raised = ground.lighter(140);
    for (auto [role, colour] :
         {std::pair{QPalette::Window, ground}, std::pair{QPalette::Base, ground},
          std::pair{QPalette::AlternateBase, raised}, std::pair{QPalette::Button, raised},
          std::pair{QPalette::WindowText, Theme::textPrimary()}, std::pair{QPalette::Text, Theme::textPrimary()},
          std::pair{QPalette::ButtonText, Theme::textPrimary()}, std::pair{QPalette::Highlight, Theme::selectedFill()},
          std::pair{QPalette::HighlightedText, Theme::textPrimary()}})
        dark.setColor(role, colour);
    setPalette(dark);
    // Its export folder dialog is dark with it.
    WindowLook::lendToPopups(this);
}

void GalleryWindow::show(const std::optional<std::string>& startAt) {
    // The browser comes before `build`, which reads its areas and draws its selection.
    browser_ = std::make_unique<GalleryBrowser>(StateGallery::all(), startAt);
    build();
    resize(1080, 760);
    WindowFit::keepOnScreen(this);
    // Qualified because this class's own `show` hides the inherited one.
    QMainWindow::show();
    raise();
    activateWindow();
}

void GalleryWindow::build() {
    auto* splitter = new QSplitter(this);
    list_ = new QTreeWidget(splitter);
    list_->setHeaderHidden(true);
    list_->setColumnCount(2);
    list_->setRootIsDecorated(false);
    list_->setIndentation(8);
    list_->setMinimumWidth(240);
    const QFont idFont = Theme::scaledMonospacedFont(11, QFont::Medium);
    for (const auto& [area, states] : browser_->areas()) {
        auto* section = new QTreeWidgetItem(list_, {qt(area)});
        // Enabled but not selectable, so a heading cannot be picked like a state.
        section->setFlags(Qt::ItemIsEnabled);
        section->setFirstColumnSpanned(true);
        for (const GalleryState* state : states) {
            auto* row = new QTreeWidgetItem(section, {qt(state->id), qt(state->name)});
            row->setFont(0, idFont);
            row->setForeground(0, Theme::textSecondary());
            row->setData(0, kIdRole, qt(state->id));
        }
        section->setExpanded(true);
    }
    list_->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    list_->setColumnWidth(0, 34 + 8 + 8);
    // Does nothing while showSelection itself moves the current row, when there is no current
    // item, and on a heading, which carries no id.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (syncing_ || !item || !item->data(0, kIdRole).isValid()) return;
        browser_->select(item->data(0, kIdRole).toString().toStdString());
        showSelection();
    });

    auto* right = new QWidget(splitter);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    detail_ = new QScrollArea(right);
    detail_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    detail_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The drawing keeps its own size and is scrolled, not stretched to the viewport.
    detail_->setWidgetResizable(false);
    column->addWidget(detail_, 1);
    // A child of the scroll area and not of the drawing, so it stays in place while the drawing
    // scrolls and outlives each replaced drawing.
    overlay_ = new QLabel(detail_);
    overlay_->setFont(Theme::scaledMonospacedFont(11, QFont::DemiBold));
    overlay_->setContentsMargins(8, 8, 8, 8);
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* divider = new QFrame(right);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    auto* previous = new QPushButton(qt(l10n::tr("Previous")), right);
    auto* next = new QPushButton(qt(l10n::tr("Next")), right);
    position_ = new QLabel(right);
    note_ = new QLabel(right);
    auto* exportButton = new QPushButton(qt(l10n::tr("Export all…")), right);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(position_);
    bar->addStretch(1);
    bar->addWidget(note_);
    bar->addWidget(exportButton);
    column->addLayout(bar);
    connect(previous, &QPushButton::clicked, this, [this] { step(-1); });
    connect(next, &QPushButton::clicked, this, [this] { step(+1); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportAll(); });
    // The arrows step through the states wherever the focus is, the list included, but only
    // without modifier keys.
    for (auto [key, delta] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Right, +1}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, delta] { step(delta); });
    }

    splitter->addWidget(list_);
    splitter->addWidget(right);
    splitter->setSizes({300, 780});
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    // Comes last because it writes to the list, the scroll area and the labels made above.
    showSelection();
}

void GalleryWindow::step(int delta) {
    browser_->step(delta);
    showSelection();
}

// The state shown is at rest at once, or once each gate card in it is over its settle pause, through
// which it draws its buttons faded. A card's pause ends with the content it belongs to.
void GalleryWindow::traceWhenSettled(QWidget* content, const std::string& id) {
    if (!HoverTrace::isEnabled(trace_)) return;
    trace_->note([&id] { return "gallery shown: " + id; });
    // Searches again on every call, so it answers for all the cards together. Without any card it
    // is false, and the state counts as settled at once.
    const auto settling = [content] {
        const auto cards = content->findChildren<PermissionCardView*>();
        return std::any_of(cards.begin(), cards.end(), [](const PermissionCardView* card) { return card->settling(); });
    };
    // Shared by the copies of `note` that the connections hold, so one shown state gets at most
    // one settled line.
    auto noted = std::make_shared<bool>(false);
    // Holds its own copy of the id, because it may run long after this method has returned.
    const auto note = [trace = trace_, id, noted] {
        if (std::exchange(*noted, true)) return;
        trace->note([&id] { return "gallery settled: " + id; });
    };
    if (!settling()) return note();
    // `content` is the context object: deleting it for the next state drops these connections, so
    // a state left early gets no settled line and the lambda never sees a dead widget. With two
    // cards, the first signal finds the other still settling and writes nothing; the second writes
    // the line.
    for (PermissionCardView* card : content->findChildren<PermissionCardView*>())
        connect(card, &PermissionCardView::settled, content, [settling, note] {
            if (!settling()) note();
        });
}

// Has to follow every change to the selection or the export note. With nothing selected it empties
// the right side and leaves the list's row alone.
void GalleryWindow::showSelection() {
    const GalleryState* state = browser_->selected();
    QWidget* content = nullptr;
    if (state) {
        // Has no parent until setWidget below hands it to the scroll area.
        content = new QWidget;
        // The browser plays motion live; the exported pictures hold only the still frames.
        setGalleryPlays(content, true);
        auto* padding = new QVBoxLayout(content);
        padding->setContentsMargins(24, 24, 24, 24);
        padding->addWidget(new GalleryFrame(*state, false, content));
        // Sizes the content to its layout's hint, since the scroll area will not resize it.
        padding->setSizeConstraint(QLayout::SetFixedSize);
        overlay_->setText(qt(l10n::tr("%1$@ · %2$@", {state->id, state->name})));
        QPalette palette = overlay_->palette();
        palette.setColor(QPalette::WindowText, Theme::textSecondary());
        overlay_->setPalette(palette);
    } else {
        overlay_->clear();
    }
    // `takeWidget` gives up ownership, so the old drawing is destroyed here. On the first call it
    // returns null, and deleting null does nothing.
    delete detail_->takeWidget();
    if (content) detail_->setWidget(content);
    if (state) traceWhenSettled(content, state->id);
    // No layout manages this label, so it has to be fitted to its new text by hand.
    overlay_->adjustSize();
    overlay_->raise();
    position_->setText(qt(browser_->label()));
    note_->setText(qt(browser_->exportNote.value_or("")));
    // `setCurrentItem` emits currentItemChanged. Without the flag the list handler would call this
    // method from within itself and build the drawing a second time.
    syncing_ = true;
    for (QTreeWidgetItemIterator it(list_); *it; ++it)
        if (state && (*it)->data(0, kIdRole).toString() == qt(state->id)) list_->setCurrentItem(*it);
    syncing_ = false;
}

void GalleryWindow::exportAll() {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, qt(l10n::tr("Export here")));
    // Cancelling leaves the note of the previous export in place.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::filesystem::path folder = dialog.selectedFiles().front().toStdString();
    const StateGallery::ExportResult result = StateGallery::exportTo(folder);
    // Only the last part of the path is named: /tmp/pictures reads as pictures.
    browser_->exportNote =
        l10n::tr("Wrote %lld pictures to %@", {static_cast<long long>(result.written), folder.filename().string()});
    // The note's label is filled only there, so the new text needs this call to appear.
    showSelection();
    FileReveal::reveal(folder);
}

void GalleryWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::quit();
}

}  // namespace corvane
