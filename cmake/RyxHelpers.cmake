# Shared build settings and the one-line library helper that records the layering.

# Results in single and double precision are part of the contract: no contraction
# into fused multiply-adds, never fast-math.
set(RYX_COMMON_OPTIONS -ffp-contract=off -fno-fast-math)
set(RYX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(RYX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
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
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${NAME} PUBLIC ryx::${dep})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(${NAME} PUBLIC ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY RYX_ALL_LIBRARIES ryx::${NAME})
endfunction()

# ryx_add_tests(NAME SOURCES ... DEPENDS ...)
# One GoogleTest program per subsystem, registered with CTest test by test.
function(ryx_add_tests NAME)
  if(NOT RYX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_compile_options(${NAME} PRIVATE ${RYX_WARNINGS})
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${NAME} PRIVATE ryx::${dep})
  endforeach()
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

find_package(Threads REQUIRED)
