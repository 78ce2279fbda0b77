# zephra_subsystem(NAME [DEPS target...])
# One library per source folder: every .cpp in the folder but a program's main.cpp;
# headers are included as "folder/file.h".
function(zephra_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zephra_test(NAME SOURCES file... LIBS target... [LABELS label...])
# A GoogleTest program registered as one CTest test.
function(zephra_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZEPHRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZEPHRA_STAGE_DIR="${ZEPHRA_STAGE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# zephra_benchmark(NAME SOURCES file... LIBS target...)
# A Google Benchmark program; run by scripts/bench, not by CTest.
function(zephra_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE
    ZEPHRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZEPHRA_STAGE_DIR="${ZEPHRA_STAGE_DIR}")
endfunction()

# zephra_e2e_test(NAME SCRIPT file)
# A shell script that drives the staged programs under its own Xvfb (or a headless sway:
# the Wayland input tools and test window are in ZEPHRA_WAYLAND_TOOLS).
set(ZEPHRA_WAYLAND_TOOLS_DIR ${CMAKE_BINARY_DIR}/tests/wayland-tools)
function(zephra_e2e_test name script)
  add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${script})
  # Each runs an X server and the toy drawing in software: count it as two processors.
  set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 180 PROCESSORS 2
    ENVIRONMENT "ZEPHRA_STAGE_DIR=${ZEPHRA_STAGE_DIR};ZEPHRA_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZEPHRA_E2E_LIB=${PROJECT_SOURCE_DIR}/tests/e2e/lib.sh;ZEPHRA_WAYLAND_TOOLS=${ZEPHRA_WAYLAND_TOOLS_DIR}")
endfunction()

# zephra_add_subfolders(): adds every folder beside the calling CMakeLists.txt that has one.
function(zephra_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# zephra_web_address(NAME)
# Refuses at configure time a setting NAME that is not an http:// or https:// address, and
# sets NAME_LITERAL in the caller to its text escaped for the inside of a C++ string literal.
function(zephra_web_address name)
  set(value "${${name}}")
  if(NOT value MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://[^/]" OR value MATCHES "[ \t\r\n]")
    message(FATAL_ERROR "${name} is \"${value}\": it must be an http:// or https:// address, without spaces")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${name}_LITERAL "${value}" PARENT_SCOPE)
endfunction()
