# What `cmake --install` lays out for a host app:
#   include/ekyc/...            the module's and the verification library's headers (source layout)
#   include/ekyc.h              the C interface
#   lib/.../libekyc_*.a         the libraries (static; QML, images and fonts compiled in)
#   share/ekyc/models/          the verification library's models
#   lib/.../cmake/ekyc/         find_package(ekyc): ekyc::module, ekyc::sdk, ekyc::c, ...
#   lib/.../pkgconfig/ekyc_sdk.pc   the Qt-free verification library
# CPack makes a Debian package of the same tree (cpack -G DEB in the build folder).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(EKYC_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ekyc)
set(EKYC_INSTALL_HEADERS ${CMAKE_INSTALL_INCLUDEDIR}/ekyc)

# The build links a few helpers that a host never sees (warning flags, the generated model
# reader) and system libraries by their full build-machine path. For the installed package,
# the helpers drop out and a system library goes by its name, so the linker of the host's
# own toolchain (any architecture) finds it.
function(ekyc_prepare_for_export target)
  get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT items)
    set(items "")
  endif()
  set(rewritten "")
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" inner "${item}")
    if(inner MATCHES "^(ekyc_warnings|ekyc_sdk_tflite_schema)$")
      list(APPEND rewritten "$<LINK_ONLY:$<BUILD_INTERFACE:${inner}>>")
    elseif(IS_ABSOLUTE "${inner}")
      get_filename_component(name "${inner}" NAME_WE)
      string(REGEX REPLACE "^lib" "" name "${name}")
      list(APPEND rewritten "$<LINK_ONLY:$<BUILD_INTERFACE:${inner}>>" "$<LINK_ONLY:$<INSTALL_INTERFACE:${name}>>")
    else()
      list(APPEND rewritten "${item}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${rewritten}")

  get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(includes)
    set(build_includes "")
    foreach(dir IN LISTS includes)
      if(dir MATCHES "^\\$<")
        list(APPEND build_includes "${dir}")  # already says where it applies
      else()
        list(APPEND build_includes "$<BUILD_INTERFACE:${dir}>")
      endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
      "${build_includes};$<INSTALL_INTERFACE:${EKYC_INSTALL_HEADERS}>")
  endif()

  # A sanitized build's libraries need the same runtime in the host's link; the host's
  # own code is instrumented alike, so that the two agree on the checks.
  if(EKYC_SANITIZE)
    target_compile_options(${target} INTERFACE $<INSTALL_INTERFACE:${EKYC_SANITIZER_FLAGS}>)
    target_link_options(${target} INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
  elseif(EKYC_TSAN)
    target_compile_options(${target} INTERFACE $<INSTALL_INTERFACE:-fsanitize=thread>)
    target_link_options(${target} INTERFACE $<INSTALL_INTERFACE:-fsanitize=thread>)
  endif()
endfunction()

set(EKYC_EXPORTED_TARGETS ekyc_sdk)
foreach(target ekyc_module ekyc_c ekyc_automation ekyc_camera_conformance)
  if(TARGET ${target})
    list(APPEND EKYC_EXPORTED_TARGETS ${target})
  endif()
endforeach()
foreach(target IN LISTS EKYC_EXPORTED_TARGETS)
  ekyc_prepare_for_export(${target})
endforeach()

# qt_add_resources on a static library makes one object library per resource; a host's
# link needs them as well.
set(EKYC_RESOURCE_TARGETS "")
foreach(index RANGE 1 64)
  if(TARGET ekyc_module_resources_${index})
    list(APPEND EKYC_RESOURCE_TARGETS ekyc_module_resources_${index})
  endif()
endforeach()

install(TARGETS ${EKYC_EXPORTED_TARGETS} ${EKYC_RESOURCE_TARGETS} EXPORT ekycTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/ekyc_objects
  INCLUDES DESTINATION ${EKYC_INSTALL_HEADERS})
set_target_properties(ekyc_sdk PROPERTIES EXPORT_NAME sdk)
foreach(pair "ekyc_module;module" "ekyc_c;c" "ekyc_automation;automation" "ekyc_camera_conformance;camera_conformance")
  list(GET pair 0 target)
  list(GET pair 1 name)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  endif()
endforeach()
install(EXPORT ekycTargets NAMESPACE ekyc:: DESTINATION ${EKYC_INSTALL_CMAKEDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${EKYC_INSTALL_HEADERS}
  FILES_MATCHING PATTERN "*.h"
  PATTERN "fuzz" EXCLUDE
  PATTERN "qml" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/src/app/c_api/ekyc.h ${PROJECT_SOURCE_DIR}/src/app/c_api/ekyc_automation.h
  ${PROJECT_SOURCE_DIR}/src/app/platform/conformance/ekyc_camera_conformance.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/models DESTINATION ${CMAKE_INSTALL_DATADIR}/ekyc)
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(TARGET Qt6::WebEngineCore)
  set(EKYC_WITH_WEBENGINE ON)
else()
  set(EKYC_WITH_WEBENGINE OFF)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ekycConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ekycConfig.cmake
  INSTALL_DESTINATION ${EKYC_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ekycConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ekycConfig.cmake ${PROJECT_BINARY_DIR}/ekycConfigVersion.cmake
  DESTINATION ${EKYC_INSTALL_CMAKEDIR})

# pkg-config for the verification library, relocatable (paths from the .pc file's folder).
set(EKYC_PC_LIBS "-lekyc_sdk -lXNNPACK -lpthreadpool -pthread")
set(EKYC_PC_CFLAGS "-std=c++20")
if(EKYC_SANITIZE)
  set(EKYC_PC_LIBS "${EKYC_PC_LIBS} -fsanitize=address,undefined")
  string(JOIN " " EKYC_PC_CFLAGS ${EKYC_PC_CFLAGS} ${EKYC_SANITIZER_FLAGS})
elseif(EKYC_TSAN)
  set(EKYC_PC_LIBS "${EKYC_PC_LIBS} -fsanitize=thread")
  set(EKYC_PC_CFLAGS "${EKYC_PC_CFLAGS} -fsanitize=thread")
endif()
file(RELATIVE_PATH EKYC_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ekyc_sdk.pc.in ${PROJECT_BINARY_DIR}/ekyc_sdk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ekyc_sdk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ekyc-dev)
set(CPACK_PACKAGE_VENDOR "eKYC module team")
set(CPACK_PACKAGE_CONTACT "ekyc-module@ekyc-bank.vn")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "eKYC account-opening module for host apps: libraries, headers, models")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libxnnpack-dev, libpthreadpool-dev, nlohmann-json3-dev, qt6-base-dev, qt6-declarative-dev, qt6-multimedia-dev, qt6-webview-dev, qcoro-qt6-dev, libavcodec-dev, libavformat-dev, libavutil-dev, libswscale-dev, libcurl4-openssl-dev, libssl-dev")
if(EKYC_WITH_WEBENGINE)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-webengine-dev")
endif()
include(CPack)
