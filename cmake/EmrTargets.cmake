# Helpers shared by every folder: one static library per folder, tests on GoogleTest.

set(EMR_PCH_HEADER ${CMAKE_SOURCE_DIR}/cmake/pch.h)
set(EMR_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# A test fixture in a file's anonymous namespace is sound, but in a batch it no longer sits in
# the main file and GCC warns about every test derived from it.
if(EMR_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND EMR_WARNINGS -Wno-subobject-linkage)
endif()

function(emr_common_flags target)
  target_compile_options(${target} PRIVATE ${EMR_WARNINGS} -Winvalid-pch)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    EMR_VERSION_TEXT="${PROJECT_VERSION}")
endfunction()

# One precompiled header for all targets: a copy per target cost 140 MB and a compile each.
add_library(emr_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
emr_common_flags(emr_pch)
target_link_libraries(emr_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_precompile_headers(emr_pch PRIVATE ${EMR_PCH_HEADER})

function(emr_apply_common target)
  emr_common_flags(${target})
  target_precompile_headers(${target} REUSE_FROM emr_pch)
endfunction()

# emr_unity_skip(<sources>): compiled alone, outside the batches of a unity build, as their
# file-local names clash with those of another source of the same target.
function(emr_unity_skip)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# emr_library(<name> SOURCES ... [DEPENDS ...])
function(emr_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  emr_apply_common(${name})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_DEPENDS})
endfunction()

# The version mark of a workstation program is the version its login publishes in table
# ver: the build version for emr, the fixed versions of the other three with a fourth part.
set(EMR_VERSION_MARK_caredesk 5.9.3.0)
set(EMR_VERSION_MARK_admindesk 5.9.0.0)
set(EMR_VERSION_MARK_archivedesk 5.0.0.0)

# emr_version_mark(<target> <a.b.c.d>): writes the version mark into the program file.
function(emr_version_mark target version)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_mark.cpp)
  file(CONFIGURE OUTPUT ${source}
       CONTENT "#include \"platform/os/VersionMark.h\"\nEMR_VERSION_MARK(\"${version}\");\n" @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()

# emr_program(<name> SOURCES ... [DEPENDS ...]): a program placed in the shared program folder.
function(emr_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  emr_apply_common(${name})
  if(DEFINED EMR_VERSION_MARK_${name})
    emr_version_mark(${name} ${EMR_VERSION_MARK_${name}})
  else()
    emr_version_mark(${name} ${PROJECT_VERSION})
  endif()
  target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_DEPENDS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# emr_test(<name> SOURCES ... [DEPENDS ...]): one GoogleTest program under the offscreen
# platform, so forms can be created without a display. ctest runs each test suite of it as
# one test (cmake/EmrTestGroups.cmake lists them when the program is newer than the list).
function(emr_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  emr_apply_common(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} emr_fixtures GTest::gtest Qt6::Test)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(program "$<TARGET_FILE:${name}>")
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  file(GENERATE OUTPUT ${include} CONTENT
"if(EXISTS [==[${program}]==])
  if(NOT EXISTS [==[${list}]==] OR [==[${program}]==] IS_NEWER_THAN [==[${list}]==])
    set(EMR_TEST_PROGRAM [==[${program}]==])
    set(EMR_TEST_NAME [==[${name}]==])
    set(EMR_TEST_LIST [==[${list}]==])
    set(EMR_TEST_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(EMR_TEST_ENV [==[QT_QPA_PLATFORM=offscreen;EMR_SOURCE_DIR=${CMAKE_SOURCE_DIR};EMR_BIN_DIR=${CMAKE_BINARY_DIR}/bin]==])
    include([==[${CMAKE_SOURCE_DIR}/cmake/EmrTestGroups.cmake]==])
  endif()
  include([==[${list}]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# emr_benchmark(<name> SOURCES ... [DEPENDS ...]): built by the test command, run by hand.
function(emr_benchmark name)
  if(NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  emr_apply_common(${name})
  target_link_libraries(${name} PRIVATE emr_bench_main ${ARG_DEPENDS} emr_fixtures benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()


# Adds every subfolder of the current folder that has a CMakeLists.txt, so a new folder
# needs no edit of its parent.
function(emr_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
