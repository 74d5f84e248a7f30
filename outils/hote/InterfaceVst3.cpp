/*
 * Reads the VST3 factory of a bundle's module directly, maps layout names to VST3 speaker
 * arrangements, and asks a component's audio processor to accept an exact pair of arrangements.
 * module finds the binary under Contents. cheminPourJuce picks what to hand JUCE on each platform.
 * lireUsine loads the library itself, queries IPluginFactory and, when present, IPluginFactory2,
 * and releases both before the library is closed.
 */
#include "InterfaceVst3.h"

#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wconversion", "-Wsign-conversion",
                                     "-Wunused-parameter", "-Wzero-as-null-pointer-constant", "-Wextra-semi")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vstspeaker.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <cstring>

namespace hote
{
namespace
{
juce::String texte (const char* c, size_t taille)
{
    // The SDK's fixed-size char fields need no terminator when full, so strnlen stops at the
    // array's size.
    return juce::String::fromUTF8 (c, (int) strnlen (c, taille));
}

// The class ID in its written form, the same on every platform: on Windows the SDK keeps the first
// three fields in COM's byte order.
juce::String hexadecimal (const Steinberg::TUID id)
{
    unsigned char octets[16];
    std::memcpy (octets, id, 16);
#if COM_COMPATIBLE
    // Reversing the first four-byte field and the next two two-byte fields turns COM's byte order
    // back into the written order. The last eight bytes are the same either way.
    std::reverse (octets, octets + 4);
    std::reverse (octets + 4, octets + 6);
    std::reverse (octets + 6, octets + 8);
#endif
    // A spacing of 0 gives 32 hex digits with no separators.
    return juce::String::toHexString (octets, 16, 0).toUpperCase();
}

// The module inside the bundle: Contents/<arch>-linux/<name>.so, or Contents/<arch>-win/<name>.vst3.
#if JUCE_WINDOWS
constexpr const char* dossiersModule = "*-win";
constexpr const char* fichiersModule = "*.vst3";
#else
constexpr const char* dossiersModule = "*-linux";
constexpr const char* fichiersModule = "*.so";
#endif

juce::File module (const juce::File& bundle)
{
    // Returns the first matching file in the first matching folder. If several architectures are
    // present, which one comes first depends on findChildFiles's order.
    for (const auto& dossier :
         bundle.getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, dossiersModule))
        for (const auto& fichier : dossier.findChildFiles (juce::File::findFiles, false, fichiersModule))
            return fichier;
    return {};
}
} // namespace

juce::File cheminPourJuce (const juce::File& bundle)
{
#if JUCE_WINDOWS
    return module (bundle);
#else
    return bundle;
#endif
}

bool lireUsine (const juce::File& bundle, UsineVst3& usine, juce::String& erreur)
{
    using namespace Steinberg;

    const auto binaire = module (bundle);
    juce::DynamicLibrary bibliotheque;
    // An empty File means no module was found under Contents.
    if (binaire == juce::File() || ! bibliotheque.open (binaire.getFullPathName()))
    {
        erreur = "module introuvable dans " + bundle.getFullPathName();
        return false;
    }
    using FonctionUsine = IPluginFactory*(PLUGIN_API*) ();
    auto obtenir = reinterpret_cast<FonctionUsine> (bibliotheque.getFunction ("GetPluginFactory"));
    // `bibliotheque` keeps the module loaded until the function returns, so every factory call and
    // release below runs while the code is still in memory.
    IPluginFactory* u = obtenir != nullptr ? obtenir() : nullptr;
    if (u == nullptr)
    {
        erreur = "GetPluginFactory absent ou vide";
        return false;
    }

    PFactoryInfo info;
    u->getFactoryInfo (&info);
    usine.fabricant = texte (info.vendor, sizeof (info.vendor));
    usine.site = texte (info.url, sizeof (info.url));
    usine.courriel = texte (info.email, sizeof (info.email));
    usine.unicode = (info.flags & PFactoryInfo::kUnicode) != 0;

    IPluginFactory2* u2 = nullptr;
    // IPluginFactory2 is optional. Without it, the sub-categories, vendor, version and SDK fields
    // of each class stay empty.
    if (u->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&u2)) != kResultOk)
        u2 = nullptr;

    for (int32 i = 0; i < u->countClasses(); ++i)
    {
        ClasseVst3 c;
        PClassInfo ci;
        // A class whose getClassInfo fails is still pushed with empty strings, so positions in
        // `classes` match the factory's class indices.
        if (u->getClassInfo (i, &ci) == kResultOk)
        {
            c.categorie = texte (ci.category, sizeof (ci.category));
            c.nom = texte (ci.name, sizeof (ci.name));
            c.identifiant = hexadecimal (ci.cid);
        }
        PClassInfo2 c2;
        if (u2 != nullptr && u2->getClassInfo2 (i, &c2) == kResultOk)
        {
            c.sousCategories = texte (c2.subCategories, sizeof (c2.subCategories));
            c.fabricant = texte (c2.vendor, sizeof (c2.vendor));
            c.version = texte (c2.version, sizeof (c2.version));
            c.sdk = texte (c2.sdkVersion, sizeof (c2.sdkVersion));
        }
        usine.classes.push_back (c);
    }

    if (u2 != nullptr)
        u2->release();
    u->release();
    return true;
}

uint64_t disposition (const juce::String& nom)
{
    using namespace Steinberg::Vst::SpeakerArr;
    if (nom == "mono")
        return kMono;
    if (nom == "stereo")
        return kStereo;
    if (nom == "5.1")
        return k51;
    // Any other name, "aucune" included, gives kEmpty.
    return kEmpty;
}

bool essayerDisposition (void* composant, uint64_t entree, uint64_t sortie)
{
    using namespace Steinberg;
    auto* c = static_cast<Vst::IComponent*> (composant);
    Vst::IAudioProcessor* p = nullptr;
    if (c == nullptr || c->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&p)) != kResultOk
        || p == nullptr)
        return false;

    Vst::SpeakerArrangement e = entree, s = sortie;
    // Exactly one bus is offered each way, and only kResultTrue counts as acceptance.
    bool accepte = p->setBusArrangements (&e, 1, &s, 1) == kResultTrue;
    if (accepte)
    {
        Vst::SpeakerArrangement vueEntree = 0, vueSortie = 0;
        // A component can answer kResultTrue yet settle on other arrangements, so both are read
        // back and compared with what was offered.
        accepte = p->getBusArrangement (Vst::kInput, 0, vueEntree) == kResultTrue
                  && p->getBusArrangement (Vst::kOutput, 0, vueSortie) == kResultTrue && vueEntree == entree
                  && vueSortie == sortie;
    }
    // A successful queryInterface added a reference to p, so it is released whatever the outcome.
    p->release();
    return accepte;
}
} // namespace hote
