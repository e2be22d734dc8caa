# One place for warnings, defines, precompiled headers and include roots, so
# every library, executable and test is built the same way.
option(ORV_WERROR "Treat warnings as errors" OFF)
# The ci and sanitize presets compile libraries and test groups in batches of
# sources: a cold build parses the toolkit's headers, and emits the inline code
# of the headers under test, once per batch instead of once per file. Off in
# local builds, where a change recompiles one file, not a batch.
option(ORV_UNITY_BUILD "Compile library and test sources in batches (unity build)" OFF)
set(ORV_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a library's unity build")
# Smaller: a test source takes about 1 GB to compile at -O0.
set(ORV_TEST_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a test group's unity build")
# Optimisation of the test groups' own sources (e.g. -O0), after the build
# type's: the libraries under test keep the build type's. Tests never ship, and
# at -O2 they were most of a cold CI build.
set(ORV_TEST_OPTIMIZATION "" CACHE STRING "Optimisation flag of test sources; empty: the build type's")

set(ORV_PCH_HEADERS
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList>
    <QtCore/QHash> <QtCore/QDateTime> <QtCore/QPointer> <QtCore/QTimer>
    <memory> <optional> <functional> <vector> <string> <expected> <variant>
    <nlohmann/json.hpp>)
set(ORV_WIDGET_PCH_HEADERS <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QBoxLayout>)

function(orv_apply_defaults target)
  target_compile_definitions(${target} PRIVATE
      QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER
      QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
      QT_NO_KEYWORDS)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8)
    if(ORV_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
        -Wno-missing-field-initializers)
    if(ORV_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

# Three shared precompiled headers: libraries, widget libraries, tests. A PCH
# of its own per target cost ~190 MB of disk and a header compile each, which
# filled the CI disk; every consumer is built with the same flags, so it can
# take the carrier's PCH as it is.
function(orv_pch_carriers)
  set(src ${CMAKE_BINARY_DIR}/orv_pch_carrier.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// carries the shared precompiled header\n")
  endif()
  foreach(carrier orv_pch orv_widgets_pch orv_test_pch)
    add_library(${carrier} STATIC ${src})
    set_target_properties(${carrier} PROPERTIES AUTOMOC OFF)
    orv_apply_defaults(${carrier})
    target_link_libraries(${carrier} PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
  endforeach()
  target_precompile_headers(orv_pch PRIVATE ${ORV_PCH_HEADERS})
  target_link_libraries(orv_widgets_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(orv_widgets_pch PRIVATE ${ORV_PCH_HEADERS} ${ORV_WIDGET_PCH_HEADERS})
  # Every test links the widgets: half of the test sources use them.
  target_link_libraries(orv_test_pch PRIVATE GTest::gtest Qt6::Widgets)
  # A PCH is only valid for the optimisation level it was built with.
  target_compile_options(orv_test_pch PRIVATE ${ORV_TEST_OPTIMIZATION})
  target_precompile_headers(orv_test_pch PRIVATE ${ORV_PCH_HEADERS} ${ORV_WIDGET_PCH_HEADERS} <gtest/gtest.h>)
endfunction()

# With ORV_UNITY_BUILD, compiles the target's sources in batches of `size`.
function(orv_unity_batches target size)
  if(ORV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    # In a batch only the first source is the main file, so GCC takes a
    # source's own anonymous-namespace helpers for a header's.
    if(NOT MSVC)
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# orv_library(<name> SOURCES ... [DEPS ...] [WIDGETS])
# Sources of headers alone make an interface library (a layer of
# declarations, such as a domain of interfaces and records).
function(orv_library name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;DEPS" ${ARGN})
  list(FILTER ARG_SOURCES EXCLUDE REGEX "^$")
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  orv_apply_defaults(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # The developer gallery links every library, so views of any area can join it.
  set_property(GLOBAL APPEND PROPERTY ORV_LIBRARIES ${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  orv_unity_batches(${name} ${ORV_UNITY_BATCH_SIZE})
  if(ARG_WIDGETS)
    target_precompile_headers(${name} REUSE_FROM orv_widgets_pch)
  else()
    target_precompile_headers(${name} REUSE_FROM orv_pch)
  endif()
endfunction()

# orv_test(<name> SOURCES ... [DEPS ...] [TIMEOUT <s>])
# A test group. Its sources join the one test executable of its area (the
# first folder under tests/, e.g. core_tests), so the tree is linked once per
# area rather than once per group; CTest still runs each group on its own,
# under its name, as "<area>_tests --orv_group=<name>".
function(orv_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "^tests/([^/]+).*" "\\1" area "${dir}")
  set(exe ${area}_tests)
  add_library(${name} OBJECT ${ARG_SOURCES})
  orv_apply_defaults(${name})
  target_compile_options(${name} PRIVATE ${ORV_TEST_OPTIMIZATION})
  orv_unity_batches(${name} ${ORV_TEST_UNITY_BATCH_SIZE})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} GTest::gtest GTest::gmock Qt6::Test Qt6::Widgets)
  target_precompile_headers(${name} REUSE_FROM orv_test_pch)
  if(NOT TARGET ${exe})
    add_executable(${exe})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/${area})
    target_link_libraries(${exe} PRIVATE orv_test_main)
    # A deferred call reads its arguments when it runs: pass the name as text.
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL orv_write_test_groups [[${exe}]])")
  endif()
  target_link_libraries(${exe} PRIVATE ${name})
  foreach(src IN LISTS ARG_SOURCES)
    if(src MATCHES "\\.cpp$")
      set_property(TARGET ${exe} APPEND PROPERTY ORV_TEST_GROUP_FILES "${name}=${dir}/${src}")
    endif()
  endforeach()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${exe} --orv_group=${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Writes the table of which source file belongs to which group, once every
# group of the executable is known; the test main runs a group's cases from it.
function(orv_write_test_groups exe)
  get_target_property(entries ${exe} ORV_TEST_GROUP_FILES)
  set(rows "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "=.*" "" group "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" file "${entry}")
    string(APPEND rows "    {\"${group}\", \"${file}\"},\n")
  endforeach()
  set(out ${PROJECT_BINARY_DIR}/tests/${exe}_groups.cpp)
  file(CONFIGURE OUTPUT ${out} @ONLY CONTENT
"// Generated by orv_test: the source files of each test group.
#include \"support/test_groups.h\"

namespace orv::test {
const std::vector<GroupFile>& groupFiles()
{
    static const std::vector<GroupFile> files{
${rows}    };
    return files;
}
} // namespace orv::test
")
  target_sources(${exe} PRIVATE ${out})
  orv_apply_defaults(${exe})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${exe} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
endfunction()

# Turns AUTOMOC off on every target none of whose sources declares a
# meta-object: the tests have none, and each such target still cost a moc run
# and a compiled unit of its own. Reads what AUTOMOC reads (the sources and the
# header next to each). A generated source that moc may read keeps it on.
# orv_moc_check reads those files again at build time: a meta-object added
# later fails that build with its name and has CMake configure again, so the
# next build has moc on; a link with a missing moc never happens.
function(orv_automoc_where_needed)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(dir_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${subdirs})
    list(APPEND targets ${dir_targets})
  endwhile()
  set(read "")
  set(without "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(automoc ${target} AUTOMOC)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY" OR NOT automoc)
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(needed FALSE)
    set(files "")
    foreach(src IN LISTS sources)
      if(src MATCHES "\\$<")
        set(needed TRUE)
        break()
      endif()
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
      get_property(skip SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY SKIP_AUTOMOC)
      get_property(skip_gen SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY SKIP_AUTOGEN)
      if(skip OR skip_gen)
        continue()
      endif()
      if(NOT EXISTS ${path})
        set(needed TRUE)
        break()
      endif()
      list(APPEND files ${path})
      get_filename_component(stem ${path} NAME_WLE)
      get_filename_component(folder ${path} DIRECTORY)
      foreach(header ${stem}.h ${stem}.hpp ${stem}_p.h)
        if(EXISTS ${folder}/${header})
          list(APPEND files ${folder}/${header})
        endif()
      endforeach()
    endforeach()
    if(NOT needed)
      list(REMOVE_DUPLICATES files)
      foreach(file IN LISTS files)
        file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA" LIMIT_COUNT 1)
        if(hits)
          set(needed TRUE)
          break()
        endif()
      endforeach()
    endif()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      list(APPEND read ${files})
      list(APPEND without ${target})
    endif()
  endforeach()
  if(NOT without)
    return()
  endif()
  set(again ${PROJECT_BINARY_DIR}/orv_moc_configure_again)
  if(NOT EXISTS ${again})
    file(TOUCH ${again})
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${again})
  list(JOIN read "\n" listed)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/orv_moc_off_files.txt CONTENT "${listed}\n")
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/orv_moc_check.stamp
      COMMAND ${CMAKE_COMMAND} -DFILES=${PROJECT_BINARY_DIR}/orv_moc_off_files.txt -DAGAIN=${again}
              -DSTAMP=${PROJECT_BINARY_DIR}/orv_moc_check.stamp -P ${PROJECT_SOURCE_DIR}/cmake/OrvMocCheck.cmake
      DEPENDS ${read} ${PROJECT_BINARY_DIR}/orv_moc_off_files.txt ${PROJECT_SOURCE_DIR}/cmake/OrvMocCheck.cmake
      COMMENT "Checking that the targets without moc still declare no meta-object"
      VERBATIM)
  add_custom_target(orv_moc_check DEPENDS ${PROJECT_BINARY_DIR}/orv_moc_check.stamp)
  foreach(target IN LISTS without)
    add_dependencies(${target} orv_moc_check)
  endforeach()
endfunction()

# Adds each listed subdirectory that exists yet, in the order given, so the
# dependency order of areas is written down once even before an area lands.
function(orv_add_areas)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# A benchmark's target: an executable, or with ORV_BENCH_COMPILE_ONLY (the ci
# preset, which runs no benchmark) only its compiled sources, so CI notices a
# bench that stops compiling without linking or running one.
function(orv_bench_target name)
  if(ORV_BENCH_COMPILE_ONLY)
    add_library(${name} OBJECT ${ARGN})
    # Built like a test source: quick to compile, never run.
    target_compile_options(${name} PRIVATE ${ORV_TEST_OPTIMIZATION})
  else()
    add_executable(${name} ${ARGN})
  endif()
endfunction()

# orv_bench(<name> SOURCES ... [DEPS ...])
# A benchmark is a plain executable that prints its figures; scripts/bench
# builds and runs them.
function(orv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  orv_bench_target(${name} ${ARG_SOURCES})
  orv_apply_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
      ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Widgets)
  if(ORV_BENCH_COMPILE_ONLY)
    target_link_libraries(${name} PRIVATE GTest::gtest)
    target_precompile_headers(${name} REUSE_FROM orv_test_pch)
  else()
    target_precompile_headers(${name} REUSE_FROM orv_widgets_pch)
  endif()
endfunction()
