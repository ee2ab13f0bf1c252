# CorvaneWire: everything on corvane-hook's path, so no ICU and no {fmt} (the hook tool is linked
# statically and runs on every agent event): the socket wire, the process table, the agents'
# blocking rules, replies and process match, and the hook-tool stager.
# It includes two headers of the sessions area for plain types (TerminalInfo, PermissionDecision)
# but calls nothing of it, so it does not link CorvaneSessions.
add_library(CorvaneWire STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UTF8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HookDirective.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HookPayload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BridgeEnvelope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BridgeCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ProcessSnapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Integrations/ProcessMatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Integrations/ClaudeCodeHooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Integrations/AgentHookRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Integrations/HookBinaryStager.cpp
)
target_link_libraries(CorvaneWire PUBLIC CorvaneHookCore PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvaneWire)
