# Helpers shared by every folder.

function(hf_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(HF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# hf_library(NAME SOURCES a.cpp b.cpp DEPS x y)
# A static library whose headers are included from src/ ("engine/core/World.h").
function(hf_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  hf_warnings(${name})
endfunction()

# hf_test(NAME LABEL area SOURCES ... DEPS ...)
# One GoogleTest program; each test case becomes a ctest test labelled by area.
function(hf_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} hf_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  hf_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "HF_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")
endfunction()

# hf_bench(NAME SOURCES ... DEPS ...)
function(hf_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  hf_warnings(${name})
endfunction()
