/*
 * Counts, per thread, the blocking lock calls made while a SurveillanceVerrous is alive. On glibc
 * without sanitizers, the three pthread lock functions defined here stand in for glibc's. Each one
 * bumps a thread_local counter while watching and then forwards to glibc's own function, found
 * with dlsym(RTLD_NEXT). Elsewhere nothing is intercepted and verrousComptes returns false.
 */
#include "CompteurVerrous.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool surveille = false;
thread_local int compte = 0;

inline void noter() noexcept
{
    if (surveille)
        ++compte;
}
} // namespace

#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
namespace
{
// glibc's own functions, found behind ours on first use.
template <typename Fonction>
Fonction reelle (Fonction& cache, const char* nom) noexcept
{
    // The lookup runs on the first call only; its result stays in the caller's static pointer.
    if (cache == nullptr)
        cache = reinterpret_cast<Fonction> (dlsym (RTLD_NEXT, nom));
    return cache;
}

int (*mutexReel) (pthread_mutex_t*) = nullptr;
int (*lectureReelle) (pthread_rwlock_t*) = nullptr;
int (*ecritureReelle) (pthread_rwlock_t*) = nullptr;
} // namespace

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m) noexcept
    {
        noter();
        return reelle (mutexReel, "pthread_mutex_lock") (m);
    }
    int pthread_rwlock_rdlock (pthread_rwlock_t* v) noexcept
    {
        noter();
        return reelle (lectureReelle, "pthread_rwlock_rdlock") (v);
    }
    int pthread_rwlock_wrlock (pthread_rwlock_t* v) noexcept
    {
        noter();
        return reelle (ecritureReelle, "pthread_rwlock_wrlock") (v);
    }
}
constexpr bool comptes = true;
#else
constexpr bool comptes = false;
#endif

namespace essai
{
// The old flag is kept and put back on destruction, but the count is reset, so a nested watcher
// zeroes the outer one's count.
SurveillanceVerrous::SurveillanceVerrous() : precedent (surveille)
{
    compte = 0;
    surveille = true;
}

SurveillanceVerrous::~SurveillanceVerrous()
{
    surveille = precedent;
}

int SurveillanceVerrous::nombre() const
{
    return compte;
}

bool verrousComptes()
{
    return comptes;
}
} // namespace essai
