# Application shell services. Tests that need a display, a bus, tmux or a sound server start a
# private one themselves (Xvfb, dbus-daemon, tmux -S, pulseaudio on a socket of their own).
add_library(CorvaneShellTestSupport STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Shell/ShellTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Shell/FakeNotificationServer.hpp
  ${CMAKE_CURRENT_LIST_DIR}/Shell/FakeNotificationServer.cpp
)
target_include_directories(CorvaneShellTestSupport PUBLIC ${CMAKE_CURRENT_LIST_DIR}/Shell)
target_link_libraries(CorvaneShellTestSupport PUBLIC CorvaneAppLib PRIVATE PkgConfig::CORVANE_SHELL_X11 corvane_config)
set_target_properties(CorvaneShellTestSupport PROPERTIES AUTOMOC ON)

corvane_add_gtest(ShellRulesTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Shell/WhatsNewTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Shell/LanguageTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Shell/PermissionKindTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Shell/AppleScriptClientTests.cpp
  LIBS CorvaneAppLib
  LABELS app)

corvane_add_gtest(ShellServiceTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Shell/UpdatesTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Shell/QuitTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Shell/DockPresenceTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Shell/PermissionSweepTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Shell/NotificationsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Shell/TerminalJumpTests.cpp
  LIBS CorvaneShellTestSupport CorvaneAppLib
  LABELS app)

# The Spanish texts are read from the compiled catalogue beside the programs; the what's-new test
# runs the application itself.
add_dependencies(ShellRulesTests corvane_translations Corvane)
add_dependencies(ShellServiceTests corvane_translations)
