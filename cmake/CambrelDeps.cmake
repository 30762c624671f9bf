# Third-party dependencies, the one place where the native and WebAssembly builds differ.
#
# The wasm preset compiles with -O3 but inlines less than its default (an inline threshold of 40 for
# 225): that keeps the shipped module under 350 KB, where -Oz would also slow a key press by half.
#
# em++ must not see all of /usr/include (it would pick up the host's glibc headers), so header-only
# libraries reach it through a build-tree folder that links only their own directories.

if(EMSCRIPTEN)
  set(CAMBREL_WASM_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
  file(MAKE_DIRECTORY ${CAMBREL_WASM_INCLUDE})
  foreach(dir boost fmt nlohmann)
    if(NOT EXISTS ${CAMBREL_WASM_INCLUDE}/${dir})
      file(CREATE_LINK /usr/include/${dir} ${CAMBREL_WASM_INCLUDE}/${dir} SYMBOLIC)
    endif()
  endforeach()
  add_library(cambrel_third_party INTERFACE)
  target_include_directories(cambrel_third_party SYSTEM INTERFACE ${CAMBREL_WASM_INCLUDE})
  # Nothing in the core formats by locale; these keep std::locale, and with it every iostream facet
  # (about 100 KB of the module), out of {fmt}'s and Boost's number printing.
  target_compile_definitions(cambrel_third_party INTERFACE BOOST_LEXICAL_CAST_ASSUME_C_LOCALE
    FMT_STATIC_THOUSANDS_SEPARATOR=',')
  add_library(Boost::headers ALIAS cambrel_third_party)
  add_library(nlohmann_json::nlohmann_json ALIAS cambrel_third_party)
  add_library(cambrel_fmt INTERFACE)
  target_link_libraries(cambrel_fmt INTERFACE cambrel_third_party)
  target_compile_definitions(cambrel_fmt INTERFACE FMT_HEADER_ONLY=1)
  add_library(fmt::fmt ALIAS cambrel_fmt)
else()
  find_package(Boost 1.74 REQUIRED)
  find_package(fmt REQUIRED)
  find_package(nlohmann_json 3.10 REQUIRED)
  # The native locale backend; the page uses Intl instead.
  find_package(ICU 70 REQUIRED COMPONENTS uc i18n)
  # The host's toolkit-free part and its updater, which the fuzzers take too.
  find_package(PkgConfig REQUIRED)
  find_package(Threads REQUIRED)
  find_package(CURL REQUIRED)
  pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  pkg_check_modules(ZIP REQUIRED IMPORTED_TARGET libzip)
  pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
  pkg_check_modules(XML REQUIRED IMPORTED_TARGET libxml-2.0)
  if(NOT CAMBREL_FUZZ)
    # The desktop shell, the build-time tools, the benchmarks and the tests.
    pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
    pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
    pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
    # The relay's HTTP server.
    pkg_check_modules(MHD REQUIRED IMPORTED_TARGET libmicrohttpd)
    pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
    pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    find_package(benchmark REQUIRED)
    # Tests read their case tables from tests/cases through this small helper.
    add_library(cambrel_test_support INTERFACE)
    add_library(cambrel::test_support ALIAS cambrel_test_support)
    target_include_directories(cambrel_test_support INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(cambrel_test_support INTERFACE nlohmann_json::nlohmann_json)
    target_compile_definitions(cambrel_test_support INTERFACE CAMBREL_CASES_DIR="${PROJECT_SOURCE_DIR}/tests/cases"
      CAMBREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endif()
endif()
