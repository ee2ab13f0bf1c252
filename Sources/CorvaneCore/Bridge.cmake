# CorvaneSocket: both ends of the hook socket. corvane-hook links the client statically, so this
# library stays free of ICU and {fmt}: it links only the wire and the hook core.
add_library(CorvaneSocket STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Transport/SocketError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Transport/SocketPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Transport/OpenFileLimit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Transport/ClientConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Transport/UnixSocketServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Transport/UnixSocketClient.cpp
)
target_link_libraries(CorvaneSocket PUBLIC CorvaneWire CorvaneHookCore PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvaneSocket)

# CorvaneBridge: the bridge server that turns hook calls into agent events and holds permission
# gates; the application links it.
add_library(CorvaneBridge STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BridgeServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BridgeServerGates.cpp
)
target_link_libraries(CorvaneBridge PUBLIC CorvaneSocket CorvaneIntegrations CorvanePolicy CorvaneSessions CorvaneCoreBase
  PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvaneBridge)
