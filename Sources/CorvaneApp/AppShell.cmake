# The application's shell: the delegate with its start-up order, the tray icon and menus, the main
# window with its minimal settings place, the hand-over of later launches and links, and what is
# installed beside the programs (the desktop entry, the icon and the information file).
find_package(Qt6 REQUIRED COMPONENTS Network)

set(CORVANE_SUPPORT_EMAIL "support@corvane.app" CACHE STRING "The makers' support address shown in the help menu")

target_sources(CorvaneAppLib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AppDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppBundle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpLinks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LaunchUpkeep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkHandOver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrayMark.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Settings/SettingsPane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Settings/SettingsModel.hpp
  ${CMAKE_CURRENT_LIST_DIR}/Settings/SettingsModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Settings/LookSidebar.hpp
  ${CMAKE_CURRENT_LIST_DIR}/Settings/LookSidebar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow/MainWindowRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow/CorvaneWindowView.hpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow/CorvaneWindowView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow/CorvaneWindowController.hpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow/CorvaneWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow/WindowFrameAutosave.hpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow/WindowFrameAutosave.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/HelpLinks.cpp PROPERTIES
  COMPILE_DEFINITIONS "CORVANE_SUPPORT_EMAIL=\"${CORVANE_SUPPORT_EMAIL}\"")
target_link_libraries(CorvaneAppLib PUBLIC Qt6::Network)

# --- Installed beside the programs -------------------------------------------------------------
# The three programs install with their targets (bin/Corvane, bin/corvane-hook, bin/corvane-setup).
# The desktop entry names the installed executable by its full path, decided at install time so
# that `cmake --install <build> --prefix <p>` gets it right; it registers the corvane: links.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/Resources/corvane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(corvane_desktop_code [[
  set(corvane_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  cmake_path(APPEND CMAKE_INSTALL_PREFIX "@CMAKE_INSTALL_BINDIR@" "Corvane" OUTPUT_VARIABLE corvane_exec)
  # Exec quotes the program in double quotes with ", `, $ and \ escaped, and writes % twice.
  string(REPLACE "\\" "\\\\" corvane_quoted "${corvane_exec}")
  string(REPLACE "\"" "\\\"" corvane_quoted "${corvane_quoted}")
  string(REPLACE "`" "\\`" corvane_quoted "${corvane_quoted}")
  string(REPLACE "$" "\\$" corvane_quoted "${corvane_quoted}")
  string(REPLACE "%" "%%" corvane_quoted "${corvane_quoted}")
  # Every string value of an entry writes a backslash twice.
  string(REPLACE "\\" "\\\\" corvane_quoted "${corvane_quoted}")
  string(REPLACE "\\" "\\\\" corvane_tryexec "${corvane_exec}")
  file(READ "@CMAKE_CURRENT_LIST_DIR@/Resources/corvane.desktop.in" corvane_entry)
  string(REPLACE "{{EXEC}}" "\"${corvane_quoted}\"" corvane_entry "${corvane_entry}")
  string(REPLACE "{{TRYEXEC}}" "${corvane_tryexec}" corvane_entry "${corvane_entry}")
  set(corvane_applications "${corvane_prefix}/@CMAKE_INSTALL_DATADIR@/applications")
  file(MAKE_DIRECTORY "${corvane_applications}")
  message(STATUS "Installing: ${corvane_applications}/corvane.desktop")
  file(WRITE "${corvane_applications}/corvane.desktop" "${corvane_entry}")
  # Let the desktop know the entry and its link scheme at once, when the tool is there.
  find_program(corvane_update_desktop update-desktop-database)
  if(corvane_update_desktop AND "$ENV{DESTDIR}" STREQUAL "")
    execute_process(COMMAND "${corvane_update_desktop}" -q "${corvane_applications}" RESULT_VARIABLE corvane_ignored)
  endif()
]])
string(CONFIGURE "${corvane_desktop_code}" corvane_desktop_code @ONLY)
install(CODE "${corvane_desktop_code}")

# The information file: the addresses of the online services and of updates, given to the build;
# empty by default, so that every feature that needs one stays off until it is configured.
set(CORVANE_UPDATE_FEED_URL "" CACHE STRING "Update feed address (information key SUFeedURL)")
set(CORVANE_UPDATE_PUBLIC_KEY "" CACHE STRING "Public key of the update signatures (SUPublicEDKey)")
set(CORVANE_CRASH_REPORTS_ADDRESS "" CACHE STRING "Crash-report address (CVCrashReportsAddress)")
set(CORVANE_SERVICE_ADDRESS "" CACHE STRING "Base address of the usage-count service (CVServiceAddress)")
set(CORVANE_NOTES_SERVICE_ADDRESS "" CACHE STRING "Address of the online notes service (CVNotesServiceAddress)")
set(corvane_info "{}")
foreach(pair IN ITEMS "SUFeedURL=CORVANE_UPDATE_FEED_URL" "SUPublicEDKey=CORVANE_UPDATE_PUBLIC_KEY"
                      "CVCrashReportsAddress=CORVANE_CRASH_REPORTS_ADDRESS" "CVServiceAddress=CORVANE_SERVICE_ADDRESS"
                      "CVNotesServiceAddress=CORVANE_NOTES_SERVICE_ADDRESS")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 key)
  list(GET pair 1 option)
  # The value becomes a JSON string: backslashes and quotes escaped.
  string(REPLACE "\\" "\\\\" value "${${option}}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(JSON corvane_info SET "${corvane_info}" "${key}" "\"${value}\"")
endforeach()
# Written only when it changed, so that a new configure does not make it look new.
set(corvane_info_file ${CMAKE_BINARY_DIR}/share/corvane/info.json)
set(corvane_info_old "")
if(EXISTS ${corvane_info_file})
  file(READ ${corvane_info_file} corvane_info_old)
endif()
if(NOT corvane_info_old STREQUAL "${corvane_info}\n")
  file(WRITE ${corvane_info_file} "${corvane_info}\n")
endif()
install(FILES ${corvane_info_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane)
