# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix thread model).
# The DLL and the host tool carry libgcc, libstdc++ and winpthread inside them: they need no DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# libpng and libjpeg built for MinGW by scripts/setup-windows.sh.
set(VEXALUNE_MINGW_PREFIX /usr/local/x86_64-w64-mingw32 CACHE PATH "Static MinGW libraries built by the set-up")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VEXALUNE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_C_FLAGS_INIT "-isystem ${VEXALUNE_MINGW_PREFIX}/include")
set(CMAKE_CXX_FLAGS_INIT "-isystem ${VEXALUNE_MINGW_PREFIX}/include")
foreach(genre EXE SHARED MODULE)
  set(CMAKE_${genre}_LINKER_FLAGS_INIT "-static -L${VEXALUNE_MINGW_PREFIX}/lib")
endforeach()

# Debian's JUCE package and its juceaide run on the build machine.
if(NOT JUCE_DIR)
  file(GLOB _juce_config /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake /usr/lib/cmake/JUCE-*/JUCEConfig.cmake)
  if(_juce_config)
    list(GET _juce_config 0 _juce_config)
    get_filename_component(JUCE_DIR "${_juce_config}" DIRECTORY)
    set(JUCE_DIR "${JUCE_DIR}" CACHE PATH "Debian's JUCE CMake package")
  endif()
endif()
