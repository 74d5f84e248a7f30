// libFuzzer's entry: the target chosen by VEXALUNE_FUZZ_CIBLE (fuzz/CMakeLists.txt).
#include "fuzz/Cibles.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* donnees, size_t taille)
{
    return vexalune::fuzz::VEXALUNE_FUZZ_CIBLE (donnees, taille);
}
