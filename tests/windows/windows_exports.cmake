# The Windows DLLs stand alone: the plug-in exports exactly GetPluginFactory, InitDll and ExitDll, and
# neither it nor the host tool imports anything but Windows' own DLLs (no MinGW runtime beside them).
# Inputs: OBJDUMP (x86_64-w64-mingw32-objdump), DLL, EXE.
cmake_minimum_required(VERSION 3.22)

set(systeme
  advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 imm32 iphlpapi kernel32 msvcrt
  ole32 oleacc oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi ucrtbase user32 userenv uxtheme version
  winhttp wininet winmm ws2_32 wsock32)

function(imports_systeme fichier)
  execute_process(COMMAND ${OBJDUMP} -p ${fichier} OUTPUT_VARIABLE entetes RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${fichier}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" noms "${entetes}")
  if(noms STREQUAL "")
    message(FATAL_ERROR "no imports read from ${fichier}:\n${entetes}")
  endif()
  foreach(nom ${noms})
    string(REGEX REPLACE "DLL Name: ([^ \r]+).*" "\\1" nom "${nom}")
    string(TOLOWER "${nom}" nom)
    string(REGEX REPLACE "\\.dll$" "" nom "${nom}")
    if(NOT nom IN_LIST systeme AND NOT nom MATCHES "^api-ms-win-")
      message(FATAL_ERROR "${fichier} imports ${nom}.dll, which Windows does not ship")
    endif()
  endforeach()
  set(entetes "${entetes}" PARENT_SCOPE)
endfunction()

imports_systeme(${EXE})
imports_systeme(${DLL})

# The export table's name list: "[ordinal] name" lines after "[Ordinal/Name Pointer] Table".
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[ *[0-9]+\\] [^\n]+\n)+)" table "${entetes}")
string(REGEX MATCHALL "\\] [A-Za-z_][A-Za-z0-9_@]*" exports "${CMAKE_MATCH_1}")
string(REPLACE "] " "" exports "${exports}")
list(SORT exports)
if(NOT exports STREQUAL "ExitDll;GetPluginFactory;InitDll")
  message(FATAL_ERROR "exports of ${DLL}: '${exports}', expected ExitDll, GetPluginFactory, InitDll")
endif()
