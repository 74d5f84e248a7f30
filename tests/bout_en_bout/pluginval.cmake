# pluginval at strictness 10, in process, on the built bundle.
# Inputs: PLUGINVAL (the binary), BUNDLE (the built .vst3), EDITEUR (ON: with its editor tests, under a
# virtual X display; OFF: without them, over every sample rate and block size the plug-in must take).
cmake_minimum_required(VERSION 3.22)
get_filename_component(BUNDLE "${BUNDLE}" ABSOLUTE)
# Absent (a clone without shared/tools beside it): the test is skipped, saying how to point the build at it.
if(NOT EXISTS "${PLUGINVAL}")
  message("Test skipped: no pluginval at ${PLUGINVAL}; configure with -DVEXALUNE_VALIDATEURS=FOLDER to point the build at it")
  return()
endif()

set(commande "${PLUGINVAL}" --strictness-level 10 --validate-in-process)
if(EDITEUR)
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    message(FATAL_ERROR "xvfb-run not found (bash scripts/setup.sh installs it)")
  endif()
  # A screen larger than the editor, in true colour: xvfb-run's default is 640x480 in 8 bits.
  list(PREPEND commande "${XVFB_RUN}" -a -s "-screen 0 1920x1080x24")
else()
  list(APPEND commande --skip-gui-tests
       --sample-rates 44100,48000,96000,192000 --block-sizes 1,64,512,2048,8192)
endif()

execute_process(
  COMMAND ${commande} --validate "${BUNDLE}"
  OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE code TIMEOUT 900)
string(REGEX MATCH "Random seed: [0-9a-fx]+" graine "${sortie}")
if(NOT code EQUAL 0 OR NOT sortie MATCHES "\nSUCCESS")
  message(FATAL_ERROR "pluginval failed (${code}):\n${sortie}\n${erreurs}")
endif()
message(STATUS "pluginval: SUCCESS (${graine})")
