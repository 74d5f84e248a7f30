#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 34 parameters: layout, ranges and value texts.
namespace vexalune
{
juce::AudioProcessorValueTreeState::ParameterLayout creerParametres();

// Continuous range whose centre value sits at half travel.
juce::NormalisableRange<float> centreDeGamme (float debut, float fin, float centre);

// Skew that puts centre at half travel of [debut, fin], computed in single precision.
float inclinaisonCentre (float debut, float fin, float centre);

juce::String texteFrequence (float valeur, int longueurMax);
juce::String texteGain (float valeur, int longueurMax);
juce::String texteCoupeBas (float valeur, int longueurMax);
juce::String texteCoupeHaut (float valeur, int longueurMax);
juce::String texteQ (float valeur, int longueurMax);
juce::String texteSeuil (float valeur, int longueurMax);
juce::String texteRatio (float valeur, int longueurMax);
juce::String texteAttaque (float valeur, int longueurMax);
juce::String texteEntier (float valeur, int longueurMax);
juce::String textePan (float valeur, int longueurMax);

// Choice texts.
const juce::StringArray& listePentes();
const juce::StringArray& listeModes();
const juce::StringArray& listeInstruments();

constexpr int nombreParametres = 34;
} // namespace vexalune
