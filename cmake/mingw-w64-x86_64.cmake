# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (the POSIX thread model,
# which std::thread and std::mutex need). Used by scripts/windows for the libraries built from
# source and for Quenbrax itself:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# QUENBRAX_WINDOWS_PREFIX lists the folders of the libraries built for Windows (expat, libzip,
# Qt, ...); they and the compilers' own are the only ones searched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(PKG_CONFIG_EXECUTABLE ${triple}-pkg-config CACHE FILEPATH "pkg-config for Windows")

set(CMAKE_FIND_ROOT_PATH ${QUENBRAX_WINDOWS_PREFIX} /usr/${triple})
set(pkg_config_dirs ${CMAKE_FIND_ROOT_PATH})
list(TRANSFORM pkg_config_dirs APPEND /lib/pkgconfig)
string(REPLACE ";" ":" pkg_config_dirs "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_dirs}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The programs link statically: the C and C++ runtimes and winpthreads are in the executable,
# so that only Windows' own DLLs remain.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# zlib comes as a DLL and a static library; the static one, for the same reason.
set(ZLIB_USE_STATIC_LIBS ON)
# Passed on to try_compile projects.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENBRAX_WINDOWS_PREFIX)
