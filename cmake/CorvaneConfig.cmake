# One interface target that carries the language level, warnings and hardening for every target of ours.
add_library(corvane_config INTERFACE)
target_compile_features(corvane_config INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(corvane_config INTERFACE -Wall -Wextra)
if(CORVANE_WERROR)
  target_compile_options(corvane_config INTERFACE -Werror)
endif()
target_compile_definitions(corvane_config INTERFACE
  _GLIBCXX_ASSERTIONS
  $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>
  QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(CORVANE_SANITIZE)
  target_compile_options(corvane_config INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(corvane_config INTERFACE -fsanitize=address,undefined)
endif()

# corvane_add_gtest(<name> SOURCES ... LIBS ... [LABELS <one label>])
# One test executable registered with CTest through gtest_discover_tests.
function(corvane_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} CorvaneTestSupport GTest::gtest GTest::gtest_main GTest::gmock corvane_config)
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  # gtest_discover_tests passes the properties through unquoted, so a test carries one label.
  list(LENGTH labels count)
  if(count GREATER 1)
    message(FATAL_ERROR "corvane_add_gtest(${name}): give one label (nosan, x11, tools, …), not ${labels}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "CORVANE_BUILD_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()
