# Platform layers of the application shell: child processes, other applications' windows (X11),
# notifications (D-Bus), what the desktop lets Corvane do (X11, PulseAudio, D-Bus), the end of the
# session (logind) and the script engine this platform lacks.
find_package(Qt6 REQUIRED COMPONENTS Core DBus)
pkg_check_modules(CORVANE_SHELL_X11 REQUIRED IMPORTED_TARGET GLOBAL x11 xi xtst)
pkg_check_modules(CORVANE_SHELL_PULSE REQUIRED IMPORTED_TARGET GLOBAL libpulse)

target_sources(CorvanePlatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Process/ChildProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Scripting/ScriptEngineNone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Windows/WindowSystemX11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Notifications/NotificationCenterDBus.hpp
  ${CMAKE_CURRENT_LIST_DIR}/Notifications/NotificationCenterDBus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Permissions/PermissionProbe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Permissions/PermissionProbeX11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Permissions/PermissionProbePulse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Permissions/PermissionProbeDBus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionEnd/SessionEndWatchLogind.hpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionEnd/SessionEndWatchLogind.cpp
)
target_link_libraries(CorvanePlatform PUBLIC Qt6::Core Qt6::DBus PRIVATE PkgConfig::CORVANE_SHELL_X11 PkgConfig::CORVANE_SHELL_PULSE)
set_target_properties(CorvanePlatform PROPERTIES AUTOMOC ON)
