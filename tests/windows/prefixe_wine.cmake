# A Wine prefix of this build's own, made once: no display driver needed (the "null" graphics driver
# gives JUCE's hidden message window a home without X), and Wine's own processes up before the tests.
# With ARRET set: stops Wine's server and whatever still runs in the prefix (nothing running is fine).
# Inputs: VIN (vin.sh), PREFIXE (the prefix folder).
cmake_minimum_required(VERSION 3.22)

if(ARRET)
  execute_process(COMMAND ${VIN} wineserver --kill OUTPUT_QUIET ERROR_QUIET)
  return()
endif()

function(vin)
  execute_process(COMMAND ${VIN} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${code}):\n${sortie}\n${erreurs}")
  endif()
endfunction()

if(NOT EXISTS "${PREFIXE}/vexalune-pret")
  file(REMOVE_RECURSE "${PREFIXE}")
  vin(wineboot --init)
  vin(wine reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f)
  vin(wineserver --wait)
  file(TOUCH "${PREFIXE}/vexalune-pret")
endif()
