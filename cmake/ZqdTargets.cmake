# zqd_folder_library(<target> QT <Core|Gui> DEPS <logic libraries...>
#                    WINDOWS <names...> WINDOW_DEPS <libraries...>)
# Two static libraries of the sources in the calling folder, except the
# parts of the main window and the program's entry point, which are built
# above the subsystems' libraries:
#  - <target>, the folder's logic: every source not named in WINDOWS. It
#    links Qt Core, or Qt Gui where painting, images or rich text are its
#    point, and the logic libraries of DEPS only. A Qt Widgets header in it
#    stops the build (and so does a Qt Gui header in a Core one), whichever
#    dependency it would come through;
#  - <target>_windows: the sources named in WINDOWS (by file name without
#    extension, header and source alike), over the logic, with Qt Widgets
#    and WINDOW_DEPS.
function(zqd_folder_library target)
  cmake_parse_arguments(ARG "" "QT" "DEPS;WINDOWS;WINDOW_DEPS" ${ARGN})
  if(NOT ARG_QT MATCHES "^(Core|Gui)$")
    message(FATAL_ERROR "zqd_folder_library(${target}): QT must be Core or Gui")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.inc)
  list(FILTER sources EXCLUDE REGEX "/(Tformzqd640(_[^/]*)?|main)\\.(cpp|h)$")
  set(window_sources)
  foreach(name ${ARG_WINDOWS})
    set(found FALSE)
    foreach(ext cpp h)
      set(file ${CMAKE_CURRENT_SOURCE_DIR}/${name}.${ext})
      if(file IN_LIST sources)
        list(APPEND window_sources ${file})
        list(REMOVE_ITEM sources ${file})
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "zqd_folder_library(${target}): no ${name}.cpp or ${name}.h here")
    endif()
  endforeach()

  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Qt6::${ARG_QT})
  zqd_logic_guard(${target} ${ARG_QT})
  zqd_precompile_qt(${target} ${ARG_QT})
  set_property(GLOBAL APPEND PROPERTY ZQD_LOGIC_LIBRARIES ${target})
  # A file that includes a Qt Widgets header, built on demand only, as the
  # logic library builds its own files: the test
  # logic_libraries_refuse_widgets sees it fail.
  add_library(${target}_widget_probe OBJECT EXCLUDE_FROM_ALL
    ${PROJECT_SOURCE_DIR}/cmake/logic-guard/Probe.cpp)
  set_target_properties(${target}_widget_probe PROPERTIES AUTOMOC OFF)
  target_link_libraries(${target}_widget_probe PRIVATE ${target})
  zqd_logic_guard(${target}_widget_probe ${ARG_QT})

  if(window_sources)
    add_library(${target}_windows STATIC ${window_sources})
    target_link_libraries(${target}_windows PUBLIC ${target} ${ARG_WINDOW_DEPS} Qt6::Widgets)
    zqd_precompile_qt(${target}_windows Widgets)
  endif()
endfunction()

# zqd_logic_guard(<target> <Core|Gui>)
# Headers that stand in front of Qt's first header of each module the
# target must not use, and stop the compilation.
function(zqd_logic_guard target qt)
  set(guards ${PROJECT_SOURCE_DIR}/cmake/logic-guard/widgets)
  if(qt STREQUAL "Core")
    list(APPEND guards ${PROJECT_SOURCE_DIR}/cmake/logic-guard/gui)
  endif()
  target_include_directories(${target} BEFORE PRIVATE ${guards})
endfunction()

# Every logic library, checked once all targets exist: none may reach Qt
# Widgets or Print Support through the libraries it links.
function(zqd_check_logic_libraries)
  get_property(logic GLOBAL PROPERTY ZQD_LOGIC_LIBRARIES)
  foreach(target ${logic})
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    zqd_refuse_windows(${target} "${links}")
  endforeach()
endfunction()

# zqd_linked_libraries(<var> <links>)
# Every target the links reach, through the libraries they link in turn,
# each once, nearest first.
function(zqd_linked_libraries var links)
  set(seen)
  set(pending ${links})
  while(pending)
    list(POP_FRONT pending current)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" current "${current}")
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(next ${current} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND pending ${next})
    endif()
  endwhile()
  set(${var} ${seen} PARENT_SCOPE)
endfunction()

# Stops the configuration when the links, or the libraries they link in
# turn, reach Qt Widgets, Print Support or a windows library.
function(zqd_refuse_windows target links)
  zqd_linked_libraries(reached "${links}")
  foreach(current ${reached})
    if(current MATCHES "^Qt6::(Widgets|PrintSupport|OpenGLWidgets)$" OR current MATCHES "_windows$"
       OR current STREQUAL "zqd_mainwindow")
      message(FATAL_ERROR "The logic target ${target} reaches ${current}")
    endif()
  endforeach()
endfunction()

# zqd_test_code(<target>)
# A target of test code: it shares the tests' precompiled headers, and in an
# optimised build it is optimised less than the program (the program's own
# code, in the libraries, keeps its flags): the tests' long bodies of
# assertions cost far more to optimise than they gain, and timings belong to
# the benchmarks.
function(zqd_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  zqd_precompile_qt(${target} Test)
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
  zqd_test_code(${name})
  # One CTest test per executable: each of the executable's cases in a
  # process of its own would start the whole application hundreds of times,
  # most of a test run's time. The shared main gives every case fresh
  # settings, so the cases stay independent; a failure names its case in the
  # output.
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# zqd_logic_test(<name> LIBRARY <logic library> [SIMULATOR] SOURCES <files...>)
# The tests of a logic library that need no window, in an executable that
# links that library (and those below it) and nothing else: no Qt Widgets
# header compiles in it, and the build refuses it when its links reach a
# windows library. Its main makes the application object the library needs.
# SIMULATOR adds the record builders and the simulated scanner, which are
# logic themselves.
function(zqd_logic_test name)
  cmake_parse_arguments(ARG "SIMULATOR" "LIBRARY" "SOURCES" ${ARGN})
  get_property(logic GLOBAL PROPERTY ZQD_LOGIC_LIBRARIES)
  if(NOT ARG_LIBRARY IN_LIST logic)
    message(FATAL_ERROR "zqd_logic_test(${name}): ${ARG_LIBRARY} is no logic library")
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/LogicTestMain.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARY} GTest::gtest)
  if(ARG_SIMULATOR)
    target_link_libraries(${name} PRIVATE zqd_testsupport_sim)
  endif()
  # What the library reaches decides the application object and the guard.
  set(gui FALSE)
  set(app FALSE)
  set(seen)
  set(pending ${ARG_LIBRARY})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL "Qt6::Gui")
      set(gui TRUE)
    elseif(current STREQUAL "zqd_app")
      set(app TRUE)
    endif()
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(links)
      foreach(link ${links})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        list(APPEND pending ${link})
      endforeach()
    endif()
  endwhile()
  if(gui)
    zqd_logic_guard(${name} Gui)
  else()
    zqd_logic_guard(${name} Core)
  endif()
  target_compile_definitions(${name} PRIVATE
    ZQD_LOGIC_TEST_GUI=$<BOOL:${gui}> ZQD_LOGIC_TEST_APP=$<BOOL:${app}>
    ZQD_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  get_target_property(links ${name} LINK_LIBRARIES)
  zqd_refuse_windows(${name} "${links}")
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Precompiled headers: the Qt headers (and, for the tests, GoogleTest's)
# that most of the program's files include, parsed once per kind of target
# instead of once per file. One target of each kind builds them; with GCC the
# others of that kind reuse them (clang refuses a header built with other
# macros on the command line, so there each target builds its own).
option(ZQD_PCH "Precompile the Qt headers" ON)
set(ZQD_PCH_Core
  <QByteArray> <QByteArrayView> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QLocale> <QObject> <QPointer> <QString> <QStringList> <QStringView> <QTimer> <QVariant>
  <algorithm> <functional> <memory> <optional> <vector>)
set(ZQD_PCH_Gui ${ZQD_PCH_Core}
  <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QImage> <QPainter> <QPixmap>
  <QTextCursor> <QTextDocument>)
set(ZQD_PCH_Widgets ${ZQD_PCH_Gui}
  <QAction> <QApplication> <QDialog> <QLabel> <QLineEdit> <QMenu> <QPushButton> <QToolButton>
  <QTreeWidget> <QVBoxLayout> <QWidget>)
# Not QTest: it reads a macro that names each test target's own folder.
set(ZQD_PCH_Test ${ZQD_PCH_Widgets} <QTemporaryDir> <gtest/gtest.h>)

function(zqd_precompile_qt target kind)
  if(NOT ZQD_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY ZQD_PCH_OWNER_${kind})
  if(owner AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${ZQD_PCH_${kind}})
    if(NOT owner)
      set_property(GLOBAL PROPERTY ZQD_PCH_OWNER_${kind} ${target})
    endif()
  endif()
endfunction()
