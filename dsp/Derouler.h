#pragma once

#include <cstddef>
#include <utility>

// Loops over a compile-time count written out in full, so that per-stage locals stay in registers.
namespace vexalune::derouler
{
template <typename F, size_t... K>
inline void suite (F& f, std::index_sequence<K...>)
{
    (f (std::integral_constant<size_t, K> {}), ...);
}

// Calls f(K) for K = 0 .. N − 1, each K a compile-time constant.
template <size_t N, typename F>
inline void pour (F&& f)
{
    suite (f, std::make_index_sequence<N> {});
}
} // namespace vexalune::derouler
