# Shared by the checks that set the Windows build beside the Linux one.
# Inputs: HOTE and BUNDLE (Linux), HOTE_WINDOWS (the Windows tool's launcher under Wine) and
# BUNDLE_WINDOWS, TRAVAIL (a folder of this test's own).
include(${CMAKE_CURRENT_LIST_DIR}/../bout_en_bout/hote_commun.cmake)

# Runs the Windows tool on the Windows bundle; stores what it printed, with Windows line ends made plain.
function(lancer_hote_windows variable)
  execute_process(
    COMMAND ${HOTE_WINDOWS} ${BUNDLE_WINDOWS} --port-reseau libre ${ARGN}
    WORKING_DIRECTORY "${TRAVAIL}"
    OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE code TIMEOUT 240)
  string(REPLACE "\r\n" "\n" sortie "${sortie}")
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "vexalune_hote.exe ${ARGN} failed (${code}):\n${sortie}\n${erreurs}")
  endif()
  set(${variable} "${sortie}" PARENT_SCOPE)
endfunction()

# Fails unless both texts are the same, showing the first line that differs.
function(exiger_egal quoi linux windows)
  if(linux STREQUAL windows)
    return()
  endif()
  string(REPLACE ";" "," linux "${linux}")
  string(REPLACE ";" "," windows "${windows}")
  string(REPLACE "\n" ";" lignesL "${linux}")
  string(REPLACE "\n" ";" lignesW "${windows}")
  list(LENGTH lignesL nL)
  list(LENGTH lignesW nW)
  set(i 0)
  while(i LESS nL AND i LESS nW)
    list(GET lignesL ${i} l)
    list(GET lignesW ${i} w)
    if(NOT l STREQUAL w)
      break()
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
  set(l "(end)")
  set(w "(end)")
  if(i LESS nL)
    list(GET lignesL ${i} l)
  endif()
  if(i LESS nW)
    list(GET lignesW ${i} w)
  endif()
  message(FATAL_ERROR "${quoi}: Linux and Windows differ at line ${i}:\n  Linux:   ${l}\n  Windows: ${w}\n"
                      "--- Linux:\n${linux}\n--- Windows:\n${windows}")
endfunction()
