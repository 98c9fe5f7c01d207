# ekyc_add_gtest(<name> [QT] SOURCES ... LIBS ...)
# QT: the binary gets a main that creates a QGuiApplication (needed by anything that touches
# Qt Gui, Quick or the event loop); otherwise GoogleTest's own main.
# One GoogleTest executable; its cases are discovered when ctest runs (not at build time,
# so a build never starts a Qt test binary), each run headless with the pinned style.
set(EKYC_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "QT_QUICK_CONTROLS_STYLE=Basic"
  "QT_QUICK_BACKEND=software"
  "QT_LOGGING_RULES=qt.qpa.*=false"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

function(ekyc_add_gtest name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    set(main_lib ekyc_qt_test_main)
  else()
    set(main_lib GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ${main_lib} ekyc_warnings)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${EKYC_TEST_ENV}"
    DISCOVERY_TIMEOUT 60)
endfunction()
