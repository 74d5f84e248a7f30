# The Windows bundle in the Windows host tool under Wine tells a host what the Linux bundle tells the
# Linux tool: identity (class IDs included), buses, every parameter with its default text, and the
# latency in both EQ modes at 48 and 96 kHz.
include(${CMAKE_CURRENT_LIST_DIR}/windows_commun.cmake)

# What a run printed, without the port it drew, the times of the events it reported and the latency
# reports, which may come before or after the "latence:" line (that line holds the figure).
function(sans_alea variable)
  string(REGEX REPLACE "reseau: port de base [0-9]+\n" "" texte "${${variable}}")
  string(REGEX REPLACE "\\[[0-9.]+ s\\] latence [0-9]+\n" "" texte "${texte}")
  string(REGEX REPLACE "\\[[0-9.]+ s\\] " "" texte "${texte}")
  set(${variable} "${texte}" PARENT_SCOPE)
endfunction()

lancer_hote(linux --identite --bus --parametres --latence)
lancer_hote_windows(windows --identite --bus --parametres --latence)
sans_alea(linux)
sans_alea(windows)
exiger(windows "parametres: 35 (contournement de l'hote compris)\n")
exiger(windows "classe 0: Audio Module Class | Vexalune | Fx|EQ | Morvell | 1.0.0 | VST 3.8.0 | ")
exiger_egal("identity, buses and parameters" "${linux}" "${windows}")

foreach(frequence 48000 96000)
  lancer_hote(linux --frequence ${frequence} --regler "Phase=Linear Phase" --latence)
  lancer_hote_windows(windows --frequence ${frequence} --regler "Phase=Linear Phase" --latence)
  sans_alea(linux)
  sans_alea(windows)
  exiger(windows "latence: ")
  exiger_egal("linear phase at ${frequence} Hz" "${linux}" "${windows}")
endforeach()
