// The help text: every option and action of the tool.
#include "LigneCommande.h"

namespace hote
{
// Returns the usage text the tool prints. The body is one raw string literal, so its line breaks
// and the column alignment of the option descriptions come out exactly as written, with no
// escapes. The value in parentheses at the end of a setting's line is its default, such as 48000
// Hz, blocks of 512, seed 1, two channels and a two-second signal. The text ends with the exit
// codes: 0 on success, 1 for an invalid command line, 2 when an action fails.
juce::String texteAide()
{
    // juce::String's plain const char* constructor is meant for ASCII text. The French text here
    // has accented letters and guillemets, so it is read as UTF-8 through fromUTF8, which requires
    // the source file and the literal's encoding to be UTF-8. The text starts right after the
    // opening delimiter, so it has no leading blank line, and it ends with a newline before the
    // closing delimiter. Option names and the "clé: valeur" keys are ASCII; only the descriptions
    // use accents.
    return juce::String::fromUTF8 (R"(vexalune_hote : hôte VST3 sans fenêtre qui charge un bundle et le fait travailler.

Usage : vexalune_hote [BUNDLE.vst3] [réglages] actions...

Les actions s'exécutent dans l'ordre donné ; les réglages valent pour toute la commande.
La sortie est faite de lignes « clé: valeur » aux mots-clés ASCII, faciles à lire par un script ; ce que
l'hôte apprend du plug-in en chemin est daté : « [t s] ... ».

Actions :
  --identite              nom, fabricant, version, catégorie, chaîne SDK, classes, bus, latence
  --bus                   dispositions de bus acceptées ou refusées (composant désactivé)
  --parametres            chaque paramètre : nom, étiquette, défaut, valeur et texte courants
  --latence               latence annoncée à l'hôte (après les messages en attente et 0,1 s de
                          boucle de messages ; après un réglage ou un état chargé, attend jusqu'à
                          1,5 s que le plug-in en annonce une autre)
  --regler NOM=TEXTE      règle un paramètre par son texte (NOM : nom ou numéro)
  --regler-norm NOM=V     règle un paramètre par sa valeur normalisée (0 à 1)
  --piste NOM             donne le nom de piste comme un hôte (updateTrackProperties)
  --sauver FICHIER        enregistre l'état que l'hôte garde pour le plug-in
  --charger FICHIER       rend cet état au plug-in
  --sauver-composant FICHIER
                          enregistre l'état propre du composant VST3 (IComponent::getState), les
                          octets qu'un hôte garde dans un projet
  --charger-composant FICHIER
                          rend de tels octets au composant (IComponent::setState), puis au contrôleur
  --generer FICHIER.wav   écrit le signal d'entrée (sans plug-in)
  --rendre FICHIER.wav    fait passer le signal par le plug-in, hors temps réel, et donne les niveaux
  --jouer SECONDES        fait tourner le plug-in en temps réel (le signal en boucle), boucle de
                          messages vivante, en signalant les changements de paramètres et de latence ;
                          donne ensuite le plus long tour de la boucle de messages (temps de
                          processeur) et la mémoire la plus haute du processus
  --fenetre SECONDES      ouvre l'éditeur du plug-in (la vue VST3 qu'un hôte intègre) dans une vraie
                          fenêtre, le signal joué en temps réel, puis la ferme pendant que l'audio tourne ;
                          donne la taille de la vue, la durée de fermeture et la mémoire du processus
  --comparer A.wav B.wav  écart maximal entre deux fichiers (sans plug-in)

Réglages :
  --frequence HZ          fréquence d'échantillonnage (48000 ; un WAV d'entrée impose la sienne)
  --bloc N | MIN:MAX      taille de bloc fixe, ou tirée au hasard à chaque bloc (512)
  --graine N              graine du hasard (blocs, bruit) (1)
  --canaux 1|2            disposition mono -> mono ou stéréo -> stéréo (2)
  --transport lecture|arret|aucun
                          tête de lecture en lecture, à l'arrêt, ou absente (lecture)
  --signal SIGNAL         FICHIER.wav, ou somme de sinus:HZ[:DBFS], bruit[:DBFS], impulsion[:DBFS],
                          silence, jointe par '+' (sinus:1000:-12)
  --duree SECONDES        durée d'un signal généré (2)
  --port-reseau libre|N   base des ports du réseau d'instances (MORVELL_PORT_ESSAI) ;
                          libre : un port libre, pour ne rencontrer aucun meneur
  --balayer NOM=BAS:HAUT:HZ
                          à chaque bloc de --jouer et --rendre, règle le paramètre comme une
                          automation d'hôte : une sinusoïde entre deux textes, HZ cycles par seconde
  --fenetres MS[:DEPUIS]  après --jouer et --rendre, efficace de la sortie la plus basse et la plus
                          haute sur des fenêtres de MS ms, à partir de DEPUIS secondes (0)
  --ouvertures N          chaque --fenetre ouvre et ferme la fenêtre N fois, l'audio continu (1)
  --xvfb                  lance un affichage X virtuel privé (Xvfb) pour la commande ; sinon DISPLAY
  --theme sombre|clair    thème du bureau que voit le plug-in (gtk-theme de GSettings) ; un bureau
                          qui a un démon XSETTINGS impose le sien

Événements de chaque --jouer et de chaque ouverture de --fenetre (secondes depuis son début ; pour
une fenêtre, depuis que la vue est à l'écran) :
  --piste-a T:NOM         change le nom de piste
  --arret-a T             arrête le transport
  --lecture-a T           relance le transport
  --regler-a T:NOM=TEXTE  règle un paramètre
  --souris-a T:X,Y        amène le pointeur au point (X, Y) de la fenêtre (fenêtre seulement)
  --clic-a T:X,Y          clic gauche au point (X, Y) de la fenêtre (fenêtre seulement)
  --double-clic-a T:X,Y   double clic gauche au point (X, Y) de la fenêtre (fenêtre seulement)
  --glisser-a T:X1,Y1:X2,Y2
                          appuie au point (X1, Y1), glisse jusqu'à (X2, Y2) en dix pas, relâche
                          (fenêtre seulement)
  --capture-a T:F.png     enregistre en PNG ce que l'écran montre de la fenêtre (fenêtre seulement)
  --taille-a T:LxH        demande cette taille pour la fenêtre, comme un coin qu'on tire (fenêtre seulement)

Code de sortie : 0 réussite, 1 ligne de commande invalide, 2 échec d'une action.
)");
}
} // namespace hote
