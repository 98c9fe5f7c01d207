# A cross build's module tests need the reference backend, which they start as a program.
# Built for the target it would need the emulator in front of it in every place that starts
# it; so a cross build makes it for the build machine instead (its own small project, the
# build machine's compiler and libraries), and `ekyc_reference_backend` names that program.
include(ExternalProject)
set(host_dir ${PROJECT_BINARY_DIR}/host_reference_backend)
set(host_program ${host_dir}/reference_backend/ekyc_reference_backend)
ExternalProject_Add(ekyc_host_reference_backend
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host_reference_backend
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
             -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target ekyc_reference_backend
  BUILD_BYPRODUCTS ${host_program}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
add_executable(ekyc_reference_backend IMPORTED GLOBAL)
set_target_properties(ekyc_reference_backend PROPERTIES IMPORTED_LOCATION ${host_program})
add_dependencies(ekyc_reference_backend ekyc_host_reference_backend)
