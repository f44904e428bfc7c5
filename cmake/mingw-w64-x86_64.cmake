# Cross-building for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64-posix).
# The executables are linked statically, so they import only Windows' own DLLs; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CG_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CG_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CG_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${CG_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CG_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libstdc++, libgcc or winpthread DLL beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine, in the project's own Wine prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
