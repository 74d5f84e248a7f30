#include "CompteurAllocations.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool surveille = false;
thread_local int compte = 0;

void* allouer (std::size_t taille)
{
    if (surveille)
        ++compte;
    if (void* p = std::malloc (taille == 0 ? 1 : taille))
        return p;
    throw std::bad_alloc();
}

void* allouerAligne (std::size_t taille, std::align_val_t alignement)
{
    if (surveille)
        ++compte;
    const auto a = static_cast<std::size_t> (alignement);
    if (void* p = std::aligned_alloc (a, (taille + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t t) { return allouer (t); }
void* operator new[] (std::size_t t) { return allouer (t); }
void* operator new (std::size_t t, const std::nothrow_t&) noexcept { try { return allouer (t); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t t, const std::nothrow_t&) noexcept { try { return allouer (t); } catch (...) { return nullptr; } }
void* operator new (std::size_t t, std::align_val_t a) { return allouerAligne (t, a); }
void* operator new[] (std::size_t t, std::align_val_t a) { return allouerAligne (t, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace essais
{
SurveillanceAllocations::SurveillanceAllocations() : precedent (surveille)
{
    compte = 0;
    surveille = true;
}

SurveillanceAllocations::~SurveillanceAllocations()
{
    surveille = precedent;
}

int SurveillanceAllocations::nombre() const
{
    return compte;
}
} // namespace essais
