// What reading a frame of about 1 MiB costs the network's reader thread, by kind of content: the frames a
// hostile leader could send, next to an ordinary setting. The message thread never pays this.
#include "reseau/ConnexionReseau.h"
#include "reseau/Json.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr size_t tailleMax = (size_t) morvell::reseau::ConnexionReseau::tailleMaxCharge;

std::string avecCles (int n)
{
    std::string texte = R"({"type": "regler", "parametre": "volume", "brut": -20.0)";
    for (int i = 0; i < n; ++i)
        texte += ",\"" + juce::String::toHexString (i).toStdString() + "\":0";
    return texte + "}";
}

std::string contenu (int genre)
{
    switch (genre)
    {
        case 0: return R"({"type": "regler", "parametre": "volume", "brut": -6.0})";
        case 1:
        {
            std::string t = R"({"type": "regler", "parametre": "volume", "brut": -6.0})";
            t.resize (tailleMax, ' ');
            return t;
        }
        case 2: return R"({"type": "mesures", "x": ")" + std::string (tailleMax - 40, 'a') + "\"}";
        case 3: return avecCles (100000);
        case 4: return avecCles (4000);
        default:
        {
            std::string t = R"({"type": "mesures", "x": [0)";
            while (t.size() < tailleMax - 8)
                t += ",1";
            return t + "]}";
        }
    }
}

void lectureTrame (benchmark::State& etat)
{
    const auto texte = contenu ((int) etat.range (0));
    const juce::MemoryBlock charge (texte.data(), texte.size());
    for (auto _ : etat)
        benchmark::DoNotOptimize (morvell::reseau::blocVersJson (charge));
    etat.SetBytesProcessed ((int64_t) etat.iterations() * (int64_t) texte.size());
}
} // namespace

// 0 an ordinary setting; 1 a setting padded to 1 MiB; 2 a 1 MiB string; 3 100000 keys (refused);
// 4 4000 different keys in one object that no message names (read and dropped); 5 half a million numbers.
BENCHMARK (lectureTrame)->DenseRange (0, 5)->Unit (benchmark::kMillisecond);
