# CorvaneStatusLine: what corvane-hook runs in status-line mode (the status-line bridge and the
# usage snapshot file). The hook tool is linked statically, so this stays free of ICU and {fmt}.
add_library(CorvaneStatusLine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UsageSnapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusLineBridge.cpp
)
target_link_libraries(CorvaneStatusLine PUBLIC CorvaneHookCore CorvaneWire CorvaneSessionNames PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvaneStatusLine)

# CorvaneUsage: the application's side of usage: near-limit and reset notices, the usage link in
# Claude Code's settings and the texts of the usage line.
add_library(CorvaneUsage STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UsageAlert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsageConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsageReadout.cpp
)
target_link_libraries(CorvaneUsage PUBLIC CorvaneStatusLine CorvaneIntegrations CorvaneToolPhrase CorvaneCoreBase
  PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvaneUsage)
