# The agent integrations, the hook decoder, the installers on real files (each test with its own
# temporary HOME) and the config file writer.
corvane_add_gtest(IntegrationsTests
  SOURCES
    Bridge1/ClaudeStyleHookDecoderTests.cpp
    Bridge1/AgentRegistryTests.cpp
    Bridge1/ConfigFileWriterTests.cpp
    Bridge1/ClaudeHookInstallerTests.cpp
    Bridge1/ClaudeStatusLineInstallerTests.cpp
    Bridge1/CodexHookInstallerTests.cpp
  LIBS CorvaneIntegrations)
if(TARGET corvane_translations)
  add_dependencies(IntegrationsTests corvane_translations)
endif()
