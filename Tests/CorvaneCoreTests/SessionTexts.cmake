# Texts that need no session record: tool phrases, submitted prompts, ages.
corvane_add_gtest(ToolPhraseTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/ToolPhraseTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/SubmittedPromptTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/AgoPhraseTests.cpp
  LIBS CorvaneToolPhrase)
add_dependencies(ToolPhraseTests corvane_translations)

# Session names and transcript titles (the ICU-free library the hook tool links).
corvane_add_gtest(SessionNamesTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/SessionNameCacheTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/SessionTitlesTests.cpp
  LIBS CorvaneSessionNames)

# Texts and upkeep on session records.
corvane_add_gtest(SessionTextsTests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/SessionCardTextTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/GateAnnouncementTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/SessionRegistryTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/SessionUpkeepTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/AgentsConnectionTests.cpp
  LIBS CorvaneSessionTexts)
add_dependencies(SessionTextsTests corvane_translations)

# Spanish texts in a program of their own (the tool verbs are looked up once per process).
corvane_add_gtest(SessionTextsSpanishTests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionTexts/SessionTextsSpanishTests.cpp
  LIBS CorvaneSessionTexts)
add_dependencies(SessionTextsSpanishTests corvane_translations)
