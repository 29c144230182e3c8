// Calls through the hook tables (the …Hooks structs): the std::function
// members through which window-free code reaches a window, or a test stands
// in for it. An empty hook is skipped: an action does nothing, a reader gives
// its value type's default or the fallback stated at the call, and a hook
// that stands in for the outside world runs the real operation instead.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

template <class R, class... P, class... A>
R callHook(const std::function<R(P...)> &hook, A &&...args)
{
    if (hook)
        return hook(std::forward<A>(args)...);
    if constexpr (!std::is_void_v<R>)
        return R{};
}

template <class R, class... P, class... A>
R callHookOr(std::type_identity_t<R> fallback, const std::function<R(P...)> &hook, A &&...args)
{
    return hook ? hook(std::forward<A>(args)...) : fallback;
}

template <class R, class... P, class F, class... A>
R callHookElse(const std::function<R(P...)> &hook, F &&real, A &&...args)
{
    if (hook)
        return hook(std::forward<A>(args)...);
    return std::forward<F>(real)(std::forward<A>(args)...);
}
