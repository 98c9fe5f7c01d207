# Under qemu's user mode a QProcess start fails unless Qt is kept from its pidfd path (see
# qemu_classic_fork.c). The preload is built for the target and put in front of every program
# the emulator runs; include this before any target that takes the emulator.
add_library(ekyc_qemu_classic_fork SHARED ${CMAKE_CURRENT_LIST_DIR}/qemu_classic_fork.c)
set_target_properties(ekyc_qemu_classic_fork PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qemu)
target_link_libraries(ekyc_qemu_classic_fork PRIVATE ${CMAKE_DL_LIBS})
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR
  -E LD_PRELOAD=${PROJECT_BINARY_DIR}/qemu/${CMAKE_SHARED_LIBRARY_PREFIX}ekyc_qemu_classic_fork${CMAKE_SHARED_LIBRARY_SUFFIX})
