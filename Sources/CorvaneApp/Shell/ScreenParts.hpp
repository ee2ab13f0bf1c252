#pragma once

#include <QObject>
#include <memory>

namespace corvane {

class DefaultsStore;
class IslandAppearance;
class IslandDisplayPolicy;
class ScreenHub;

// The island's one look, read by the island, the agents list and the settings alike; the one hub of
// screen changes; and the island's display settings over the defaults. A surface the look posts
// reaches every island window through the hub.
class ScreenParts final : public QObject {
public:
    explicit ScreenParts(DefaultsStore& defaults, QObject* parent = nullptr);
    ~ScreenParts() override;

    IslandAppearance& appearance() { return *appearance_; }
    ScreenHub& hub() { return *hub_; }
    IslandDisplayPolicy& displayPolicy() { return *displayPolicy_; }

private:
    std::unique_ptr<IslandAppearance> appearance_;
    std::unique_ptr<ScreenHub> hub_;
    std::unique_ptr<IslandDisplayPolicy> displayPolicy_;
};

}  // namespace corvane
