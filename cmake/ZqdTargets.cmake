# zqd_folder_library(<target> DEPS <libs...>)
# A static library of every source in the calling folder, except the parts
# of the main window and the program's entry point, which are built above
# the subsystems' libraries.
function(zqd_folder_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/(Tformzqd640(_[^/]*)?|main)\\.(cpp|h)$")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zqd_test(<name> SOURCES <files...> DEPS <libs...>)
# One GoogleTest executable, run under the shared test main.
function(zqd_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Not beside the program: a test must not find the program's Data/ or an
  # installed plug-in by accident; tests that want them set them up.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE zqd_testsupport ${ARG_DEPS})
  # One CTest test per executable: each of the executable's cases in a
  # process of its own would start the whole application hundreds of times,
  # most of a test run's time. The shared main gives every case fresh
  # settings, so the cases stay independent; a failure names its case in the
  # output.
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
