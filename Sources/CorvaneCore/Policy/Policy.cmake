# Approval policy and gate log: rules, the policy files with their parser, store and text-preserving
# edits, the engine with its risk floor, the gate log, rule suggestions and rule provenance.
add_library(CorvanePolicy STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PolicyText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolicyRule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Policy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolicyParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolicyDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolicyScope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolicyStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RiskAssessor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolicyEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GateLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GateLogStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RuleGeneralizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RuleProvenance.cpp
)
target_link_libraries(CorvanePolicy PUBLIC CorvaneCoreBase CorvaneSessions CorvaneToolPhrase PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvanePolicy)
