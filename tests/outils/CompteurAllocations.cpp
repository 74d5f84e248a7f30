/*
 * Replaces the global operator new and delete, and on glibc without ASan or TSan also malloc,
 * calloc, realloc and free, so that allocations and releases are counted while a
 * SurveillanceAllocations object lives. The flag and both counters are thread_local, so only the
 * thread that created the watcher is counted. Its constructor zeroes the counts and switches
 * counting on; its destructor puts back the previous flag. allocateurCCompte reports whether the C
 * allocator is among the counted calls.
 */
#include "CompteurAllocations.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
// Per-thread state: allocations made by audio or library threads never enter the counts.
thread_local bool surveille = false;
thread_local int compte = 0;
thread_local int liberes = 0;

inline void noter() noexcept
{
    if (surveille)
        ++compte;
}

inline void noterLiberation (void* p) noexcept
{
    if (surveille && p != nullptr)
        ++liberes;
}

void* allouer (std::size_t n)
{
    noter();
    // Size 0 is raised to 1 so that every new returns a distinct non-null pointer.
    if (void* p = std::malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void* allouerAligne (std::size_t n, std::align_val_t a)
{
    noter();
    // posix_memalign needs an alignment of at least sizeof(void*), so smaller requested alignments
    // are raised to it.
    const auto alignement = std::max ((std::size_t) a, sizeof (void*));
    void* p = nullptr;
    if (posix_memalign (&p, alignement, n == 0 ? 1 : n) == 0)
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t n)
{
    return allouer (n);
}
void* operator new[] (std::size_t n)
{
    return allouer (n);
}
void* operator new (std::size_t n, const std::nothrow_t&) noexcept
{
    // The nothrow forms return null on failure instead of throwing.
    noter();
    return std::malloc (n == 0 ? 1 : n);
}
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept
{
    noter();
    return std::malloc (n == 0 ? 1 : n);
}
void* operator new (std::size_t n, std::align_val_t a)
{
    return allouerAligne (n, a);
}
void* operator new[] (std::size_t n, std::align_val_t a)
{
    return allouerAligne (n, a);
}
void operator delete (void* p) noexcept
{
    // Deleting null is allowed and is not counted as a release.
    noterLiberation (p);
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    noterLiberation (p);
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    noterLiberation (p);
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    noterLiberation (p);
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    noterLiberation (p);
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    noterLiberation (p);
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    noterLiberation (p);
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    noterLiberation (p);
    std::free (p);
}

// JUCE's own buffers use malloc directly: on glibc the C allocator is counted too.
#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    // Forwarding to glibc's internal entry points lets the real allocator do the work without
    // calling back into these wrappers.
    void* malloc (std::size_t n)
    {
        noter();
        return __libc_malloc (n);
    }
    void* calloc (std::size_t n, std::size_t taille)
    {
        noter();
        return __libc_calloc (n, taille);
    }
    void* realloc (void* p, std::size_t n)
    {
        noter();
        return __libc_realloc (p, n);
    }
    void __libc_free (void*);
    void free (void* p)
    {
        noterLiberation (p);
        __libc_free (p);
    }
}
// True only when the C allocator wrappers above are compiled in.
constexpr bool cCompte = true;
#else
constexpr bool cCompte = false;
#endif

namespace essai
{
// Saving the previous flag means a watcher that ends inside another leaves counting on for the
// outer one.
SurveillanceAllocations::SurveillanceAllocations() : precedent (surveille)
{
    compte = 0;
    liberes = 0;
    surveille = true;
}

SurveillanceAllocations::~SurveillanceAllocations()
{
    // The counts are left as they are, so they stay readable until the next watcher zeroes them.
    surveille = precedent;
}

int SurveillanceAllocations::nombre() const
{
    return compte;
}

int SurveillanceAllocations::liberations() const
{
    return liberes;
}

// Tells a test whether allocations that go straight through malloc are part of the count.
bool allocateurCCompte()
{
    return cCompte;
}
} // namespace essai
