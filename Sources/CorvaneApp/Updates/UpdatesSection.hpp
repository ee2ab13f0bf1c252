#pragma once

// moc cannot read the C++20 library headers that Date.hpp pulls in; it needs none of it.
#ifndef Q_MOC_RUN
#include "Foundation/Date.hpp"
#endif

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace corvane {

// The updates rows of the General settings page: the automatic-checks switch, the last check
// with a "Check now" button, and the status line when there is one. Shown only while updates
// are available, which on Linux is never. Holds no model: it acts only through what it is given.
class UpdatesSection final : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    UpdatesSection(Binding checksAutomatically, std::optional<Date> lastCheck, bool canCheck,
                   std::optional<std::string> statusLine, std::function<void()> onCheck = {},
                   QWidget* parent = nullptr);

    // The two sentences that explain what an update check does, localized.
    static std::vector<std::string> notes();
    // "Never", or the date and time of the last check in the current locale.
    static std::string lastCheckLabel(const std::optional<Date>& lastCheck);

    QCheckBox* automaticSwitch() const { return automatic_; }
    QPushButton* checkNowButton() const { return checkNow_; }
    QLabel* lastCheckedSubtitle() const { return lastChecked_; }
    QLabel* statusNote() const { return status_; }  // null without a status line

private:
    QCheckBox* automatic_ = nullptr;
    QPushButton* checkNow_ = nullptr;
    QLabel* lastChecked_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace corvane
