/*
 * Gives screen readers an element for the calls list, its drawn rows and the two tabs above a
 * call. The factory at the end picks an interface by the object's class and returns null for the
 * rest, which leaves those to Qt's other factories. The list makes a row's interface the first
 * time it is asked for, registers it with Qt and remembers the id. A row holds no copy of its data
 * but a view and a row number, and reads the model again at every question. A model reset
 * therefore drops the interfaces made so far, and new ones are made on demand.
 */
#include "CorvaneApp/Meetings/CallsPage/CallsPageAccessible.hpp"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPointer>
#include <map>

#include "CorvaneApp/Meetings/CallsPage/CallNotesSidebar.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"

namespace corvane {

namespace {

// One drawn row of the list.
class CallRowAccessible final : public QAccessibleInterface {
public:
    CallRowAccessible(CallListView* view, int row) : view_(view), row_(row) {}

    // A row number can outlive a longer list, so text, rectangle, state and heading test this
    // before they touch the model's rows.
    bool isValid() const override { return view_ && row_ < view_->rows().rowCount(); }
    // With no QObject behind it, no destroyed signal tells Qt's cache to drop this interface; the
    // list has to delete it by its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return heading() ? QAccessible::Heading : QAccessible::ListItem; }
    QString text(QAccessible::Text kind) const override {
        if (!isValid() || kind != QAccessible::Name) return {};
        return view_->rows().index(row_).data(Qt::AccessibleTextRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect at = view_->visualRect(view_->rows().index(row_));
        // The view gives the rectangle in viewport coordinates, while accessibility clients expect
        // screen coordinates.
        return QRect(view_->viewport()->mapToGlobal(at.topLeft()), at.size());
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect at = view_->visualRect(view_->rows().index(row_));
        // A row scrolled out of view stays a child of the list and is reported as offscreen rather
        // than as gone.
        if (!at.intersects(view_->viewport()->rect())) {
            state.invisible = true;
            state.offscreen = true;
        }
        // Day headings leave here with the visibility flags alone, so they are not offered for
        // focus or selection.
        if (heading()) return state;
        state.focusable = true;
        state.selectable = true;
        const auto& rows = view_->rows().rows();
        state.selected = rows[size_t(row_)].selected;
        // The keyboard focus belongs to the view, so a row counts as focused when the view has it
        // and the row is the current one.
        state.focused = view_->hasFocus() && view_->currentIndex().row() == row_;
        return state;
    }

private:
    bool heading() const { return isValid() && view_->rows().rows()[size_t(row_)].heading; }

    QPointer<CallListView> view_;
    int row_;
};

// The list: its rows are its children, made as they are asked for and dropped when the rows change.
class CallListAccessible final : public QAccessibleWidget {
public:
    explicit CallListAccessible(CallListView* view) : QAccessibleWidget(view, QAccessible::List), view_(view) {
        // The view is the connection's context, so the connection ends with it.
        QObject::connect(&view->rows(), &QAbstractItemModel::modelReset, view, [view] {
            // The interface belongs to Qt's cache; it is found again through the view.
            if (auto* list = dynamic_cast<CallListAccessible*>(QAccessible::queryAccessibleInterface(view)))
                list->forget();
        });
    }
    ~CallListAccessible() override { forget(); }

    int childCount() const override { return view_ ? view_->rows().rowCount() : 0; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto found = made_.find(index);
        // Asking for row 3 twice must give the same element, so a made row is looked up by its id
        // before a new one is built.
        if (found != made_.end()) return QAccessible::accessibleInterface(found->second);
        auto* made = new CallRowAccessible(view_, index);
        // Registering hands the interface to Qt's cache, which owns it from then on; the map keeps
        // just the id.
        made_[index] = QAccessible::registerAccessibleInterface(made);
        return made;
    }
    // A row nobody has asked for has no interface yet, so the search over the made ones is enough.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [row, id] : made_)
            if (QAccessible::accessibleInterface(id) == child) return row;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!view_) return nullptr;
        // The point comes in screen coordinates and indexAt wants viewport ones; a point on no row
        // yields null.
        const QModelIndex index = view_->indexAt(view_->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    // Deletes through the cache that owns the interfaces, then clears the ids, so that none is
    // looked up after its interface is gone.
    void forget() {
        for (const auto& [row, id] : made_) QAccessible::deleteAccessibleInterface(id);
        made_.clear();
    }

private:
    QPointer<CallListView> view_;
    mutable std::map<int, QAccessible::Id> made_;
};

// A tab of the call's Notes and Transcript: chosen is selected, and pressing it chooses it.
class CallTabAccessible final : public QAccessibleWidget {
public:
    explicit CallTabAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }
    // The cast holds because the constructor takes nothing but a QAbstractButton.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return button()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Clicking the button sends its ordinary clicked signal, so a screen reader's press takes
        // the same path as the mouse.
        if (name == pressAction()) button()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* callsPageFactory(const QString&, QObject* object) {
    if (auto* view = qobject_cast<CallListView*>(object)) return new CallListAccessible(view);
    if (auto* tabs = qobject_cast<CallNotesTabs*>(object)) return new QAccessibleWidget(tabs, QAccessible::PageTabList);
    // Buttons are claimed by their direct parent: one nested deeper inside the tabs would not be
    // read as a tab.
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        if (qobject_cast<CallNotesTabs*>(button->parent())) return new CallTabAccessible(button);
    return nullptr;
}

}  // namespace

void readCallsPageAloud() {
    // The static's initialiser runs once, so calling this from several views installs a single
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(&callsPageFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace corvane
