#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Clipboard/ClipboardFilter.hpp"
#include "Clipboard/ClipboardShortcuts.hpp"

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class ClipboardRowView;
class ClipboardWidgetModel;
class HoverTrace;
class PlainButton;
class ProblemCard;
class TextLabel;

// The island's Clipboard tab: the search field with the filter chips, the notices, the list of
// entries with the divider between pinned and recent ones, the footer with the count and the
// two-step Clear, and the empty states. It keeps only its own look (the armed Clear) and sends
// every action to the model; while it shows, the model's keyboard session runs.
class ClipboardSectionView final : public QWidget {
    Q_OBJECT
public:
    // How the header stands: chips with labels beside the search field, symbols beside it, or the
    // field above the symbols.
    enum class HeaderForm { textChips, iconChips, stacked };

    // `trace` hears the filter taps (none: nothing is traced).
    ClipboardSectionView(ClipboardWidgetModel& model, QWidget* parent = nullptr, const HoverTrace* trace = nullptr);
    ~ClipboardSectionView() override;

    // Builds what the model shows now (at once; changes are otherwise taken on the next turn).
    void rebuild();

    HeaderForm headerForm() const { return headerForm_; }
    QLineEdit* searchField() const { return search_; }
    PlainButton* chip(ClipboardFilter filter) const;
    PlainButton* clearButton() const { return clear_; }
    PlainButton* searchEverythingButton() const { return searchEverything_; }
    const std::vector<ClipboardRowView*>& rows() const { return rows_; }
    QWidget* divider() const { return divider_; }
    QWidget* footer() const { return footer_; }
    QWidget* emptyState() const { return empty_; }
    std::vector<ProblemCard*> notices() const;
    QString countText() const;
    QString emptyMessage() const;
    bool confirmingClear() const { return confirmingClear_; }
    // The accessibility hint every row carries.
    QString activationHint() const;

    static constexpr int listMaxHeight = 260;
    static constexpr double clearConfirmSeconds = 3;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

signals:
    // A screen reader was told of the row the keyboard chose (focus and selection events on it).
    void chosenRowTold(QWidget* row);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void scheduleRebuild();
    void holdHeight();
    void tintSearchText();
    void buildHeader();
    void placeHeader();
    void rebuildChips(bool compact);
    void rebuildBody();
    void addToBody(QWidget* part);
    void setConfirmingClear(bool on);
    QWidget* makeFooter();
    QWidget* makeEmptyState();
    QWidget* makeDivider();
    // The height a divider takes at the present text size.
    int dividerHeight();
    // Makes the rows of the list's first `count` items that are not made yet.
    void buildRowsUpTo(std::size_t count);
    // Lets the rows go while the tab is away; showing it again makes them anew.
    void releaseRows();

    QPointer<ClipboardWidgetModel> model_;
    const HoverTrace* trace_;
    QVBoxLayout* column_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* searchBox_ = nullptr;
    QLineEdit* search_ = nullptr;
    PlainButton* clearSearch_ = nullptr;
    QWidget* chipRow_ = nullptr;
    std::vector<PlainButton*> chips_;
    HeaderForm headerForm_ = HeaderForm::textChips;
    bool chipsCompact_ = false;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyColumn_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::vector<ClipboardRowView*> rows_;
    QWidget* divider_ = nullptr;
    QWidget* footer_ = nullptr;
    QWidget* empty_ = nullptr;
    PlainButton* clear_ = nullptr;
    PlainButton* searchEverything_ = nullptr;
    std::vector<ProblemCard*> notices_;
    bool confirmingClear_ = false;
    QTimer clearTimer_;
    bool rebuildPending_ = false;
    QString searchTint_;
    std::optional<std::string> scrolledTo_;
    // The chosen row a screen reader was last told of.
    std::optional<std::string> announcedChoice_;
    // What the list shows and how many of its rows are made so far.
    std::vector<ClipboardItem> listItems_;
    std::map<std::string, ClipboardShortcut> listShortcuts_;
    std::optional<std::string> listFirstUnpinned_;
    QVBoxLayout* listColumn_ = nullptr;
    std::size_t listBuilt_ = 0;
    bool rowsReleased_ = false;
    // The row button the keyboard is on, kept across the rows being made anew: the row's id,
    // which of its buttons, and its place (the row that takes it when the entry goes).
    struct RowFocus {
        std::string id;
        bool pin = true;
        std::size_t place = 0;
        // The row was chosen for it once already: a choice taken away again ends the keeping.
        bool choosing = false;
    };
    std::optional<RowFocus> rowFocus_;
    void keepRowFocus();
    void restoreRowFocus();
};

}  // namespace corvane
