# Application shell: settings place, main window, menus, tray mark, hand-over of later launches,
# and the hook upkeep at launch. The X11 tests start their own Xvfb, openbox and trayer.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_library(CorvaneAppShellTestSupport STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AppShell/AppShellTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppShell/XSession.cpp)
target_include_directories(CorvaneAppShellTestSupport PUBLIC ${CMAKE_CURRENT_LIST_DIR}/AppShell)
target_link_libraries(CorvaneAppShellTestSupport PUBLIC CorvaneAppLib CorvaneTestSupport Qt6::Test
  PRIVATE PkgConfig::CORVANE_SHELL_X11 corvane_config)

corvane_add_gtest(AppShellTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AppShell/SettingsPlaceTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppShell/MainWindowRulesTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppShell/StatusMenuTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppShell/LinkHandOverTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppShell/LaunchUpkeepTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppShell/MainWindowTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppShell/AppBundleTests.cpp
  LIBS CorvaneAppShellTestSupport CorvaneAppLib LABELS app)

# On a private X display (Xvfb, openbox, trayer); runs the built Corvane too.
corvane_add_gtest(AppShellX11Tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppShell/AppShellX11Tests.cpp
  LIBS CorvaneAppShellTestSupport CorvaneAppLib LABELS x11)
add_dependencies(AppShellX11Tests Corvane corvane-hook)
