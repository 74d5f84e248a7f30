# Runs Ardour's VST3 scanner on the bundle and checks what a third-party host sees.
get_filename_component(BUNDLE "${BUNDLE}" ABSOLUTE)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=/usr/lib/ardour7 ${SCANNER} -v -f ${BUNDLE}
  OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE code TIMEOUT 120)
set(tout "${sortie}\n${erreurs}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "scanner failed (${code}):\n${tout}")
endif()
# The scanner prints the cache entry it writes; read it from its own output, never from an old cache file.
string(REGEX MATCH "<VST3Info[^>]*>" info "${tout}")
if(info STREQUAL "")
  message(FATAL_ERROR "no VST3Info in the scanner's output:\n${tout}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " info "${info}")
foreach(attendu
    "vendor=\"Morvell\""
    "name=\"Vexalune\""
    "category=\"Fx|EQ\""
    "version=\"1.0.0\""
    "sdk-version=\"VST 3.8.0\""
    "n_inputs=\"2\""
    "n_outputs=\"2\"")
  string(FIND "${info}" "${attendu}" pos)
  if(pos EQUAL -1)
    message(FATAL_ERROR "missing ${attendu} in what the scanner saw:\n${info}\n${tout}")
  endif()
endforeach()
message(STATUS "scanner sees: ${info}")
