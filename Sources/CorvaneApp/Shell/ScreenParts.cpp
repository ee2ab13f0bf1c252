#include "CorvaneApp/Shell/ScreenParts.hpp"

#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/ScreenHub.hpp"

namespace corvane {

ScreenParts::ScreenParts(DefaultsStore& defaults, QObject* parent)
    : QObject(parent),
      appearance_(std::make_unique<IslandAppearance>(defaults)),
      hub_(std::make_unique<ScreenHub>()),
      displayPolicy_(std::make_unique<IslandDisplayPolicy>(defaults, hub_.get())) {
    connect(appearance_.get(), &IslandAppearance::noticePosted, hub_.get(),
            [hub = hub_.get()](const QString& name) { hub->post(name.toStdString()); });
}

ScreenParts::~ScreenParts() {
    // The look first, then the policy that listens to the hub, then the hub.
    appearance_.reset();
    displayPolicy_.reset();
    hub_.reset();
}

}  // namespace corvane
