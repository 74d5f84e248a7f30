#include "CompteurAllocations.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST (CompteurAllocations, compteSeulementLeFilSurveille)
{
    essais::SurveillanceAllocations s;
    std::thread autre ([] { std::vector<int> v (100); (void) v; });
    autre.join();
    const int avant = s.nombre();
    auto p = std::make_unique<std::vector<double>> (64);
    EXPECT_EQ (s.nombre() - avant, 2);
}
