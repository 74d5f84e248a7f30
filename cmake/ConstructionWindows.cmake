# The Windows bundle and host tool, cross-built with mingw-w64 in a build tree of their own under this
# one (always Release: a MinGW debug link of JUCE takes far longer). Built by the default target; the
# tests run them under Wine.
include(ExternalProject)

find_program(VEXALUNE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(VEXALUNE_WINE wine)
find_program(VEXALUNE_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
if(NOT VEXALUNE_MINGW_CXX OR NOT VEXALUNE_WINE OR NOT VEXALUNE_MINGW_OBJDUMP
   OR NOT EXISTS /usr/local/x86_64-w64-mingw32/lib/libpng.a)
  message(FATAL_ERROR "The Windows build needs mingw-w64, Wine and the MinGW libraries that "
                      "scripts/setup.sh installs (or configure with -DVEXALUNE_WINDOWS=OFF).")
endif()

# Half the cores: the Linux build runs beside it.
cmake_host_system_information(RESULT coeurs QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR taches "(${coeurs} + 1) / 2")
set(VEXALUNE_WINDOWS_TACHES ${taches} CACHE STRING "Parallel jobs of the Windows cross-build")

set(VEXALUNE_WINDOWS_DOSSIER ${CMAKE_BINARY_DIR}/windows)
set(VEXALUNE_WINDOWS_BUNDLE ${VEXALUNE_WINDOWS_DOSSIER}/Vexalune_artefacts/Release/VST3/Vexalune.vst3)
set(VEXALUNE_WINDOWS_DLL ${VEXALUNE_WINDOWS_BUNDLE}/Contents/x86_64-win/Vexalune.vst3)
set(VEXALUNE_WINDOWS_HOTE ${VEXALUNE_WINDOWS_DOSSIER}/outils/hote/vexalune_hote_artefacts/Release/vexalune_hote.exe)

ExternalProject_Add(vexalune_windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${VEXALUNE_WINDOWS_DOSSIER}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DVEXALUNE_TESTS=OFF
    -DVEXALUNE_WINDOWS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${VEXALUNE_WINDOWS_DOSSIER} --target Vexalune_VST3 vexalune_hote
                -j ${VEXALUNE_WINDOWS_TACHES}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${VEXALUNE_WINDOWS_DLL} ${VEXALUNE_WINDOWS_HOTE}
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
