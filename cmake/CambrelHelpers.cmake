# Shared helpers: warnings, libraries and tests are declared the same way in every folder.

function(cambrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # g++ 12 reports false maybe-uninitialized warnings inside Boost's cpp_int when it is inlined.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  if(CAMBREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# cambrel_add_library(engine SOURCES a.cpp b.cpp DEPS ...) makes cambrel_engine and cambrel::engine.
function(cambrel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(cambrel_${name} STATIC ${ARG_SOURCES})
  add_library(cambrel::${name} ALIAS cambrel_${name})
  target_include_directories(cambrel_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(cambrel_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  cambrel_warnings(cambrel_${name})
endfunction()

# cambrel_add_test(decimal_test SOURCES decimal_test.cpp DEPS cambrel::engine) — native only.
function(cambrel_add_test name)
  if(EMSCRIPTEN OR CAMBREL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} cambrel::test_support GTest::gtest_main GTest::gmock)
  cambrel_warnings(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "${ARG_ENV}"
    DISCOVERY_TIMEOUT 30)
endfunction()
