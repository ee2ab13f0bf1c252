# The running application: process entry pieces, identity move, agent model.
corvane_add_gtest(AppEntryTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AppModel/LaunchOptionsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppModel/InstanceLockTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppModel/QuitSignalsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppModel/BrokenPipeGuardTests.cpp
  LIBS CorvaneAppLib LABELS app)
corvane_add_gtest(IdentityMigrationTests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppModel/IdentityMigrationTests.cpp
  LIBS CorvaneAppLib LABELS app)
corvane_add_gtest(AppModelTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AppModel/AppModelEventLoopTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppModel/AppModelLivenessTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppModel/AppModelAnswersTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppModel/AppModelTerminalTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppModel/UsageAlertModelTests.cpp
  LIBS CorvaneAppLib LABELS app)
# The answers run the real hook tool against the model's socket.
add_dependencies(AppModelTests corvane-hook)
# The real application and the real hook tool, end to end.
corvane_add_gtest(AppEndToEndTests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppModel/AppEndToEndTests.cpp
  LIBS CorvaneHookCore LABELS app)
add_dependencies(AppEndToEndTests Corvane corvane-hook)
