# CorvaneIntegrations: the agent integrations behind one seam (registry, the Claude-style hook
# decoder, Claude Code and Codex), the installers of managed hooks and of the status-line bridge,
# and the config file writer they all write through. What corvane-hook needs of an integration on
# every call (blocking rules, replies, process match) is in CorvaneWire, without ICU.
add_library(CorvaneIntegrations STATIC
  ${CMAKE_CURRENT_LIST_DIR}/RandomIdentifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HookInstaller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClaudeStyleHookDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClaudeCodeIntegration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodexIntegration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AgentRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigFileWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClaudeSettingsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClaudeHookInstaller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClaudeStatusLineInstaller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodexHookInstaller.cpp
)
target_link_libraries(CorvaneIntegrations PUBLIC CorvaneWire CorvaneSessions CorvaneToolPhrase CorvaneCoreBase
  PRIVATE corvane_config)
target_link_libraries(CorvaneCore INTERFACE CorvaneIntegrations)
