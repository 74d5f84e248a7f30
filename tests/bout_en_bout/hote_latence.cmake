# Latency that the host is told: 0 in zero-latency mode, half the FIR length in linear-phase mode
# (8192 up to 50 kHz, 16384 up to 100 kHz, 32768 above), reported to the host as a change when
# "Phase" moves, and back to 0 when it returns.
include(${CMAKE_CURRENT_LIST_DIR}/hote_commun.cmake)

foreach(cas "44100|8192" "48000|8192" "96000|16384" "192000|32768")
  string(REPLACE "|" ";" champs "${cas}")
  list(GET champs 0 frequence)
  list(GET champs 1 attendue)
  lancer_hote(sortie --frequence ${frequence}
              --latence --regler "Phase=Linear Phase" --latence --regler "Phase=Zero Latency" --latence)
  string(REGEX MATCHALL "\nlatence: [0-9]+" lues "\n${sortie}")
  string(REPLACE "\nlatence: " "" lues "${lues}")
  if(NOT lues STREQUAL "0;${attendue};0")
    message(FATAL_ERROR "at ${frequence} Hz the host saw latencies ${lues}, expected 0;${attendue};0:\n${sortie}")
  endif()
  # The host learns of each change through its listener, as it happens.
  exiger(sortie "] latence ${attendue}\n")
  exiger(sortie "] latence 0\n")
endforeach()
