# ekyc_add_existing_subdirectories(<dir>...): adds each folder that has a CMakeLists.txt,
# so a subsystem joins the build by creating its folder. Folders named in
# EKYC_SKIP_SUBDIRS (by their last path part or their path from the top) are left out, for a partial local build.
set(EKYC_SKIP_SUBDIRS "" CACHE STRING "Subsystem folders to leave out of a local build")
function(ekyc_add_existing_subdirectories)
  foreach(dir ${ARGN})
    get_filename_component(leaf ${dir} NAME)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    if(leaf IN_LIST EKYC_SKIP_SUBDIRS OR path IN_LIST EKYC_SKIP_SUBDIRS)
      continue()
    endif()
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
