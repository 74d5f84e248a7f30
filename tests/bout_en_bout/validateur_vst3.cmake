# Steinberg's VST3 validator in its extensive mode on the built bundle. The plug-in has one unnamed
# program by design, which the validator counts as a failure: that failure, with that exact message,
# is the only one allowed.
# Inputs: VALIDATEUR (the binary), BUNDLE (the built .vst3).
cmake_minimum_required(VERSION 3.22)
get_filename_component(BUNDLE "${BUNDLE}" ABSOLUTE)
# Absent (a clone without shared/tools beside it): the test is skipped, saying how to point the build at it.
if(NOT EXISTS "${VALIDATEUR}")
  message("Test skipped: no vst3-validator at ${VALIDATEUR}; configure with -DVEXALUNE_VALIDATEURS=FOLDER to point the build at it")
  return()
endif()

execute_process(
  COMMAND "${VALIDATEUR}" -e "${BUNDLE}"
  OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE code TIMEOUT 600)
set(tout "${sortie}\n${erreurs}")

string(REGEX MATCH "Result: ([0-9]+) tests passed, ([0-9]+) tests failed" resultat "${tout}")
if(resultat STREQUAL "")
  message(FATAL_ERROR "no result from the validator (${code}):\n${tout}")
endif()
set(reussis "${CMAKE_MATCH_1}")
set(echoues "${CMAKE_MATCH_2}")

# The section of every failure: the last "[Name]" header before its "[XXXXXXX Failed]".
string(REPLACE ";" "," texte "${tout}")
string(REPLACE "\n" ";" lignes "${texte}")
set(section "")
set(sections_echouees "")
set(messages_erreur "")
foreach(ligne IN LISTS lignes)
  if(ligne MATCHES "^\\[XXXXXXX Failed\\]$")
    list(APPEND sections_echouees "${section}")
  elseif(ligne MATCHES "^\\[(.+)\\]$" AND NOT ligne STREQUAL "[Succeeded]")
    set(section "${CMAKE_MATCH_1}")
  elseif(ligne MATCHES "^ERROR:")
    list(APPEND messages_erreur "${ligne}")
  endif()
endforeach()

set(attendu_section "Scan Programs")
set(attendu_message "ERROR: Programlist 000->Program 000: has no name!!!")
if(NOT echoues EQUAL 1 OR NOT sections_echouees STREQUAL attendu_section
   OR NOT messages_erreur STREQUAL attendu_message)
  message(FATAL_ERROR "vst3-validator: ${resultat}; failed: [${sections_echouees}]; errors: [${messages_erreur}]\n"
                      "Expected exactly one failure, \"${attendu_section}\" with \"${attendu_message}\".\n${tout}")
endif()
message(STATUS "vst3-validator: ${reussis} passed, the one unnamed program as the only failure")
