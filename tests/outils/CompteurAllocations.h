#pragma once

// Counts heap allocations and releases (operator new and delete and, on glibc, the C allocator) made by
// the calling thread while a SurveillanceAllocations is alive. The test binary's global allocator goes
// through it.
namespace essai
{
class SurveillanceAllocations
{
public:
    SurveillanceAllocations();
    ~SurveillanceAllocations();
    int nombre() const;
    int liberations() const;

private:
    bool precedent;
};

// True when malloc, calloc and realloc are counted as well as operator new.
bool allocateurCCompte();
} // namespace essai
