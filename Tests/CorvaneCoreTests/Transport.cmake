# The socket wire and everything else of CorvaneWire (ICU-free): linking only CorvaneWire also
# proves that nothing on the hook tool's path needs ICU or {fmt}.
corvane_add_gtest(WireTests
  SOURCES
    Bridge1/Base64Tests.cpp
    Bridge1/HookDirectiveTests.cpp
    Bridge1/BridgeCodecTests.cpp
    Bridge1/ProcessSnapshotTests.cpp
    Bridge1/ClaudeCodeHooksTests.cpp
    Bridge1/HookBinaryStagerTests.cpp
  LIBS CorvaneWire)
