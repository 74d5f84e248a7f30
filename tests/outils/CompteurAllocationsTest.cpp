/*
 * Checks that a SurveillanceAllocations counts only the thread that created it. Another thread
 * allocates and frees a vector while the watcher is alive, and that leaves both counts at zero;
 * this thread's own new, make_unique and malloc then show up.
 */
#include "CompteurAllocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

TEST (CompteurAllocations, compteSeulementLeFilSurveille)
{
    std::atomic<int> etape { 0 };
    std::thread autre (
        [&]
        {
            while (etape.load() != 1)
                std::this_thread::yield();
            {
                std::vector<int> v (100);
                (void) v;
            }
            etape = 2;
        });

    int pendantAutre = 0, pendantCeFil = 0, liberationsAutre = 0, liberationsCeFil = 0;
    {
        essai::SurveillanceAllocations s;
        // The handshake makes the other thread allocate inside the watched window, so a zero count
        // shows it was ignored rather than missed.
        etape = 1;
        while (etape.load() != 2)
            std::this_thread::yield();
        pendantAutre = s.nombre();
        liberationsAutre = s.liberations();
        auto p = std::make_unique<std::vector<double>> (64);
        void* c = std::malloc (64);
        std::free (c);
        p.reset();
        pendantCeFil = s.nombre();
        liberationsCeFil = s.liberations();
    }
    autre.join();
    EXPECT_EQ (pendantAutre, 0);
    EXPECT_EQ (liberationsAutre, 0);
    // At least two from new (the vector object and its storage), plus one for malloc when the C
    // allocator is counted.
    EXPECT_GE (pendantCeFil, essai::allocateurCCompte() ? 3 : 2);
    EXPECT_GE (liberationsCeFil, essai::allocateurCCompte() ? 3 : 2);
}
