#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneApp/Services/PermissionSweep.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionFacts.hpp"

namespace corvane {

// What the page's buttons do; each does nothing unless given. Main thread.
struct PermissionActions {
    std::function<void()> askForEverything;
    std::function<void()> allowCalendar;
    std::function<void()> allowMicrophone;
    std::function<void()> allowAccessibility;
    std::function<void()> allowInputMonitoring;
    // "Pick calendars": the calendar choice of the notch page.
    std::function<void()> pickCalendars;
};

// The status label of one permission row: its title, symbol and colour.
struct PermissionStatus {
    std::string title;
    std::string symbol;
    QColor colour;

    static PermissionStatus of(PermissionState state, bool canTellTurnedOff);
};

// A permission's status label: the symbol, then the title (its size × text scale), never wrapped.
class PermissionStatusLabel final : public QWidget {
    Q_OBJECT
public:
    PermissionStatusLabel(std::string title, std::string symbol, QColor colour, double textSize = 11.5,
                          QWidget* parent = nullptr);

    const std::string& title() const { return title_; }
    const QColor& colour() const { return colour_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string title_;
    std::string symbol_;
    QColor colour_;
    double textSize_;
};

// The Permissions page as a pure view of its inputs: it reads nothing from the desktop, so canned
// facts draw it as well as live ones. setInputs() rebuilds the rows when the inputs changed.
class PermissionsPage final : public LookPage {
    Q_OBJECT
public:
    struct Inputs {
        PermissionFacts facts;
        PermissionSweepState sweep = PermissionSweepState::notRun;
        bool askedForAccessibility = false;
        bool askedForInputMonitoring = false;

        bool operator==(const Inputs&) const = default;
    };

    PermissionsPage(Inputs inputs, PermissionActions actions, bool moreOptionsOpen, QWidget* parent = nullptr);

    const Inputs& inputs() const { return inputs_; }
    void setInputs(const Inputs& inputs);
    void setActions(PermissionActions actions);

    // The sweep row's subtitle for the inputs.
    static std::string sweepSubtitle(const Inputs& inputs);
    // Names joined as a list in the current language ("A and B", "A, B, and C").
    static std::string joinedList(const std::vector<std::string>& names);

private:
    void build();

    Inputs inputs_;
    PermissionActions actions_;
    std::vector<QPointer<QWidget>> shownRows_;
};

}  // namespace corvane
