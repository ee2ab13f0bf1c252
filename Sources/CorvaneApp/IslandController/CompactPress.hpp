#pragma once

#include <QObject>
#include <functional>

namespace corvane {

class IslandPanel;

// A press anywhere on the compact island opens it, not only on its two sides: on this desktop the
// island's middle is drawn island, not a camera housing, and a person clicks there. It hears the
// presses that no view of the panel's window took for itself.
class CompactPress final : public QObject {
    Q_OBJECT
public:
    struct Host {
        std::function<IslandPanel*()> panel;
        // Whether the island shows compact now.
        std::function<bool()> compact;
        std::function<void()> tapped;
    };

    explicit CompactPress(Host host, QObject* parent = nullptr);
    ~CompactPress() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Host host_;
};

}  // namespace corvane
