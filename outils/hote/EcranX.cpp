/*
 * Wraps Xlib for the tool. A process-wide error handler turns X errors into counted, queued texts
 * instead of ending the process. A connection class reads a window's geometry and children, grabs
 * the screen pixels under it, and drives the pointer through XTEST. preparer has to run before any
 * other Xlib call so that thread support and the handler are in place. The error count and queue
 * are shared by every connection and guarded by one mutex. Captures decode each channel's mask to
 * turn any true-colour layout into JUCE ARGB.
 */
#include "EcranX.h"

#include <mutex>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace hote
{
namespace x11
{
namespace
{
// Guards both the count and the pending texts, since the handler can be called from any thread
// that makes Xlib requests.
std::mutex verrouErreurs;
juce::StringArray erreursEnAttente;
// This is the total since the start; unlike the texts, prendreErreurs never resets it.
int erreurs = 0;

int noterErreur (Display* d, XErrorEvent* e)
{
    char texte[128] = {}, requete[128] = {};
    XGetErrorText (d, e->error_code, texte, sizeof (texte));
    // Looks up the request's name by its major opcode in Xlib's error database, with "?" when
    // there is none.
    XGetErrorDatabaseText (d, "XRequest", juce::String ((int) e->request_code).toRawUTF8(), "?", requete,
                           sizeof (requete));
    const std::lock_guard<std::mutex> l (verrouErreurs);
    ++erreurs;
    erreursEnAttente.add ("erreur X " + juce::String (texte) + " | requete " + juce::String ((int) e->request_code)
                          + " " + juce::String (requete) + " | ressource 0x"
                          + juce::String::toHexString ((juce::int64) e->resourceid));
    // Xlib ignores the handler's return value; returning normally lets the process go on after the
    // error.
    return 0;
}
} // namespace

void preparer()
{
    // XInitThreads must precede every other Xlib call in the process to take effect.
    XInitThreads();
    XSetErrorHandler (noterErreur);
    if (auto* d = XOpenDisplay (nullptr))
    {
        // Interning with only_if_exists False creates each atom on the server, where it remains
        // after this temporary connection closes.
        for (auto* nom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE" })
            XInternAtom (d, nom, False);
        XCloseDisplay (d);
    }
}

int nombreErreurs()
{
    const std::lock_guard<std::mutex> l (verrouErreurs);
    return erreurs;
}

juce::StringArray prendreErreurs()
{
    const std::lock_guard<std::mutex> l (verrouErreurs);
    juce::StringArray r;
    // Swapping hands back the texts and leaves the queue empty in one locked step.
    r.swapWith (erreursEnAttente);
    return r;
}
} // namespace x11

namespace
{
Display* dpy (void* affichage)
{
    return static_cast<Display*> (affichage);
}

// Bit position and width of a colour mask, to read any true-colour pixel layout.
struct Canal
{
    int decalage = 0, bits = 0;

    // Counts the trailing zero bits for the shift, then the run of ones for the width. For
    // example, mask 0xF800 gives shift 11 and width 5. A zero mask leaves both at 0.
    explicit Canal (unsigned long masque)
    {
        while (masque != 0 && (masque & 1) == 0)
        {
            masque >>= 1;
            ++decalage;
        }
        while ((masque & 1) != 0)
        {
            masque >>= 1;
            ++bits;
        }
    }

    juce::uint8 lire (unsigned long pixel) const
    {
        if (bits == 0)
            return 0;
        const auto v = (pixel >> decalage) & ((1ul << bits) - 1);
        // Scales to 8 bits. Wider channels keep their top 8 bits, and narrower ones are stretched
        // so their maximum maps to 255. With 5 bits, 31 gives 255 and 16 gives 16*255/31 = 131.
        return (juce::uint8) (bits >= 8 ? v >> (bits - 8) : v * 255 / ((1ul << bits) - 1));
    }
};
} // namespace

ConnexionX::ConnexionX() : affichage (XOpenDisplay (nullptr)) {}

// A connection that failed to open holds null and is not closed.
ConnexionX::~ConnexionX()
{
    if (affichage != nullptr)
        XCloseDisplay (dpy (affichage));
}

bool ConnexionX::geometrie (unsigned long fenetre, Geometrie& g) const
{
    if (affichage == nullptr || fenetre == 0)
        return false;
    XWindowAttributes a;
    if (XGetWindowAttributes (dpy (affichage), fenetre, &a) == 0)
        return false;
    int x = 0, y = 0;
    Window enfant = 0;
    // The window's origin is translated into root coordinates, so zone is its position on the
    // screen even when the window is reparented.
    XTranslateCoordinates (dpy (affichage), fenetre, a.root, 0, 0, &x, &y, &enfant);
    g.zone = { x, y, a.width, a.height };
    g.visible = a.map_state == IsViewable;
    return true;
}

std::vector<unsigned long> ConnexionX::enfants (unsigned long fenetre) const
{
    std::vector<unsigned long> liste;
    if (affichage == nullptr || fenetre == 0)
        return liste;
    Window racine = 0, parent = 0, *tableau = nullptr;
    unsigned int n = 0;
    if (XQueryTree (dpy (affichage), fenetre, &racine, &parent, &tableau, &n) != 0 && tableau != nullptr)
    {
        liste.assign (tableau, tableau + n);
        XFree (tableau);
    }
    return liste;
}

juce::Image ConnexionX::capturer (unsigned long fenetre) const
{
    Geometrie g;
    if (! geometrie (fenetre, g) || ! g.visible)
        return {};
    auto* d = dpy (affichage);
    const int ecran = DefaultScreen (d);
    // The zone is clipped to the screen, since XGetImage on the root fails for a rectangle
    // reaching outside it. A window entirely off the screen gives an empty image.
    const auto zone = g.zone.getIntersection ({ 0, 0, DisplayWidth (d, ecran), DisplayHeight (d, ecran) });
    if (zone.isEmpty())
        return {};

    // The root window holds what the screen shows, whichever client drew it.
    XImage* xi = XGetImage (d, RootWindow (d, ecran), zone.getX(), zone.getY(), (unsigned) zone.getWidth(),
                            (unsigned) zone.getHeight(), AllPlanes, ZPixmap);
    if (xi == nullptr)
        return {};
    const Canal r (xi->red_mask), v (xi->green_mask), b (xi->blue_mask);
    juce::Image image (juce::Image::ARGB, zone.getWidth(), zone.getHeight(), false);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < zone.getHeight(); ++y)
            for (int x = 0; x < zone.getWidth(); ++x)
            {
                // Coordinates are relative to the clipped zone, not to the window, so a window
                // partly off the screen yields only its visible part.
                const auto p = XGetPixel (xi, x, y);
                pixels.setPixelColour (x, y, juce::Colour (r.lire (p), v.lire (p), b.lire (p)));
            }
    }
    // The XImage is freed only after every pixel has been copied into the JUCE image.
    XDestroyImage (xi);
    return image;
}

bool ConnexionX::deplacerSouris (unsigned long fenetre, juce::Point<int> point)
{
    Geometrie g;
    int evenement = 0, erreur = 0, majeure = 0, mineure = 0;
    // Fails when the window has no readable geometry or the server lacks XTEST. The point is then
    // offset by the window's screen origin.
    if (! geometrie (fenetre, g) || ! XTestQueryExtension (dpy (affichage), &evenement, &erreur, &majeure, &mineure))
        return false;
    const auto p = g.zone.getPosition() + point;
    XTestFakeMotionEvent (dpy (affichage), DefaultScreen (dpy (affichage)), p.x, p.y, CurrentTime);
    // XSync flushes the fake event and waits until the server has handled it, so a following
    // button event happens at the new position.
    XSync (dpy (affichage), False);
    return true;
}

bool ConnexionX::bouton (bool enfonce)
{
    if (affichage == nullptr)
        return false;
    // Presses or releases button 1 wherever the pointer is, with no target window.
    XTestFakeButtonEvent (dpy (affichage), Button1, enfonce ? True : False, CurrentTime);
    XSync (dpy (affichage), False);
    return true;
}
} // namespace hote
