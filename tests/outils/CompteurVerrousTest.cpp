/*
 * Checks that only this thread's blocking locks are counted. A mutex taken on another thread adds
 * nothing, the std::mutex and CriticalSection here add one each, and a SpinLock try-lock adds
 * nothing.
 */
#include "CompteurVerrous.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

TEST (CompteurVerrous, compteLesVerrousDeCeFilSeulement)
{
    if (! essai::verrousComptes())
        GTEST_SKIP() << "locks are not counted on this platform";

    std::mutex m;
    juce::CriticalSection section;
    juce::SpinLock rotation;
    int ceFil = 0, autreFil = 0, sansAttente = 0;
    {
        essai::SurveillanceVerrous s;
        std::thread ([&] { const std::lock_guard<std::mutex> v (m); }).join();
        autreFil = s.nombre();
        {
            const std::lock_guard<std::mutex> v (m);
        }
        {
            const juce::ScopedLock v (section);
        }
        ceFil = s.nombre();
        {
            const juce::SpinLock::ScopedTryLockType v (rotation);
        }
        sansAttente = s.nombre() - ceFil;
    }
    EXPECT_EQ (autreFil, 0);
    // Two: one for the std::mutex and one for the CriticalSection; unlocking is not counted.
    EXPECT_EQ (ceFil, 2);
    EXPECT_EQ (sansAttente, 0);
}
