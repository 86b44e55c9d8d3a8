# Shared build settings and the one-line library and test helpers that record the layering.

# Results in single and double precision are part of the contract: no contraction
# into fused multiply-adds, never fast-math.
set(RYX_COMMON_OPTIONS -ffp-contract=off -fno-fast-math)
set(RYX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# g++ 12, once it inlines std::string's operator+ (-O2 and above), warns -Wrestrict of an overlapping
# copy inside the standard library for a "text" + std::string(...): the compiler's own known false
# positive, at well over a hundred such concatenations. Real overlaps are caught at run time by the
# sanitized tests.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND RYX_WARNINGS -Wno-restrict)
endif()
if(RYX_WERROR)
  list(APPEND RYX_WARNINGS -Werror)
endif()

# The sanitized build is there to check, not to be fast: -Og and line tables (enough for the
# sanitizers' stack traces) compile in under half the time of -O2 -g, and the tests run as fast.
set(RYX_SANITIZE_FLAGS "-Og -g1" CACHE STRING
  "Optimisation and debug flags of the sanitized build; they follow, so override, the build type's")
# The test programs' own code is compiled without optimisation in the sanitized build: the
# sanitizers check it as fully, and it compiles in two thirds of the time that -Og takes (the code
# under test, in the libraries, keeps RYX_SANITIZE_FLAGS).
set(RYX_SANITIZE_TEST_FLAGS "-O0 -g1" CACHE STRING
  "Optimisation and debug flags of the test programs' own sources in the sanitized build")
# The standard headers that most sources include, precompiled once per target. Only the test
# script's sanitized build turns it on: the other builds compile every source as it stands, so a
# source that leaves out an include it needs still fails there. (An optimised build cannot use it:
# g++ 12 then takes the standard headers' code for the program's own and warns inside it.)
option(RYX_PCH "Precompile the common standard headers (and GoogleTest's) in each target" OFF)
set(RYX_PCH_HEADERS <algorithm> <cerrno> <charconv> <climits> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <functional> <limits> <map> <memory> <new> <string> <string_view>
  <unordered_map> <unordered_set> <utility> <vector>)
function(ryx_precompile NAME)
  if(RYX_PCH)
    target_precompile_headers(${NAME} PRIVATE ${RYX_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# Library sources can be compiled as one unit per library too (the test script's sanitized build:
# about a quarter less CPU than one by one). Names at file scope must then differ between the
# sources of a library; the other builds compile each source alone, so a missing include still fails.
set(RYX_LIB_UNITY_BATCH 0 CACHE STRING "Library sources compiled together as one unit (0: one by one; all: the library's)")
function(ryx_unity_library NAME)
  if(RYX_LIB_UNITY_BATCH STREQUAL "all" OR RYX_LIB_UNITY_BATCH GREATER 0)
    set(batch ${RYX_LIB_UNITY_BATCH})
    if(batch STREQUAL "all")
      set(batch 0)
    endif()
    set_target_properties(${NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # As for the tests: inside a unity source each file counts as an included one.
    target_compile_options(${NAME} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
# Test sources are compiled this many to a unit: GoogleTest's headers and templates are then
# compiled once per batch instead of once per file. "all" compiles each folder's tests as one unit
# (the test script's sanitized build: the cheapest, and it is the names check itself).
set(RYX_TEST_UNITY_BATCH 8 CACHE STRING "Test sources compiled together as one unit (0: one by one; all: the folder's)")

if(RYX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  separate_arguments(ryx_sanitize_flags UNIX_COMMAND "${RYX_SANITIZE_FLAGS}")
  add_compile_options(${ryx_sanitize_flags})
endif()
# ThreadSanitizer cannot share a process with AddressSanitizer: a build of its own (scripts/tsan.sh),
# with the same optimisation and debug flags as the sanitized build.
if(RYX_TSAN)
  if(RYX_SANITIZE)
    message(FATAL_ERROR "RYX_TSAN and RYX_SANITIZE cannot be combined: configure a build of each")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  separate_arguments(ryx_sanitize_flags UNIX_COMMAND "${RYX_SANITIZE_FLAGS}")
  add_compile_options(${ryx_sanitize_flags})
endif()
add_compile_options(${RYX_COMMON_OPTIONS})

# ryx_add_library(NAME [SHARED] SOURCES ... DEPENDS ...)
# Builds library NAME with alias ryx::NAME, the repository root as include root and
# the project's warnings. DEPENDS names only lower layers (without the ryx:: prefix).
function(ryx_add_library NAME)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${NAME} SHARED ${ARG_SOURCES})
  else()
    add_library(${NAME} STATIC ${ARG_SOURCES})
  endif()
  add_library(ryx::${NAME} ALIAS ${NAME})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${NAME} PRIVATE ${RYX_WARNINGS})
  ryx_precompile(${NAME})
  ryx_unity_library(${NAME})
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${NAME} PUBLIC ryx::${dep})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(${NAME} PUBLIC ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY RYX_ALL_LIBRARIES ryx::${NAME})
endfunction()

set(RYX_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/RyxTestSuites.cmake)

# ryx_add_tests(NAME SOURCES ... DEPENDS ...)
# One GoogleTest program per subsystem. CTest runs it once per test suite (tests NAME.Suite,
# labelled with the folder's name: ctest -L fcurve), not once per test: a sanitized process costs
# a quarter of a CPU second to start and end, far more than most tests. Its sources are compiled in
# batches of RYX_TEST_UNITY_BATCH, so names at file scope (anonymous namespaces, static functions,
# type aliases) must differ between the test files of a folder; helpers several files need belong
# in a shared test header.
function(ryx_add_tests NAME)
  if(NOT RYX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_compile_options(${NAME} PRIVATE ${RYX_WARNINGS})
  if(RYX_SANITIZE OR RYX_TSAN)
    separate_arguments(ryx_test_flags UNIX_COMMAND "${RYX_SANITIZE_TEST_FLAGS}")
    target_compile_options(${NAME} PRIVATE ${ryx_test_flags})
  endif()
  ryx_precompile(${NAME} <gtest/gtest.h>)
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${NAME} PRIVATE ryx::${dep})
  endforeach()
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  # The sweeps' verdict (io/tests/yryxoutcome.h) reads the README's list of what the project does not do.
  target_compile_definitions(${NAME} PRIVATE RYX_README="${PROJECT_SOURCE_DIR}/README.md")
  if(RYX_TEST_UNITY_BATCH STREQUAL "all" OR RYX_TEST_UNITY_BATCH GREATER 0)
    set(batch ${RYX_TEST_UNITY_BATCH})
    if(batch STREQUAL "all")
      set(batch 0) # CMake's batch size 0: every source of the target in one unit
    endif()
    set_target_properties(${NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # Inside a unity source every test file counts as an included one, and GCC would then warn
    # about each fixture that derives from a type of an anonymous namespace.
    target_compile_options(${NAME} PRIVATE -Wno-subobject-linkage)
  endif()
  # ryx_test_names: the folder's test sources checked as one unit (syntax only, no code), so that a
  # name repeated at file scope fails where it is added, not later when the batches shift. It
  # writes no object, so it runs again at every build that asks for it (about a minute of CPU).
  add_library(${NAME}_names OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCES})
  set_target_properties(${NAME}_names PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  target_compile_options(${NAME}_names PRIVATE ${RYX_WARNINGS} -Wno-subobject-linkage -fsyntax-only)
  target_compile_definitions(${NAME}_names PRIVATE $<TARGET_PROPERTY:${NAME},COMPILE_DEFINITIONS>)
  target_link_libraries(${NAME}_names PRIVATE $<TARGET_PROPERTY:${NAME},LINK_LIBRARIES>)
  if(NOT TARGET ryx_test_names)
    add_custom_target(ryx_test_names)
  endif()
  add_dependencies(ryx_test_names ${NAME}_names)
  # The label is the folder of the test sources (scene/tests gives scene), wherever the target is made.
  list(GET ARG_SOURCES 0 first)
  get_filename_component(folder ${first} ABSOLUTE)
  get_filename_component(folder ${folder} DIRECTORY)
  get_filename_component(folder ${folder} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "\
set(RYX_TEST_PROGRAM [=[$<TARGET_FILE:${NAME}>]=])
set(RYX_TEST_NAME [=[${NAME}]=])
set(RYX_TEST_LABEL [=[${folder}]=])
set(RYX_TEST_DIR [=[${CMAKE_CURRENT_BINARY_DIR}]=])
set(RYX_TEST_ENV [=[ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1]=])
set(RYX_TEST_LIST [=[${CMAKE_CURRENT_BINARY_DIR}/${NAME}_suites.cmake]=])
include([=[${RYX_TEST_SUITES_SCRIPT}]=])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# ryx_add_plain_link_test(NAME SOURCE file LIBS lib... SYSTEM lib...)
# A test program linked as an SDK user's own build links the static libraries: -L and -l options in
# layer order (LIBS, names without the ryx:: prefix), then the system libraries (SYSTEM), and
# nothing of the library targets' own link settings, so that no behaviour hangs on a link option.
# The program answers 0 when every check passed; CTest runs it as test NAME, labelled with the
# folder.
function(ryx_add_plain_link_test NAME)
  if(NOT RYX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SOURCE" "LIBS;SYSTEM" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCE})
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${NAME} PRIVATE ${RYX_WARNINGS})
  foreach(lib IN LISTS ARG_LIBS)
    add_dependencies(${NAME} ${lib})
    target_link_libraries(${NAME} PRIVATE "-L$<TARGET_LINKER_FILE_DIR:${lib}>" "-l${lib}")
  endforeach()
  target_link_libraries(${NAME} PRIVATE ${ARG_SYSTEM})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_test(NAME ${NAME} COMMAND ${NAME})
  set_tests_properties(${NAME} PROPERTIES LABELS ${folder}
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

find_package(Threads REQUIRED)
