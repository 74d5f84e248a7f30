#include "plugin/VexaluneProcessor.h"

#include "editor/VexaluneEditor.h"
#include "plugin/Parametres.h"

#include <cmath>

VexaluneProcessor::VexaluneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Entree", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Sortie", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, juce::Identifier ("VEXALUNE"), vexalune::creerParametres())
{
    anneauMesure.gauche.assign ((size_t) AnneauMesure::capacite, 0.0f);
    anneauMesure.droite.assign ((size_t) AnneauMesure::capacite, 0.0f);
    for (auto& g : gainsDynamiques)
        g.store (0.0f);

    for (auto* id : vexalune::tableIdsParametres)
        valeursBrutes.push_back (apvts.getRawParameterValue (id));
    brutPhase = apvts.getRawParameterValue (vexalune::ids::phase);
    brutPan = apvts.getRawParameterValue (vexalune::ids::pan);
    jassert (brutPhase != nullptr && brutPan != nullptr);

    apvts.addParameterListener (vexalune::ids::phase, this);
    startTimer (intervalleLatenceMs);

    filMesure =
        std::make_unique<FilMesure> (liensMesure(), [this] (const juce::var& message) { membre.envoyer (message); });
    filMesure->startThread (juce::Thread::Priority::low);

    relierReseau (membre, apvts);

    autoReglage.analyse = [this] (const juce::AudioBuffer<float>& audio, double frequence)
    { return analyseAuto (audio, frequence); };
}

VexaluneProcessor::~VexaluneProcessor()
{
    apvts.removeParameterListener (vexalune::ids::phase, this);
    stopTimer();
    filMesure->stopThread (2000);
}

int VexaluneProcessor::canauxPrincipaux() const
{
    const int n = getBusCount (true) > 0 ? getChannelCountOfBus (true, 0) : 0;
    return juce::jlimit (1, 2, n);
}

bool VexaluneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto entree = layouts.getMainInputChannelSet();
    const auto sortie = layouts.getMainOutputChannelSet();
    return entree == sortie && entree.size() >= 1
           && (entree == juce::AudioChannelSet::mono() || entree == juce::AudioChannelSet::stereo());
}

void VexaluneProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int canaux = canauxPrincipaux();
    const int bloc = juce::jmax (32, maximumExpectedSamplesPerBlock);

    egaliseur.preparer (sampleRate, bloc, canaux);
    phaseLineaire.preparer (sampleRate, bloc, canaux, lireReglagesEQ());
    compresseur.preparer (sampleRate);

    // A rate that is negative or not a number gives no ramp and no capture room, like a rate of 0.
    const bool frequenceValide = std::isfinite (sampleRate) && sampleRate > 0.0;
    lissagePan.reset (frequenceValide ? (int) std::floor (0.02 * sampleRate) : 0);
    lissagePan.setCurrentAndTargetValue (brutPan->load());

    for (auto& g : gainsDynamiques)
        g.store (0.0f);

    if (tamponFondu.getNumChannels() != 2 || tamponFondu.getNumSamples() != bloc)
        tamponFondu.setSize (2, bloc);

    modeCourant = brutPhase->load() > 0.5f ? 1 : 0;
    appliquerLatence();

    {
        std::lock_guard<std::mutex> verrou (autoReglage.verrou);
        const int canauxCapture = juce::jlimit (1, 2, getTotalNumInputChannels());
        const int capacite = frequenceValide ? (int) std::ceil (6.0 * sampleRate) : 0;
        auto& capture = autoReglage.capture;
        const bool formeDifferente = canauxCapture != capture.getNumChannels() || capacite != capture.getNumSamples();
        if (std::abs (sampleRate - autoReglage.frequence) > 0.5 || formeDifferente)
        {
            autoReglage.enCapture.store (false);
            if (formeDifferente)
                capture.setSize (canauxCapture, capacite);
            autoReglage.frequence = sampleRate;
            autoReglage.captures.store (0);
        }
        autoReglage.capacite.store (capture.getNumSamples());
    }

    frequenceMesure.exchange (sampleRate);
    canauxMesure.exchange (canaux);
    compteurPreparation.fetch_add (1);
    filMesure->notify();
}

void VexaluneProcessor::appliquerLatence()
{
    const int latence = brutPhase->load() > 0.5f ? phaseLineaire.tailleFir.load() / 2 : 0;
    if (latence != getLatencySamples())
        setLatencySamples (latence);
}

// Posting a message from here would allocate and lock on the audio thread when the host automates "phase".
void VexaluneProcessor::parameterChanged (const juce::String&, float)
{
    latenceAJour.store (true, std::memory_order_release);
}

void VexaluneProcessor::timerCallback()
{
    if (latenceAJour.exchange (false, std::memory_order_acquire))
        appliquerLatence();
}

vexalune::ReglagesEQ VexaluneProcessor::lireReglagesEQ() const
{
    return vexalune::reglagesEQDepuis (valeursBrutes);
}

vexalune::ReglagesComp VexaluneProcessor::lireReglagesComp() const
{
    return vexalune::reglagesCompDepuis (valeursBrutes);
}

VexaluneProcessor::FilMesure::Liens VexaluneProcessor::liensMesure()
{
    return { anneauMesure,
             frequenceMesure,
             canauxMesure,
             compteurPreparation,
             gainsDynamiques,
             membre.relie,
             [this] { return compresseur.releverStatistiques(); },
             [this] (const vexalune::BilanMesure& b)
             {
                 const juce::SpinLock::ScopedLockType verrou (verrouBilan);
                 bilan = b;
             } };
}

vexalune::BilanMesure VexaluneProcessor::lireMesures() const
{
    const juce::SpinLock::ScopedLockType verrou (verrouBilan);
    return bilan;
}

juce::AudioProcessorEditor* VexaluneProcessor::createEditor()
{
    return new VexaluneEditor (*this);
}
