# Lower floors never include higher ones. Run with -DRACINE=<source root>; fails with every offending
# file, line and include.
cmake_minimum_required(VERSION 3.22)
if(NOT RACINE)
  message(FATAL_ERROR "RACINE (the source root) is not set")
endif()

# Each floor and the folders it must not include.
set(interdits_reseau plugin dsp analyse editor)
set(interdits_dsp analyse plugin editor)
set(interdits_analyse plugin editor)

set(fautes "")
foreach(etage reseau dsp analyse)
  file(GLOB_RECURSE fichiers RELATIVE ${RACINE} ${RACINE}/${etage}/*.h ${RACINE}/${etage}/*.hpp
       ${RACINE}/${etage}/*.cpp)
  foreach(fichier IN LISTS fichiers)
    file(STRINGS ${RACINE}/${fichier} lignes)
    set(numero 0)
    foreach(ligne IN LISTS lignes)
      math(EXPR numero "${numero} + 1")
      if(NOT ligne MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
        continue()
      endif()
      set(inclus ${CMAKE_MATCH_1})
      # "../plugin/X.h" from a subfolder counts as plugin/X.h.
      string(REGEX REPLACE "^(\\.\\.?/)+" "" chemin "${inclus}")
      if(NOT chemin MATCHES "^([^/]+)/")
        continue()
      endif()
      set(dossier ${CMAKE_MATCH_1})
      if(dossier IN_LIST interdits_${etage})
        string(APPEND fautes "\n  ${fichier}:${numero}: includes \"${inclus}\" (${etage}/ may not include ${dossier}/)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(fautes)
  message(FATAL_ERROR "A lower folder includes a higher one:${fautes}")
endif()
message(STATUS "reseau/, dsp/ and analyse/ include no higher folder")
