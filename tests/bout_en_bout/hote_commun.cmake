# Shared by the host-tool checks: run the tool on the built bundle and look at what it printed.
# Inputs: HOTE (the tool), BUNDLE (the built .vst3), TRAVAIL (a folder of this test's own).
cmake_minimum_required(VERSION 3.22)
get_filename_component(BUNDLE "${BUNDLE}" ABSOLUTE)
file(REMOVE_RECURSE "${TRAVAIL}")
file(MAKE_DIRECTORY "${TRAVAIL}")

# Runs the tool with the given arguments on a network port of its own; stores what it printed.
# With PILE_KIO set, the tool's main thread, where it loads states, gets that many KiB of stack.
function(lancer_hote variable)
  set(commande ${HOTE} ${BUNDLE} --port-reseau libre ${ARGN})
  if(PILE_KIO)
    set(commande sh -c "ulimit -s ${PILE_KIO} && exec \"$0\" \"$@\"" ${commande})
  endif()
  execute_process(
    COMMAND ${commande}
    WORKING_DIRECTORY "${TRAVAIL}"
    OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE code TIMEOUT 120)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "vexalune_hote ${ARGN} failed (${code}):\n${sortie}\n${erreurs}")
  endif()
  set(${variable} "${sortie}" PARENT_SCOPE)
endfunction()

# Fails unless the text held by `variable` contains `attendu`.
function(exiger variable attendu)
  string(FIND "${${variable}}" "${attendu}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "missing \"${attendu}\" in:\n${${variable}}")
  endif()
endfunction()

# Fails unless the text held by `variable` lacks `refuse`.
function(exclure variable refuse)
  string(FIND "${${variable}}" "${refuse}" position)
  if(NOT position EQUAL -1)
    message(FATAL_ERROR "unexpected \"${refuse}\" in:\n${${variable}}")
  endif()
endfunction()

# Stores in `resultat` the first match of `motif` in the text held by `variable` (group 1 if any).
function(extraire variable motif resultat)
  string(REGEX MATCH "${motif}" trouve "${${variable}}")
  if(trouve STREQUAL "")
    message(FATAL_ERROR "no match for ${motif} in:\n${${variable}}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL "")
    set(trouve "${CMAKE_MATCH_1}")
  endif()
  set(${resultat} "${trouve}" PARENT_SCOPE)
endfunction()

# Fails unless bas <= valeur <= haut (decimal numbers).
function(dans_intervalle nom valeur bas haut)
  if(valeur LESS bas OR valeur GREATER haut)
    message(FATAL_ERROR "${nom} = ${valeur}, expected between ${bas} and ${haut}")
  endif()
endfunction()
