#pragma once

#include <QObject>

#include "CorvaneApp/Widgets/WidgetRules/SystemControlsArrangement.hpp"

namespace corvane {

class DefaultsStore;

// The system-button rail's order and switched-off set as the island sees them: read once at
// creation, changed only through move() and setShown(), each change stored at once and told to
// observers. The buttons' own actions arrive with the system controls. Main thread only.
class SystemControlsModel final : public QObject {
    Q_OBJECT
public:
    explicit SystemControlsModel(DefaultsStore& defaults, QObject* parent = nullptr);

    const SystemControlsArrangement& arrangement() const { return arrangement_; }
    std::vector<SystemControl> shown() const { return arrangement_.shown(); }
    std::vector<SystemControl> hidden() const { return arrangement_.hidden(); }

    void move(SystemControl control, SystemControl before);
    void setShown(SystemControl control, bool on);

signals:
    void changed();

private:
    DefaultsStore& defaults_;
    SystemControlsArrangement arrangement_;
};

// The widget that carries the row of system buttons names their model, so the arrange mode can
// offer the row's editor wherever it is shown.
class ButtonRowCarrier {
public:
    virtual ~ButtonRowCarrier() = default;
    virtual SystemControlsModel* controls() const = 0;
};

}  // namespace corvane
