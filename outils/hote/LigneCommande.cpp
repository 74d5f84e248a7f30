/*
 * Turns the command-line arguments into a Configuration. The one bare argument is the bundle path.
 * Options either set run parameters, append timed events to `echeances`, or append actions to
 * `actions` in the order given. Each value is checked against its range, and the first bad
 * argument stops parsing with a message in `erreur`. After all arguments are read, the whole is
 * checked: at least one action, a bundle when an action needs the plug-in, and a window when an
 * event needs one.
 */
#include "LigneCommande.h"

#include <cmath>
#include <cstdlib>

namespace hote
{
namespace
{
// The whole text must be a finite number.
bool lireNombre (const juce::String& texte, double& valeur)
{
    // Trimming first lets " 12 " through. strtod must then consume every remaining character, so
    // "12abc" fails, and "inf", "nan" or an overflowing "1e999" fail the finiteness test.
    const auto s = texte.trim().toStdString();
    if (s.empty())
        return false;
    char* fin = nullptr;
    valeur = std::strtod (s.c_str(), &fin);
    return fin != nullptr && *fin == '\0' && std::isfinite (valeur);
}

bool lireEntier (const juce::String& texte, juce::int64 minimum, juce::int64 maximum, juce::int64& valeur)
{
    double v = 0.0;
    // Integers are parsed as doubles, so "48e3" is taken as 48000 while "2.5" is refused. Bounds
    // are compared as doubles, and whole numbers up to 2^52, the seed's upper bound, are exact
    // there.
    if (! lireNombre (texte, v) || v != std::floor (v) || v < (double) minimum || v > (double) maximum)
        return false;
    valeur = (juce::int64) v;
    return true;
}

// "AVANT<sep>APRES" with both sides present.
bool couper (const juce::String& texte, juce::juce_wchar separateur, juce::String& avant, juce::String& apres)
{
    const int i = texte.indexOfChar (separateur);
    // An index of -1 means there is no separator, 0 means the left side is empty, and the last
    // position means the right side is empty. The split is at the first separator, so "1.5:a:b"
    // gives "1.5" and "a:b".
    if (i <= 0 || i == texte.length() - 1)
        return false;
    avant = texte.substring (0, i);
    apres = texte.substring (i + 1);
    return true;
}

bool lireInstant (const juce::String& texte, double& instant)
{
    // Instants are seconds from the start of a run; zero is allowed.
    return lireNombre (texte, instant) && instant >= 0.0;
}

// "A<sep>B", two whole numbers within bounds.
bool lirePaire (const juce::String& texte, juce::juce_wchar separateur, juce::int64 minimum, juce::int64 maximum,
                int& a, int& b)
{
    juce::String avant, apres;
    juce::int64 x = 0, y = 0;
    if (! couper (texte, separateur, avant, apres) || ! lireEntier (avant, minimum, maximum, x)
        || ! lireEntier (apres, minimum, maximum, y))
        return false;
    // Callers pass bounds no wider than 0..8192, which fit in an int.
    a = (int) x;
    b = (int) y;
    return true;
}
} // namespace

bool analyserLigne (const juce::StringArray& arguments, Configuration& c, juce::String& erreur)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto option = arguments[i];
        juce::String v;
        // Moves to the next argument and stores it in v. When none is left, it sets "attend une
        // valeur" and fails. Where the call sits inside a test followed by refuser, refuser's
        // message replaces that one and quotes an empty value.
        auto valeur = [&]
        {
            if (i + 1 >= arguments.size())
            {
                erreur = option + " attend une valeur";
                return false;
            }
            v = arguments[++i];
            return true;
        };
        auto refuser = [&]
        {
            erreur = "valeur invalide pour " + option + " : \"" + v + "\"";
            return false;
        };
        // Appends an action whose text is the following argument when avecValeur is set, and empty
        // otherwise. When avecValeur is false it always succeeds, which is why those branches
        // ignore its result.
        auto action = [&] (Action::Genre genre, bool avecValeur)
        {
            if (avecValeur && ! valeur())
                return false;
            c.actions.push_back ({ genre, v, {}, 0.0 });
            return true;
        };

        // The first bare argument becomes the bundle path; a second bare argument is an error.
        if (! option.startsWith ("--"))
        {
            if (c.bundle.isNotEmpty())
            {
                erreur = "argument inattendu : \"" + option + "\"";
                return false;
            }
            c.bundle = option;
        }
        else if (option == "--frequence")
        {
            // The rate must lie between 8 kHz and 768 kHz, both included. frequenceDonnee records
            // that it was set explicitly.
            if (! valeur() || ! lireNombre (v, c.frequence) || c.frequence < 8000.0 || c.frequence > 768000.0)
                return refuser();
            c.frequenceDonnee = true;
        }
        else if (option == "--bloc")
        {
            if (! valeur())
                return false;
            juce::String a, b;
            juce::int64 min = 0, max = 0;
            // "64:512" gives a range of block sizes and must have min ≤ max. A single "256" sets
            // both bounds to 256. Sizes run from 1 to 65536.
            if (couper (v, ':', a, b))
            {
                if (! lireEntier (a, 1, 65536, min) || ! lireEntier (b, 1, 65536, max) || min > max)
                    return refuser();
            }
            else if (! lireEntier (v, 1, 65536, min))
            {
                return refuser();
            }
            else
            {
                max = min;
            }
            c.blocMin = (int) min;
            c.blocMax = (int) max;
        }
        else if (option == "--graine")
        {
            // The seed runs from 0 to 2^52.
            if (! valeur() || ! lireEntier (v, 0, (juce::int64) 1 << 52, c.graine))
                return refuser();
        }
        else if (option == "--canaux")
        {
            juce::int64 n = 0;
            if (! valeur() || ! lireEntier (v, 1, 2, n))
                return refuser();
            c.canaux = (int) n;
        }
        else if (option == "--transport")
        {
            if (! valeur())
                return false;
            if (v == "lecture")
                c.transport = Transport::lecture;
            else if (v == "arret")
                c.transport = Transport::arret;
            else if (v == "aucun")
                c.transport = Transport::aucun;
            else
                return refuser();
        }
        else if (option == "--signal")
        {
            if (! valeur() || v.isEmpty())
                return refuser();
            c.signal = v;
        }
        else if (option == "--duree")
        {
            if (! valeur() || ! lireNombre (v, c.duree) || c.duree <= 0.0 || c.duree > 3600.0)
                return refuser();
        }
        else if (option == "--port-reseau")
        {
            juce::int64 port = 0;
            // "libre" or a port from 1025 to 65530 is accepted, and the text is stored as typed.
            if (! valeur() || (v != "libre" && ! lireEntier (v, 1025, 65530, port)))
                return refuser();
            c.portReseau = v;
        }
        else if (option == "--piste-a" || option == "--regler-a")
        {
            if (! valeur())
                return false;
            // "2.5:gain=0.3" gives instant 2.5, name "gain" and value "0.3" for --regler-a. For
            // --piste-a, the name is everything after the first colon, further colons included.
            Echeance e { option == "--piste-a" ? Echeance::Genre::piste : Echeance::Genre::regler, 0.0, {}, {} };
            juce::String instant, reste;
            if (! couper (v, ':', instant, reste) || ! lireInstant (instant, e.instant))
                return refuser();
            if (e.genre == Echeance::Genre::piste)
                e.nom = reste;
            else if (! couper (reste, '=', e.nom, e.valeur))
                return refuser();
            c.echeances.push_back (e);
        }
        else if (option == "--balayer")
        {
            if (! valeur())
                return false;
            Balayage b;
            juce::String valeurs;
            if (! couper (v, '=', b.nom, valeurs))
                return refuser();
            juce::StringArray parties;
            // "gain=0:1:0.5" yields low "0", high "1" and a sweep rate of 0.5. The rate must be
            // above 0 and at most 1000, while the two ends stay text. Exactly three parts are
            // required.
            parties.addTokens (valeurs, ":", "");
            if (parties.size() != 3 || parties[0].isEmpty() || parties[1].isEmpty()
                || ! lireNombre (parties[2], b.frequence) || b.frequence <= 0.0 || b.frequence > 1000.0)
                return refuser();
            b.bas = parties[0];
            b.haut = parties[1];
            c.balayages.push_back (b);
        }
        else if (option == "--fenetres")
        {
            if (! valeur())
                return false;
            // ms starts as the whole value. A colon makes couper replace ms with its left side and
            // read the right side as the start instant, so "10:2" means 10 ms windows from 2 s.
            // "10" leaves fenetreDebut as it was, and "10:" fails later because ms stays "10:".
            // Window lengths run from 0.1 to 10000 ms.
            juce::String ms = v, depuis;
            if (couper (v, ':', ms, depuis) && ! lireInstant (depuis, c.fenetreDebut))
                return refuser();
            if (! lireNombre (ms, c.fenetreMs) || c.fenetreMs < 0.1 || c.fenetreMs > 10000.0)
                return refuser();
        }
        else if (option == "--souris-a" || option == "--clic-a" || option == "--double-clic-a"
                 || option == "--glisser-a" || option == "--capture-a" || option == "--taille-a")
        {
            if (! valeur())
                return false;
            Echeance e {};
            // The last alternative, --taille-a, is the fallback of the chain.
            e.genre = option == "--souris-a"        ? Echeance::Genre::souris
                      : option == "--clic-a"        ? Echeance::Genre::clic
                      : option == "--double-clic-a" ? Echeance::Genre::doubleClic
                      : option == "--glisser-a"     ? Echeance::Genre::glisser
                      : option == "--capture-a"     ? Echeance::Genre::capture
                                                    : Echeance::Genre::taille;
            juce::String instant, reste, depart, arrivee;
            if (! couper (v, ':', instant, reste) || ! lireInstant (instant, e.instant))
                return refuser();
            if (e.genre == Echeance::Genre::capture)
                e.nom = reste;
            else if (e.genre == Echeance::Genre::taille)
            {
                // "1:800x600" resizes to 800 by 600 at 1 s. Lowercasing also accepts "800X600".
                // Each side runs from 1 to 8192.
                if (! lirePaire (reste.toLowerCase(), 'x', 1, 8192, e.x, e.y))
                    return refuser();
            }
            else if (e.genre == Echeance::Genre::glisser)
            {
                // "2:10,20:300,40" drags at 2 s from 10,20 to 300,40, each coordinate from 0 to
                // 8192. --capture-a keeps the rest as a name, and the other window events read one
                // x,y point.
                if (! couper (reste, ':', depart, arrivee) || ! lirePaire (depart, ',', 0, 8192, e.x, e.y)
                    || ! lirePaire (arrivee, ',', 0, 8192, e.x2, e.y2))
                    return refuser();
            }
            else if (! lirePaire (reste, ',', 0, 8192, e.x, e.y))
                return refuser();
            c.echeances.push_back (e);
        }
        else if (option == "--ouvertures")
        {
            juce::int64 n = 0;
            if (! valeur() || ! lireEntier (v, 1, 1000, n))
                return refuser();
            c.ouvertures = (int) n;
        }
        else if (option == "--xvfb")
        {
            c.xvfb = true;
        }
        else if (option == "--theme")
        {
            if (! valeur())
                return false;
            if (v == "sombre")
                c.theme = Theme::sombre;
            else if (v == "clair")
                c.theme = Theme::clair;
            else
                return refuser();
        }
        else if (option == "--arret-a" || option == "--lecture-a")
        {
            // Transport events take only an instant.
            Echeance e { option == "--arret-a" ? Echeance::Genre::arret : Echeance::Genre::lecture, 0.0, {}, {} };
            if (! valeur() || ! lireInstant (v, e.instant))
                return refuser();
            c.echeances.push_back (e);
        }
        else if (option == "--identite")
        {
            action (Action::Genre::identite, false);
        }
        else if (option == "--bus")
        {
            action (Action::Genre::bus, false);
        }
        else if (option == "--parametres")
        {
            action (Action::Genre::parametres, false);
        }
        else if (option == "--latence")
        {
            action (Action::Genre::latence, false);
        }
        else if (option == "--regler" || option == "--regler-norm")
        {
            if (! valeur())
                return false;
            // "--regler gain=-6" keeps the value as text. --regler-norm also requires a number
            // from 0 to 1.
            Action a { option == "--regler" ? Action::Genre::regler : Action::Genre::reglerNormalise, {}, {}, 0.0 };
            if (! couper (v, '=', a.premier, a.second))
                return refuser();
            double n = 0.0;
            if (a.genre == Action::Genre::reglerNormalise && (! lireNombre (a.second, n) || n < 0.0 || n > 1.0))
                return refuser();
            c.actions.push_back (a);
        }
        else if (option == "--piste")
        {
            if (! valeur() || v.isEmpty())
                return refuser();
            c.actions.push_back ({ Action::Genre::piste, v, {}, 0.0 });
        }
        else if (option == "--sauver")
        {
            if (! action (Action::Genre::sauver, true))
                return false;
        }
        else if (option == "--charger")
        {
            if (! action (Action::Genre::charger, true))
                return false;
        }
        else if (option == "--sauver-composant")
        {
            if (! action (Action::Genre::sauverComposant, true))
                return false;
        }
        else if (option == "--charger-composant")
        {
            if (! action (Action::Genre::chargerComposant, true))
                return false;
        }
        else if (option == "--generer")
        {
            if (! action (Action::Genre::generer, true))
                return false;
        }
        else if (option == "--rendre")
        {
            if (! action (Action::Genre::rendre, true))
                return false;
        }
        else if (option == "--jouer")
        {
            Action a { Action::Genre::jouer, {}, {}, 0.0 };
            // Durations must be above 0 and at most 3600 s, the same range as --fenetre.
            if (! valeur() || ! lireNombre (v, a.secondes) || a.secondes <= 0.0 || a.secondes > 3600.0)
                return refuser();
            c.actions.push_back (a);
        }
        else if (option == "--fenetre")
        {
            Action a { Action::Genre::fenetre, {}, {}, 0.0 };
            if (! valeur() || ! lireNombre (v, a.secondes) || a.secondes <= 0.0 || a.secondes > 3600.0)
                return refuser();
            c.actions.push_back (a);
        }
        else if (option == "--comparer")
        {
            // --comparer consumes the next two arguments.
            Action a { Action::Genre::comparer, {}, {}, 0.0 };
            if (! valeur())
                return false;
            a.premier = v;
            if (! valeur())
                return false;
            a.second = v;
            c.actions.push_back (a);
        }
        else
        {
            erreur = "option inconnue : " + option;
            return false;
        }
    }

    // Parameters alone are not enough; at least one action is needed.
    if (c.actions.empty())
    {
        erreur = "aucune action demandee";
        return false;
    }
    for (const auto& a : c.actions)
    {
        // Every action that reports needing the plug-in requires a bundle path.
        if (a.veutPlugin() && c.bundle.isEmpty())
        {
            erreur = "cette commande a besoin du chemin du bundle .vst3";
            return false;
        }
    }
    for (const auto& e : c.echeances)
    {
        // A window event is accepted only when the actions open a window.
        if (e.veutFenetre() && ! c.ouvreFenetre())
        {
            erreur = "les evenements de fenetre (souris, clic, capture, taille) demandent --fenetre";
            return false;
        }
    }
    return true;
}
} // namespace hote
