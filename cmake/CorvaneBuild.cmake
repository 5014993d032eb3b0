include(GoogleTest)

# A test target's CROSSCOMPILING_EMULATOR for programs that need a real X server: the discovery
# and every case each run on a server of their own, so cases may run side by side.
set(CORVANE_VIRTUAL_DISPLAY ${CMAKE_CURRENT_LIST_DIR}/../testsupport/virtual-display.py)

# corvane_add_library(NAME <target> SOURCES ...)
# A library linked by more than one binary: shared, so each process holds one copy of its state,
# installed in lib/corvane/ and finding its neighbours there.
function(corvane_add_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES" ${ARGN})
  add_library(${L_NAME} SHARED ${L_SOURCES})
  set_target_properties(${L_NAME} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${L_NAME} LIBRARY DESTINATION lib/corvane)
endfunction()

# corvane_add_test(NAME <target> SOURCES ... LIBS ... [GUI])
# One GoogleTest executable; GUI tests get the shared main that creates a QApplication on the
# offscreen platform, the others a QCoreApplication.
function(corvane_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE CorvaneTestMainGui)
  else()
    target_link_libraries(${T_NAME} PRIVATE CorvaneTestMainCore)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CORVANE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    CORVANE_BIN_DIR="${CORVANE_BIN_DIR}")
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CORVANE_BIN_DIR}
    DISCOVERY_TIMEOUT 60)
  # The environment of every case, set once the cases are known: a list value passed through
  # gtest_discover_tests' PROPERTIES keeps only its first entry.
  set(environment_script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_environment.cmake)
  file(WRITE ${environment_script} "if(${T_NAME}_TESTS)
  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES ENVIRONMENT
    \"QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;LC_ALL=C.UTF-8\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_script})
endfunction()

# corvane_bundle_resources(TARGET <t> BUNDLE <name> FILES src1 dst1 src2 dst2 ...)
# Copies files into <bin>/<name>/ at build time through the resource check.
function(corvane_bundle_resources)
  cmake_parse_arguments(B "" "TARGET;BUNDLE" "FILES" ${ARGN})
  set(outputs)
  list(LENGTH B_FILES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET B_FILES ${i} src)
    list(GET B_FILES ${j} dst)
    set(out ${CORVANE_BIN_DIR}/${B_BUNDLE}/${dst})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DSRC=${src} -DDST=${out} -P ${CMAKE_SOURCE_DIR}/cmake/CopyPageResource.cmake
      DEPENDS ${src} ${CMAKE_SOURCE_DIR}/cmake/CopyPageResource.cmake
      COMMENT "Bundling ${B_BUNDLE}/${dst}" VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${B_TARGET} ALL DEPENDS ${outputs})
  install(DIRECTORY ${CORVANE_BIN_DIR}/${B_BUNDLE} DESTINATION share/corvane)
endfunction()
