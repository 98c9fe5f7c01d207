# Cross build for 64-bit Arm Linux with Debian's cross compilers (crossbuild-essential-arm64)
# and its arm64 multiarch libraries; what is built runs here under qemu's user-mode
# emulator (test discovery, ctest). scripts/install-deps.sh installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# XNNPACK and pthreadpool exist for arm64 only as single-architecture packages, which cannot
# sit beside their amd64 twins; install-deps unpacks their arm64 files under this folder.
set(EKYC_ARM64_EXTRA_ROOT /opt/ekyc-arm64 CACHE PATH "Folder holding the unpacked arm64 XNNPACK and pthreadpool")

# Libraries, headers and CMake packages come from the arm64 side only: the extra folder,
# then the multiarch paths under / (/usr/lib/aarch64-linux-gnu); programs (flatc, Qt's moc)
# are the build machine's.
set(CMAKE_FIND_ROOT_PATH ${EKYC_ARM64_EXTRA_ROOT} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Qt's arm64 CMake packages take their tools (moc, rcc) from the build machine's Qt.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# qemu-aarch64 runs the arm64 binaries with the multiarch loader and C library
# (libc6:arm64, in /lib/aarch64-linux-gnu). Not with -L /usr/aarch64-linux-gnu: that loader
# from the cross toolchain then meets the multiarch C library of another build, and a
# thread's join never returns. The unpacked libraries are found through the binaries'
# build-tree RPATH, and through LD_LIBRARY_PATH for what those libraries load themselves.
find_program(EKYC_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${EKYC_QEMU_AARCH64} -E LD_LIBRARY_PATH=${EKYC_ARM64_EXTRA_ROOT}/usr/lib/aarch64-linux-gnu)
