# Texts of sessions and tools that need no session record. The hook decoder and the session
# reducer use them, so this library sits below CorvaneSessions (Sessions.cmake links it).
add_library(CorvaneToolPhrase STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ToolPhrase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubmittedPrompt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AgoPhrase.cpp
)
target_link_libraries(CorvaneToolPhrase PUBLIC CorvaneCoreBase PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvaneToolPhrase)

# Session names (session-names.json) and transcript titles. corvane-hook writes the names file in
# status-line mode, so this library stays free of ICU and {fmt}.
add_library(CorvaneSessionNames STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SessionNameCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionTitles.cpp
)
target_link_libraries(CorvaneSessionNames PUBLIC CorvaneHookCore PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvaneSessionNames)

# The texts and upkeep that work on session records: card texts, the gate announcement, the
# session cache, liveness, terminal jump plans, and the agents' connection and presence.
add_library(CorvaneSessionTexts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SessionCardText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GateAnnouncement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LivenessTracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalJumpPlanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AgentsConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalTrouble.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AgentsPresence.cpp
)
# GateAnnouncement takes the risk floor's finding, so the policy library comes along.
target_link_libraries(CorvaneSessionTexts
  PUBLIC CorvaneSessions CorvaneCoreBase CorvaneToolPhrase CorvaneSessionNames CorvanePolicy
  PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvaneSessionTexts)
