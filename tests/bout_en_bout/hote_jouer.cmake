# A real-time run with the message loop alive: the track name, a parameter change with its latency
# update, and a transport stop happen part-way and are reported in order, at about their times.
include(${CMAKE_CURRENT_LIST_DIR}/hote_commun.cmake)

lancer_hote(sortie --bloc 64:1024 --jouer 1.2
            --piste-a 0.3:Basse --regler-a "0.5:Phase=Linear Phase" --arret-a 0.8)

set(precedent -1)
foreach(evenement
    "] jouer: debut | 1.2 s | transport lecture\n"
    "] piste \"Basse\"\n"
    "] geste debut parametre 18 \"Phase\"\n"
    "] parametre 18 \"Phase\" = 1.0000 \"Linear Phase\"\n"
    "] geste fin parametre 18 \"Phase\"\n"
    "] latence 8192\n"
    "] transport arret\n")
  string(FIND "${sortie}" "${evenement}" position)
  if(position EQUAL -1 OR NOT position GREATER precedent)
    message(FATAL_ERROR "\"${evenement}\" missing or out of order in:\n${sortie}")
  endif()
  set(precedent ${position})
endforeach()

# Real-time pace: the 1.2 s of signal take at least that long (a minute only catches a hang).
extraire(sortie "jouer: 1.200 s de signal en ([0-9.]+) s" duree)
dans_intervalle("run time (s)" ${duree} 1.19 60)

# Each event no sooner than its time, and before the run ended, however late a busy machine lets it come.
extraire(sortie "\\[([0-9.]+) s\\] piste" instantPiste)
extraire(sortie "\\[([0-9.]+) s\\] transport arret" instantArret)
message(STATUS "track name at ${instantPiste} s, transport stop at ${instantArret} s, run ${duree} s")
dans_intervalle("track name time (s)" ${instantPiste} 0.3 ${duree})
dans_intervalle("transport stop time (s)" ${instantArret} 0.8 ${duree})
exiger(sortie "| latence 8192\n")
# The sine keeps its peak; after the switch to linear phase the first 8192 samples (about 0.17 s of
# the 1.2 s) come out silent while the FIR's delay fills, which lowers the whole run's RMS by about 0.65 dB.
exiger(sortie "niveau entree: canal 0 crete -12.00 dBFS efficace -15.01 dBFS")
extraire(sortie "niveau sortie: canal 0 crete (-?[0-9.]+) dBFS" creteSortie)
extraire(sortie "niveau sortie: canal 0 crete -?[0-9.]+ dBFS efficace (-?[0-9.]+) dBFS" efficaceSortie)
dans_intervalle("output peak (dBFS)" ${creteSortie} -12.01 -11.99)
dans_intervalle("output RMS (dBFS)" ${efficaceSortie} -15.9 -15.4)
