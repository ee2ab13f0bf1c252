# Agent events and sessions: events, session records, permission requests, questions, receipts,
# background tasks and the session table with its reducer.
add_library(CorvaneSessions STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AgentEvent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AgentSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PermissionRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuestionPrompt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuestionReceipt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionStateViews.cpp
)
# SubmittedPrompt (in CorvaneToolPhrase) classifies submitted prompts for the reducer.
target_link_libraries(CorvaneSessions PUBLIC CorvaneCoreBase CorvaneToolPhrase PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvaneSessions)
