/*
 * Starts a dbus-daemon from a configuration written for this one bus and learns its address from
 * the daemon itself. The configuration and the socket share the object's temporary folder, and
 * --nofork keeps the daemon the very process that the child handle holds.
 */
#include "Support/Services/PrivateBus.hpp"

#include <fstream>

namespace corvane::test {

bool PrivateBus::start(const Options& options) {
    if (!haveProgram("dbus-daemon")) {
        why_ = "dbus-daemon is not installed";
        return false;
    }
    auto config = folder_.path() / "bus.conf";
    std::string refusals;
    // The refusals go into the policy after the general allow rules, because in a D-Bus policy the
    // last matching rule wins. Placed before them, they would have no effect.
    for (const auto& name : options.refusedNames) refusals += "    <deny send_destination=\"" + name + "\"/>\n";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:path="
                          << (folder_.path() / "bus").string()
                          << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                          << refusals
                          << "  </policy>\n"
                             "</busconfig>\n";
    // The daemon writes its address to descriptor 3 once it listens.
    daemon_ = ChildProcess::start("dbus-daemon",
                                  {"--config-file=" + config.string(), "--nofork", "--nopidfile", "--print-address=3"},
                                  {.output = ChildOutput::discard, .errors = ChildOutput::discard, .reportFd = 3});
    // Reading the line doubles as the wait for readiness: once the address has arrived, clients
    // can connect. No line, or an empty one, counts as a failed start.
    auto line = daemon_.readLine();
    if (!line || line->empty()) {
        why_ = "dbus-daemon did not say where it listens";
        return false;
    }
    address_ = *line;
    return true;
}

}  // namespace corvane::test
