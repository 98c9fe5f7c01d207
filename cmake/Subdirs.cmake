# ekyc_add_existing_subdirectories(<dir>...): adds each folder that has a CMakeLists.txt,
# so a subsystem joins the build by creating its folder. Folders named in
# EKYC_SKIP_SUBDIRS (by their last path part) are left out, for a partial local build.
set(EKYC_SKIP_SUBDIRS "" CACHE STRING "Subsystem folders to leave out of a local build")
function(ekyc_add_existing_subdirectories)
  foreach(dir ${ARGN})
    get_filename_component(leaf ${dir} NAME)
    if(leaf IN_LIST EKYC_SKIP_SUBDIRS)
      continue()
    endif()
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
