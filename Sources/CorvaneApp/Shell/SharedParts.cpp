/*
 * Makes the desktop services that the feature parts share and takes them down in a fixed order.
 * Several are built on others, the hot-key center on the grabber, the copier on the clipboard, the
 * sounds on the moments and the clock on its timers' owner, so the base comes first in
 * construction and goes last in destruction. The initializers run in the order the header declares
 * the members, so moving a member there changes the order here.
 */
#include "CorvaneApp/Shell/SharedParts.hpp"

#include <QPointer>

#include "CorvaneApp/Feel/Sounds.hpp"
#include "CorvaneApp/Feel/Ticks.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/Services/Notifications.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "IslandKit/Motion/ReduceMotion.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Clipboard/DesktopClipboard.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Platform/PowerSources/PowerSources.hpp"
#include "Platform/SyntheticKeys/XTestConnection.hpp"

namespace corvane {

SharedParts::SharedParts(DefaultsStore& defaults, const OwnerLogs& ownerLogs, const HoverTrace& trace)
    : ownerLogs_(ownerLogs),
      trace_(trace),
      timers_(std::make_unique<QObject>()),
      // One hot-key center for every feature that offers a system-wide shortcut.
      hotkeyGrabber_(HotkeyGrabber::forDisplay()),
      hotkeys_(std::make_unique<HotkeyCenter>(hotkeyGrabber_.get())),
      clipboard_(DesktopClipboard::ofApplication()),
      copy_(std::make_unique<CorvaneCopy>(*clipboard_)),
      moments_(std::make_unique<Moments>()),
      // The feedback sounds, then the ticks: for a moment with both, the sound is asked for first.
      sounds_(std::make_unique<Sounds>(*moments_, defaults)),
      reduceMotion_(std::make_unique<ReduceMotion>()),
      clock_(IslandClock::eventLoop(timers_.get())),
      installed_(InstalledApplications::fromDesktopEntries()),
      power_(PowerSources::system()),
      notifications_(std::make_unique<Notifications>()),
      syntheticKeys_(std::make_shared<XTestConnection>()) {
    ticks::listen(*moments_, defaults);
}

// Each user goes before what it was built on. The XTest connection isn't reset here: it is shared,
// so it lives on while another holder keeps it.
SharedParts::~SharedParts() {
    notifications_.reset();
    power_.reset();
    installed_.reset();
    clock_.reset();
    timers_.reset();
    reduceMotion_.reset();
    sounds_.reset();
    moments_.reset();
    copy_.reset();
    clipboard_.reset();
    hotkeys_.reset();
    hotkeyGrabber_.reset();
}

std::function<bool()> SharedParts::reduceMotion() const {
    // The closure may outlive this object: once the motion object is gone the QPointer is null and
    // the answer is false.
    return [motion = QPointer<ReduceMotion>(reduceMotion_.get())] { return motion && motion->reduceMotion(); };
}

}  // namespace corvane
