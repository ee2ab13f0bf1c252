/*
 * Keeps a column of permission cards in step with the model, one for each session id with a
 * pending permission. State changes in the model lead to refresh, which reuses, creates or removes
 * cards and puts them in the model's order. The keyboard state and callback are stored here too,
 * so cards created later receive them.
 */
#include "CorvaneApp/GateCards/GateCardStack.hpp"

#include <QVBoxLayout>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/GateCards/PermissionCardView.hpp"

namespace corvane {

GateCardStack::GateCardStack(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    connect(&model_, &AppModel::stateChanged, this, &GateCardStack::refresh);
    refresh();
}

void GateCardStack::setKeyboardHeld(bool held) {
    keyboardHeld_ = held;
    for (auto& [id, view] : cards_)
        if (view) view->setKeyboardHeld(held);
}

void GateCardStack::setTakeKeyboard(std::function<void()> take) {
    takeKeyboard_ = std::move(take);
    for (auto& [id, view] : cards_)
        if (view)
            view->setTakeKeyboard([this] {
                // Looks the callback up when called, so the member may be empty or replaced by
                // then.
                if (takeKeyboard_) takeKeyboard_();
            });
}

PermissionCardView* GateCardStack::card(const std::string& sessionID) const {
    auto found = cards_.find(sessionID);
    // The stored pointers clear themselves when a card is destroyed, so this can return null for a
    // known id, and refresh then builds a new card.
    return found == cards_.end() ? nullptr : found->second.data();
}

void GateCardStack::refresh() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    std::vector<std::string> order;
    std::map<std::string, QPointer<PermissionCardView>> kept;
    for (const AgentSession& session : model_.order().sessions()) {
        if (!session.pendingPermission) continue;
        order.push_back(session.id);
        QPointer<PermissionCardView> view = card(session.id);
        if (!view) {
            view = new PermissionCardView(model_, session, *session.pendingPermission, this);
            view->setKeyboardHeld(keyboardHeld_);
            view->setTakeKeyboard([this] {
                if (takeKeyboard_) takeKeyboard_();
            });
            connect(view, &PermissionCardView::contentChanged, this, &GateCardStack::contentChanged);
        } else if (!(view->session() == session)) {
            view->setRequest(session, *session.pendingPermission);
        }
        kept[session.id] = view;
    }
    bool changed = order != order_;
    for (auto& [id, view] : cards_) {
        if (kept.count(id) || !view) continue;
        column->removeWidget(view);
        view->hide();
        // Deletion waits for the event loop, as this refresh may have been set off from within the
        // card's own handler.
        view->deleteLater();
        changed = true;
    }
    // In the island's order, whatever order they came in.
    for (size_t i = 0; i < order.size(); ++i) {
        PermissionCardView* view = kept[order[i]];
        column->removeWidget(view);
        // Positions before this one are already settled, so inserting at the index is enough.
        column->insertWidget(static_cast<int>(i), view);
        view->show();
    }
    cards_ = std::move(kept);
    order_ = std::move(order);
    // A reordering from a, b to b, a is announced too; an unchanged list is not.
    if (changed) emit contentChanged();
}

}  // namespace corvane

#include "moc_GateCardStack.cpp"
