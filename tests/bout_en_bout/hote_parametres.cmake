# The 34 parameters as a host sees them on a fresh instance, in layout order, then the host's bypass:
# name, unit label, normalised default with its text, and a current value equal to the default.
# Skewed defaults are ((default - start) / (end - start))^skew with skew = ln 0.5 / ln ((centre - start) / (end - start)),
# computed independently: Volume 0.8^1.9434 = 0.6481, Low Shelf Freq (70/470)^(ln 0.5 / ln (90/470)) = 0.4500,
# bell frequencies at 250, 1000, 4000 Hz over 30..18000 centred on 735 Hz = 0.3897, 0.5353, 0.7238,
# bell Q 1 over 0.3..8 centred on 1.55 = 0.4008, High Shelf Freq 8000 over 1500..18000 centred on 5200 = 0.6493.
include(${CMAKE_CURRENT_LIST_DIR}/hote_commun.cmake)

set(table
  "Volume|dB|0.6481|0.0"
  "Low Cut||0.0000|Off"
  "Low Cut Slope||0.0000|12 dB/oct"
  "High Cut||1.0000|Off"
  "High Cut Slope||0.0000|12 dB/oct"
  "Low Shelf Freq||0.4500|100 Hz"
  "Low Shelf Gain|dB|0.5000|0.0"
  "Bell 1 Freq||0.3897|250 Hz"
  "Bell 1 Gain|dB|0.5000|0.0"
  "Bell 1 Q||0.4008|1.00"
  "Bell 2 Freq||0.5353|1000 Hz"
  "Bell 2 Gain|dB|0.5000|0.0"
  "Bell 2 Q||0.4008|1.00"
  "Bell 3 Freq||0.7238|4.00 kHz"
  "Bell 3 Gain|dB|0.5000|0.0"
  "Bell 3 Q||0.4008|1.00"
  "High Shelf Freq||0.6493|8.00 kHz"
  "High Shelf Gain|dB|0.5000|0.0"
  "Phase||0.0000|Zero Latency"
  "Comp||0.0000|Off"
  "Threshold|dB|0.5500|-18.0"
  "Ratio||0.5000|4.0:1"
  "Attack|ms|0.5000|10"
  "Release|ms|0.5000|120"
  "Make-Up|dB|0.0000|0.0"
  "Mix|%|1.0000|100"
  "Bell 1 Dynamic||0.0000|Off"
  "Bell 1 Threshold|dB|0.5000|-30.0"
  "Bell 2 Dynamic||0.0000|Off"
  "Bell 2 Threshold|dB|0.5000|-30.0"
  "Bell 3 Dynamic||0.0000|Off"
  "Bell 3 Threshold|dB|0.5000|-30.0"
  "Pan||0.5000|C"
  "Instrument||0.0000|Auto")

lancer_hote(sortie --parametres)
exiger(sortie "parametres: 35 (contournement de l'hote compris)\n")

set(index 0)
foreach(ligne IN LISTS table)
  string(REPLACE "|" ";" champs "${ligne}")
  list(GET champs 0 nom)
  list(GET champs 1 label)
  list(GET champs 2 defaut)
  list(GET champs 3 texte)
  exiger(sortie "parametre ${index} | \"${nom}\" | \"${label}\" | defaut ${defaut} \"${texte}\" | courant ${defaut} \"${texte}\" | pas ")
  math(EXPR index "${index} + 1")
endforeach()

# The last one is the host's bypass, which the plug-in's wrapper adds; none of the 34 is taken for it.
extraire(sortie "parametre ([0-9]+) [^\n]*\\| contournement\n" contournement)
if(NOT contournement EQUAL 34)
  message(FATAL_ERROR "bypass at ${contournement}, expected 34")
endif()
string(REGEX MATCHALL "\\| contournement" tous "${sortie}")
list(LENGTH tous n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "${n} bypass parameters")
endif()

# Choice and switch parameters show their number of steps: the host can offer their texts.
foreach(attendu "\"Low Cut Slope\" [^\n]*\\| pas 2\n" "\"Phase\" [^\n]*\\| pas 2\n" "\"Comp\" [^\n]*\\| pas 2\n"
                "\"Instrument\" [^\n]*\\| pas 13\n")
  extraire(sortie "${attendu}" trouve)
endforeach()
