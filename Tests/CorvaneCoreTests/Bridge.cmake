# The hook socket: path, errors, server and client (library CorvaneSocket).
corvane_add_gtest(SocketTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/SocketTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/SocketPathTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/UnixSocketServerTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/UnixSocketClientTests.cpp
  LIBS CorvaneSocket)

# The bridge server end to end over a real socket in a temporary folder (library CorvaneBridge).
corvane_add_gtest(BridgeServerTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/SocketTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/BridgeTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/BridgeServerIngestTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/BridgeServerGateTests.cpp
  LIBS CorvaneBridge)

# A thousand held gates and two hundred hooks at once, bounded in time: the sanitizers' cost per
# thread distorts that, so they run in the plain build only.
corvane_add_gtest(BridgeLoadTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/SocketTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/BridgeTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Bridge2/BridgeServerLoadTests.cpp
  LIBS CorvaneBridge
  LABELS nosan)
add_dependencies(BridgeServerTests corvane_translations)
