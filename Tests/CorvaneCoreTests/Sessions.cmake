# Agent events and sessions: records, permission requests, questions, receipts, background tasks
# and the session table.
corvane_add_gtest(SessionTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/SessionStatusTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/AgentEventTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/AgentSessionTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/PermissionRequestTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/QuestionPromptTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/QuestionWalkTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/QuestionReceiptTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/BackgroundTaskTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/SessionReducerTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/SessionGateTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/SessionLineTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/SessionViewsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sessions/SessionTranslationTests.cpp
  LIBS CorvaneSessions)
if(TARGET corvane_translations)
  add_dependencies(SessionTests corvane_translations)
endif()
