# Application shell services: the script runner, terminal jump, notifications, taskbar presence,
# the quit question, updates and what's new, the application language, spoken-language names and
# the permissions. The pure rules among them use no Qt, so their tests need no application.
target_sources(CorvaneAppLib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AppleScriptClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppLanguage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpokenLanguages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuitCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuitQuestion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DockPresenceController.hpp
  ${CMAKE_CURRENT_LIST_DIR}/DockPresenceController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Notifications.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PermissionKind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PermissionSweep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LaunchAtLogin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Updates/UpdateStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Updates/UpdaterModel.hpp
  ${CMAKE_CURRENT_LIST_DIR}/Updates/UpdaterModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Updates/UpdatesSection.hpp
  ${CMAKE_CURRENT_LIST_DIR}/Updates/UpdatesSection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Updates/WhatsNew.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Updates/WhatsNewLaunch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalJump/TerminalScripts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalJump/TerminalLauncher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalJump/TerminalJumpService.cpp
)
