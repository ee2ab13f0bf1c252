# Approval policy and gate log.
corvane_add_gtest(PolicyTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Policy/PolicyRuleTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Policy/PolicyParserTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Policy/PolicyDocumentTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Policy/PolicyStoreTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Policy/RiskAssessorTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Policy/PolicyEngineTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Policy/GateLogTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Policy/RuleGeneralizerTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Policy/RuleProvenanceTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Policy/PolicyTranslationTests.cpp
  LIBS CorvanePolicy)
target_include_directories(PolicyTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
if(TARGET corvane_translations)
  add_dependencies(PolicyTests corvane_translations)
endif()

# Measures wall-clock time, which the sanitizers distort.
corvane_add_gtest(PolicyTimingTests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/Policy/PolicyTimingTests.cpp
  LIBS CorvanePolicy
  LABELS nosan)
target_include_directories(PolicyTimingTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
