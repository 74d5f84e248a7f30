# The standard plug-in validators (pluginval, Steinberg's vst3-validator) live in shared/tools beside the
# checkout: ../shared/tools for a clone, ../../shared/tools for a worktree one level deeper. The nearest
# one up from the source folder wins; VEXALUNE_VALIDATEURS overrides the search.
set(VEXALUNE_VALIDATEURS "" CACHE PATH "Folder holding pluginval and vst3-validator (empty: search)")

function(vexalune_dossier_validateurs resultat)
  if(VEXALUNE_VALIDATEURS)
    set(${resultat} "${VEXALUNE_VALIDATEURS}" PARENT_SCOPE)
    return()
  endif()
  set(dossier "${PROJECT_SOURCE_DIR}")
  while(TRUE)
    get_filename_component(parent "${dossier}" DIRECTORY)
    if(EXISTS "${parent}/shared/tools/pluginval" OR parent STREQUAL dossier)
      break()
    endif()
    set(dossier "${parent}")
  endwhile()
  if(EXISTS "${parent}/shared/tools/pluginval")
    set(${resultat} "${parent}/shared/tools" PARENT_SCOPE)
  else()
    # Not found: the tests still exist and fail, saying where the tools were expected.
    get_filename_component(attendu "${PROJECT_SOURCE_DIR}/../shared/tools" ABSOLUTE)
    message(WARNING "Plug-in validators not found (expected ${attendu}): the validator tests will fail.")
    set(${resultat} "${attendu}" PARENT_SCOPE)
  endif()
endfunction()
