#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corvane {

class AppModel;
class PermissionCardView;

// The gate cards of every waiting session, in the island's order, one card per session: a session
// whose pending request changes keeps its card (which then pauses and shows the next request), a
// session that stops waiting loses it. Until the session cards embed their own gate card, the
// agents list shows this under its rows; the island passes on whether it holds the keyboard and
// how a card asks for it.
class GateCardStack final : public QWidget {
    Q_OBJECT
public:
    explicit GateCardStack(AppModel& model, QWidget* parent = nullptr);

    void setKeyboardHeld(bool held);
    void setTakeKeyboard(std::function<void()> take);

    // The card of a session, or nullptr when it does not wait.
    PermissionCardView* card(const std::string& sessionID) const;
    // The sessions shown, top to bottom.
    const std::vector<std::string>& sessionIDs() const { return order_; }

signals:
    // Cards came, went or changed height.
    void contentChanged();

private:
    void refresh();

    AppModel& model_;
    std::map<std::string, QPointer<PermissionCardView>> cards_;
    std::vector<std::string> order_;
    bool keyboardHeld_ = false;
    std::function<void()> takeKeyboard_;
};

}  // namespace corvane
