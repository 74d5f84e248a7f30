// Which bus layouts the plug-in accepts, asked through the VST3 interface itself with the component
// deactivated, as a host does before it sets a track's channels up. "aucune" is an empty arrangement:
// a missing bus.
#include "InterfaceVst3.h"
#include "Session.h"
#include "Sortie.h"

namespace hote
{
namespace
{
// The plug-in's VST3 component, through JUCE's extensions visitor.
struct Composant : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override { pointeur = client.getIComponentPtr(); }
    void* pointeur = nullptr;
};
} // namespace

bool Session::testerBus()
{
    instance->releaseResources();
    prepare = false;

    Composant visiteur;
    instance->getExtensions (visiteur);
    void* composant = visiteur.pointeur;
    if (composant == nullptr)
    {
        ecrireErreur ("composant VST3 inaccessible");
        return false;
    }
    const std::pair<const char*, const char*> essais[] = {
        { "mono", "mono" },     { "stereo", "stereo" }, { "mono", "stereo" }, { "stereo", "mono" },
        { "aucune", "stereo" }, { "stereo", "aucune" }, { "5.1", "5.1" },
    };
    for (const auto& [entree, sortie] : essais)
    {
        const bool accepte = essayerDisposition (composant, disposition (entree), disposition (sortie));
        ecrire (juce::String ("bus ") + entree + " -> " + sortie + ": " + (accepte ? "accepte" : "refuse"));
    }

    // Back to the layout this session uses; the next action prepares the plug-in again.
    const auto courante = config.canaux == 1 ? "mono" : "stereo";
    essayerDisposition (composant, disposition (courante), disposition (courante));
    return true;
}
} // namespace hote
