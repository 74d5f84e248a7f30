# Compile settings shared by every target that compiles JUCE's modules.
function(vexalune_reglages_juce cible)
  target_compile_definitions(${cible} PUBLIC
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    "kVstVersionString=\"VST 3.8.0\"")
  target_link_libraries(${cible} PUBLIC png jpeg z)
endfunction()

# JUCE's recommended flags for a plug-in's code. With GCC, JUCE's plain -flto links on one core when no make
# jobserver is around (Ninja has none): the link-time optimiser may use every core. The objects are unchanged.
function(vexalune_drapeaux_plugin cible)
  target_link_libraries(${cible}
    PUBLIC
      juce::juce_recommended_config_flags
      juce::juce_recommended_lto_flags
      juce::juce_recommended_warning_flags)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT MINGW)
    target_link_options(${cible} INTERFACE $<$<CONFIG:Release>:-flto=auto>)
  endif()
endfunction()
