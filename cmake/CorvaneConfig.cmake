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

# Where the loadable modules go, below the build folder and below the install prefix alike: the
# program finds them from its own folder (bin/../lib/corvane/modules). One folder deeper than
# /usr/lib/corvane, since CPack gives a package with shared objects right under a folder of /usr/lib
# ldconfig calls in maintainer scripts, and a package with scripts is kept half-removed until purged.
set(CORVANE_MODULE_FOLDER lib/corvane/modules)

# corvane_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# The one library of the calling folder: a static library whose public dependencies are DEPS.
function(corvane_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CORVANE_INCLUDE_ROOTS})
  target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS} corvane_config)
  corvane_record_layer(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  corvane_defer_precompiled_headers(${name})
  corvane_use_unity_build(${name} ${L_SOURCES})
  cmake_path(IS_PREFIX CORVANE_TESTS_FOLDER ${CMAKE_CURRENT_SOURCE_DIR} in_tests)
  if(in_tests)
    corvane_optimize_as_test(${name})
  else()
    # Position-independent, so that a loadable module (DropWork/Module) can link them too.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()

# Puts each function and datum of a library in a section of its own, so that a program linked
# with --gc-sections (corvane-hook) takes only what it reaches of a library compiled as one unit.
function(corvane_split_sections name)
  target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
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

# corvane_add_gtest(<name> SOURCES ... LIBS ... [LABELS <one label>] [SERIAL])
# One test executable registered with CTest through gtest_discover_tests. SERIAL tests run while no
# other test runs: drags carried by xdotool across several X clients, and windows moved while the
# window manager still applies their last state, lose their place on a machine that the other
# tests keep busy.
function(corvane_add_gtest name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Tests)
  corvane_record_layer(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  corvane_defer_precompiled_headers(${name})
  corvane_use_unity_build(${name} ${T_SOURCES})
  corvane_optimize_as_test(${name})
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
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  # FIXTURES names the CTest fixtures (services started once for them) the tests need.
  set(fixtures "")
  if(T_FIXTURES)
    set(fixtures FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  corvane_test_timeout(${labels} timeout)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "CORVANE_BUILD_BIN=${CMAKE_BINARY_DIR}/bin" RUN_SERIAL ${serial}
      TIMEOUT ${timeout} ${fixtures})
endfunction()

# Each test's time limit, by its label, set here so that every runner (scripts/test, .ci/run, a
# developer's ctest) gives a test the same time: none passes --timeout. The limits are far above
# what a test takes on a busy two-core machine; they only end a test that hangs. The real call
# and the notes written by a real model wait on a language model on the processor, and the real
# agents start Node.js programs; the sanitizers make everything a few times slower.
function(corvane_test_timeout label out)
  if(label MATCHES "^(realcall|notesmodel)$")
    set(seconds 900)
  elseif(label STREQUAL "peers")
    set(seconds 600)
  else()
    set(seconds 300)
  endif()
  if(CORVANE_SANITIZE)
    math(EXPR seconds "${seconds} * 2")
  endif()
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# Test code is compiled without optimisation: it compiles a third faster than at -O2 (a quarter
# faster than at -O1), and the tests spend their time in the code under test and in waiting, not in
# their own code. _FORTIFY_SOURCE needs an optimising compile, so the tests go without it. The
# shared precompiled headers of the tests are made the same way, as GCC wants of a header it reuses.
set(CORVANE_TESTS_FOLDER ${PROJECT_SOURCE_DIR}/Tests)
function(corvane_optimize_as_test name)
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0> $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>)
endfunction()

# The sound processing code and its tests run over hours of samples: unoptimised and instrumented,
# they took two thirds of the sanitizer build's test time. At -O1, which keeps every check of both
# sanitizers (and is what AddressSanitizer's authors advise), they take a third of it.
function(corvane_optimize_under_sanitizers name)
  if(CORVANE_SANITIZE)
    target_compile_options(${name} PRIVATE -O1)
    set_target_properties(${name} PROPERTIES CORVANE_OPTIMIZED_UNDER_SANITIZERS TRUE)
  endif()
endfunction()

# --- Unity builds --------------------------------------------------------------------------------
# Most of a compile here is reading and instantiating the same headers (Qt, GoogleTest, the JSON
# library, our own), so each library and test program compiles its files a few at a time as one
# unit. A file that cannot share a unit with its neighbours (a helper of the same name in an
# anonymous namespace, X11 or GLib headers whose macros break Qt's) is listed in
# cmake/CompiledAlone.cmake and compiled on its own. A file whose header declares a Qt object
# includes its moc output at its end ("moc_Name.cpp"), so that the meta-object code compiles in
# the same unit, not in a unit of its own that reads all the target's headers once more.
option(CORVANE_UNITY_BUILD "Compile each target's files a few at a time as one unit" ON)
set(CORVANE_UNITY_BATCH_SIZE 0 CACHE STRING "How many files share one unit in a unity build (0: all of a target's)")
include(${CMAKE_CURRENT_LIST_DIR}/CompiledAlone.cmake)

function(corvane_use_unity_build name)
  if(NOT CORVANE_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CORVANE_UNITY_BATCH_SIZE})
  # In a unit the files are included, so GCC takes them for headers and warns about every test
  # fixture or member type from a file's anonymous namespace; each file alone is clean.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  foreach(source IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    if(path IN_LIST CORVANE_COMPILED_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# --- Precompiled headers -------------------------------------------------------------------------
# Qt's widget headers cost more to read than most of our files cost to compile, so every target
# that uses Qt Widgets reads them once, precompiled: libraries share one header, test programs
# another that adds GoogleTest. A header precompiled for one target is only valid in another when
# the flags and macros that the headers look at are the same, so a target whose dependencies add
# -pthread or _REENTRANT (pkg-config's glib, speech-dispatcher, libcanberra …) is left without it.
# The core's test programs share a third with GoogleTest and the JSON library, which cost a test
# file more than its own code, and the core's libraries a fourth with the JSON library alone
# (an eighth off their compile).
option(CORVANE_PRECOMPILED_HEADERS "Precompile the Qt, GoogleTest and JSON headers" ON)

set(CORVANE_PCH_STANDARD <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <filesystem>
  <functional> <map> <memory> <optional> <set> <string> <string_view> <utility> <variant> <vector>)
set(CORVANE_PCH_QT <QtCore/QCoreApplication> <QtCore/QEvent> <QtCore/QObject> <QtCore/QPointer>
  <QtCore/QRectF> <QtCore/QString> <QtCore/QTimer> <QtCore/QUrl> <QtCore/QMimeData> <QtGui/QColor>
  <QtGui/QFontMetricsF> <QtGui/QGuiApplication> <QtGui/QImage> <QtGui/QMouseEvent> <QtGui/QPainter>
  <QtGui/QPainterPath> <QtGui/QScreen> <QtGui/QWindow> <QtWidgets/QAbstractButton>
  <QtWidgets/QApplication> <QtWidgets/QBoxLayout> <QtWidgets/QGraphicsOpacityEffect>
  <QtWidgets/QLabel> <QtWidgets/QWidget>)

# The targets of `name`'s compile: what it links and, through their interfaces, what those link.
function(corvane_compile_closure name out)
  get_target_property(pending ${name} LINK_LIBRARIES)
  set(seen)
  while(pending)
    list(POP_FRONT pending item)
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
    if(more)
      list(APPEND pending ${more})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Whether `name` compiles with nothing that would make a shared header invalid: no dependency
# adds -pthread or _REENTRANT. Run at the end of the target's folder, where the pkg-config targets
# it links are visible.
function(corvane_pch_fits name out)
  corvane_compile_closure(${name} closure)
  set(fits TRUE)
  foreach(item IN LISTS closure)
    get_target_property(options ${item} INTERFACE_COMPILE_OPTIONS)
    get_target_property(definitions ${item} INTERFACE_COMPILE_DEFINITIONS)
    if("-pthread" IN_LIST options OR "_REENTRANT" IN_LIST definitions OR "-D_REENTRANT" IN_LIST options)
      set(fits FALSE)
    endif()
  endforeach()
  set(${out} ${fits} PARENT_SCOPE)
endfunction()

# Gives `name` the shared header that fits it, if one does: Qt Widgets targets the Qt one (test
# programs and test libraries, which link GoogleTest, the one that adds it), the core's test
# programs the one with GoogleTest and the JSON library, the core's libraries the one with the JSON
# library alone.
function(corvane_use_precompiled_headers name)
  corvane_pch_fits(${name} fits)
  get_target_property(optimized ${name} CORVANE_OPTIMIZED_UNDER_SANITIZERS)
  # A shared header is only valid at the optimisation it was made with.
  if(NOT fits OR optimized)
    return()
  endif()
  corvane_compile_closure(${name} closure)
  if(Qt6::Widgets IN_LIST closure AND TARGET corvane_pch_qt)
    if(GTest::gtest IN_LIST closure)
      target_precompile_headers(${name} REUSE_FROM corvane_pch_qt_test)
    else()
      target_precompile_headers(${name} REUSE_FROM corvane_pch_qt)
    endif()
  elseif(NOT GTest::gtest IN_LIST closure AND NOT Qt6::Core IN_LIST closure AND TARGET corvane_pch_core)
    get_target_property(type ${name} TYPE)
    get_target_property(pic ${name} POSITION_INDEPENDENT_CODE)
    if(type STREQUAL "STATIC_LIBRARY" AND pic)
      target_precompile_headers(${name} REUSE_FROM corvane_pch_core)
      # The same false reports of GCC 12 through the header as in the core's test programs below.
      target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)
    endif()
  elseif(GTest::gtest IN_LIST closure AND NOT Qt6::Core IN_LIST closure AND TARGET corvane_pch_core_test)
    target_precompile_headers(${name} REUSE_FROM corvane_pch_core_test)
    # GCC 12 reports out-of-bounds copies in std::string's operator+ when it inlines it through
    # the precompiled header (sound code, clean without the header); the tests build with -Werror.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)
  endif()
endfunction()

# Decides on the precompiled header once the calling folder is read, when the target's links are known.
macro(corvane_defer_precompiled_headers name)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL corvane_use_precompiled_headers [[${name}]])")
endmacro()

# The two targets that hold the shared headers. Call once from the top level, after Qt and
# GoogleTest (when the tests are built) are found.
function(corvane_add_precompiled_headers)
  if(NOT CORVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(stub ${PROJECT_BINARY_DIR}/generated/corvane_pch_stub.cpp)
  file(WRITE ${stub} "// The one source of the targets that hold the shared precompiled headers.\n")
  # The core's libraries: optimised and position-independent as they are, without Qt or GoogleTest.
  add_library(corvane_pch_core OBJECT ${stub})
  set_target_properties(corvane_pch_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(corvane_pch_core PRIVATE nlohmann_json::nlohmann_json corvane_config)
  target_precompile_headers(corvane_pch_core PRIVATE ${CORVANE_PCH_STANDARD} <nlohmann/json.hpp>)
  if(TARGET GTest::gtest)
    add_library(corvane_pch_core_test OBJECT ${stub})
    corvane_optimize_as_test(corvane_pch_core_test)
    target_link_libraries(corvane_pch_core_test PRIVATE GTest::gtest nlohmann_json::nlohmann_json corvane_config)
    target_precompile_headers(corvane_pch_core_test PRIVATE ${CORVANE_PCH_STANDARD} <nlohmann/json.hpp> <gtest/gtest.h>)
  endif()
  if(NOT CORVANE_BUILD_APP)
    return()
  endif()
  add_library(corvane_pch_qt OBJECT ${stub})
  target_link_libraries(corvane_pch_qt PRIVATE Qt6::Widgets corvane_config)
  target_precompile_headers(corvane_pch_qt PRIVATE ${CORVANE_PCH_STANDARD} ${CORVANE_PCH_QT})
  if(NOT TARGET GTest::gtest)
    return()
  endif()
  add_library(corvane_pch_qt_test OBJECT ${stub})
  corvane_optimize_as_test(corvane_pch_qt_test)
  target_link_libraries(corvane_pch_qt_test PRIVATE Qt6::Widgets GTest::gtest corvane_config)
  target_precompile_headers(corvane_pch_qt_test PRIVATE ${CORVANE_PCH_STANDARD} ${CORVANE_PCH_QT} <gtest/gtest.h>)
endfunction()
