corvane_add_gtest(StatusLineTests
  SOURCES
    Usage/UsageSnapshotTests.cpp
    Usage/StatusLineBridgeTests.cpp
  LIBS CorvaneStatusLine)

corvane_add_gtest(UsageTests
  SOURCES
    Usage/UsageAlertTests.cpp
    Usage/UsageConnectionTests.cpp
    Usage/UsageReadoutTests.cpp
  LIBS CorvaneUsage)
add_dependencies(UsageTests corvane_translations)
