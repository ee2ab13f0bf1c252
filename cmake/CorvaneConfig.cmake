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

# Includes are written from one root and name the folder: "Sessions/SessionState.hpp" for the core,
# "CorvaneApp/Agents/AppModel.hpp", "Platform/Defaults/DefaultsStore.hpp", "IslandKit/Theme/Theme.hpp"
# for the rest, "Support/TestEnvironment.hpp" in tests. Which library may include which header is
# checked by scripts/check-layers against the links recorded below.
set(CORVANE_INCLUDE_ROOTS
  ${PROJECT_SOURCE_DIR}/Sources/CorvaneCore
  ${PROJECT_SOURCE_DIR}/Sources
  ${PROJECT_BINARY_DIR}/generated)

# Records a target's folder and the libraries it links for the layering check.
function(corvane_record_layer name folder)
  set_property(GLOBAL APPEND PROPERTY CORVANE_LAYER_TARGETS ${name})
  set_property(GLOBAL PROPERTY CORVANE_LAYER_FOLDER_${name} ${folder})
endfunction()

# corvane_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# The one library of the calling folder: a static library whose public dependencies are DEPS.
function(corvane_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CORVANE_INCLUDE_ROOTS})
  target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS} corvane_config)
  corvane_record_layer(${name} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Writes every recorded target with its folder and the targets it links, directly or not, to
# <build>/corvane-layers.json for scripts/check-layers. Call once, at the end of the top level.
function(corvane_write_layers)
  get_property(targets GLOBAL PROPERTY CORVANE_LAYER_TARGETS)
  set(json "{}")
  foreach(t IN LISTS targets)
    get_property(folder GLOBAL PROPERTY CORVANE_LAYER_FOLDER_${t})
    get_target_property(links ${t} LINK_LIBRARIES)
    get_target_property(ilinks ${t} INTERFACE_LINK_LIBRARIES)
    set(deps "[]")
    foreach(l IN LISTS links ilinks)
      if(TARGET "${l}" AND NOT l MATCHES "::")
        string(JSON n LENGTH "${deps}")
        string(JSON deps SET "${deps}" ${n} "\"${l}\"")
      endif()
    endforeach()
    string(JSON json SET "${json}" "${t}" "{\"folder\": \"${folder}\", \"links\": ${deps}}")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/corvane-layers.json "${json}\n")
endfunction()

# corvane_add_gtest(<name> SOURCES ... LIBS ... [LABELS <one label>])
# One test executable registered with CTest through gtest_discover_tests.
function(corvane_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Tests)
  corvane_record_layer(${name} ${CMAKE_CURRENT_SOURCE_DIR})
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
