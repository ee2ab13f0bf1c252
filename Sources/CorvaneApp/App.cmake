# The running application: process entry pieces, the single-instance lock, quit signals, the
# identity move, and the agent model with its usage alerts.
target_sources(CorvaneAppLib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OwnerLogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BrokenPipeGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LaunchOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstanceLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuitSignals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdentityMigration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsageAlertModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppModelLiveness.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppModelAnswers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppModelTerminals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppRuntime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessEntry.cpp
)
