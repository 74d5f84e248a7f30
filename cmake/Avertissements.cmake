# Warnings: the project's own sources build with warnings as errors; JUCE's code is not ours to fix.
option(VEXALUNE_WERROR "Build the project's own sources with warnings as errors" ON)

# Every target that compiles something, in this folder and the folders below it.
function(_vexalune_cibles_compilees dossier resultat)
  get_property(cibles DIRECTORY "${dossier}" PROPERTY BUILDSYSTEM_TARGETS)
  set(trouvees "")
  foreach(cible IN LISTS cibles)
    get_target_property(type ${cible} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND trouvees ${cible})
    endif()
  endforeach()
  get_property(sous_dossiers DIRECTORY "${dossier}" PROPERTY SUBDIRECTORIES)
  foreach(sous IN LISTS sous_dossiers)
    _vexalune_cibles_compilees("${sous}" dans_sous)
    list(APPEND trouvees ${dans_sous})
  endforeach()
  set(${resultat} ${trouvees} PARENT_SCOPE)
endfunction()

# Call once, after every target is defined.
# - JUCE's headers become system headers (GCC ignores a -I for a folder that is also -isystem), so
#   their warnings do not count against the code that includes them.
# - With VEXALUNE_WERROR, the sources of this source tree (not the generated ones in the build folder)
#   get -Werror; the JUCE module sources compiled into the same targets keep plain warnings.
function(vexalune_avertissements)
  _vexalune_cibles_compilees("${PROJECT_SOURCE_DIR}" cibles)
  foreach(cible IN LISTS cibles)
    get_target_property(code_genere ${cible} JUCE_GENERATED_SOURCES_DIRECTORY)
    if(NOT code_genere)
      set(code_genere "")
    endif()
    target_include_directories(${cible} SYSTEM PRIVATE
      "${JUCE_MODULES_DIR}"
      "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK"
      ${code_genere})

    if(NOT VEXALUNE_WERROR)
      continue()
    endif()
    get_target_property(dossier_cible ${cible} SOURCE_DIR)
    get_target_property(sources ${cible} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(chemin "${source}" ABSOLUTE BASE_DIR "${dossier_cible}")
      string(FIND "${chemin}" "${PROJECT_SOURCE_DIR}/" dans_sources)
      string(FIND "${chemin}" "${PROJECT_BINARY_DIR}/" dans_build)
      if(NOT dans_sources EQUAL 0 OR dans_build EQUAL 0 OR NOT chemin MATCHES "\\.(c|cc|cpp|cxx)$")
        continue()
      endif()
      get_property(options SOURCE "${chemin}" TARGET_DIRECTORY ${cible} PROPERTY COMPILE_OPTIONS)
      if(NOT "-Werror" IN_LIST options)
        set_property(SOURCE "${chemin}" TARGET_DIRECTORY ${cible} APPEND PROPERTY COMPILE_OPTIONS -Werror)
      endif()
    endforeach()
  endforeach()
endfunction()
