# cmake -DBUILD_DIR=<dir> -DLIBRARIES=<a;b;...> -P CheckLogicGuard.cmake
# Builds each logic library's widget probe, one after the other, and fails
# unless every build stops at the guard against Qt Widgets.
foreach(library ${LIBRARIES})
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${library}_widget_probe
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "${library}: a Qt Widgets header compiled in the logic library")
  endif()
  if(NOT output MATCHES "Qt Widgets in a logic library")
    message(FATAL_ERROR "${library}: the probe failed for another reason:\n${output}")
  endif()
  message(STATUS "${library}: refuses Qt Widgets")
endforeach()
