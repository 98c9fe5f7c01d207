# ekyc_add_existing_subdirectories(<dir>...): adds each folder that has a CMakeLists.txt,
# so a subsystem joins the build by creating its folder.
function(ekyc_add_existing_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
