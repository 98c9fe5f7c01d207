# ekyc_add_gtest(<name> [QT] SOURCES ... LIBS ...)
# QT: the binary gets a main that creates a QGuiApplication (needed by anything that touches
# Qt Gui, Quick or the event loop); otherwise GoogleTest's own main.
# One GoogleTest executable; its cases are discovered when ctest runs (not at build time,
# so a build never starts a Qt test binary). Qt binaries run headless with the pinned style
# (their main sets it); sanitizer settings are built in (tests/support/sanitizer_defaults.cpp).
function(ekyc_add_gtest name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_defaults.cpp)
  if(ARG_QT)
    set(main_lib ekyc_qt_test_main)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  else()
    set(main_lib GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ${main_lib} ekyc_warnings)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()
