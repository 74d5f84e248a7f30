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
