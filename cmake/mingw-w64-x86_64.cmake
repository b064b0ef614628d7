# Cross-builds the Windows executables on Debian with mingw-w64 (the package
# g++-mingw-w64-x86-64-posix). The posix threads variant of the compiler is
# the one with std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVLO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVLO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVLO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVLO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVLO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically, the executables need only the system's own DLLs
# (KERNEL32.dll and msvcrt.dll), not the compiler's runtime.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests of the cross build run under Wine, each in the prefix the test
# preset names.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
