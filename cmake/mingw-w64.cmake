# Cross-building for Windows with the MinGW-w64 compilers of the system's
# packages. Included by the toolchain files of the two targets, which set
# CORVANE_MINGW_TRIPLET first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${CORVANE_MINGW_PROCESSOR})

# The POSIX-threads flavour of the compiler has the whole thread library.
find_program(CORVANE_MINGW_CXX NAMES ${CORVANE_MINGW_TRIPLET}-g++-posix ${CORVANE_MINGW_TRIPLET}-g++
             REQUIRED)
set(CMAKE_CXX_COMPILER ${CORVANE_MINGW_CXX})
# GoogleTest's sources want a C compiler too.
find_program(CORVANE_MINGW_CC NAMES ${CORVANE_MINGW_TRIPLET}-gcc-posix ${CORVANE_MINGW_TRIPLET}-gcc REQUIRED)
set(CMAKE_C_COMPILER ${CORVANE_MINGW_CC})
set(CMAKE_RC_COMPILER ${CORVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe with nothing beside it: the C and C++ runtimes linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# GoogleTest is compiled from the sources the system's googletest package
# ships, since there is no Windows build of it to find.
set(CORVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")

# Tests are run under Wine; they are listed when ctest runs, not when built.
find_program(CORVANE_WINE NAMES wine)
if(CORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CORVANE_WINE})
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Header-only libraries come from the build machine, without its /usr/include.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/host-headers CACHE PATH "")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/host-headers CACHE PATH "")
