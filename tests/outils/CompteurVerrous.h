#pragma once

// Counts the blocking locks (pthread mutexes and read-write locks: JUCE's CriticalSection, std::mutex)
// taken by the calling thread while a SurveillanceVerrous is alive. The test binary's lock functions go
// through it on glibc; elsewhere nothing is counted.
namespace essai
{
class SurveillanceVerrous
{
public:
    SurveillanceVerrous();
    ~SurveillanceVerrous();
    int nombre() const;

private:
    bool precedent;
};

// True when the locks are counted on this platform.
bool verrousComptes();
} // namespace essai
