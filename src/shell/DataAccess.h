#pragma once

#include <type_traits>

// The data module's table and field members may be objects or pointers; this reaches the object
// either way.
template <class T> decltype(auto) Deref(T& member) {
    if constexpr (std::is_pointer_v<std::remove_reference_t<T>>)
        return *member;
    else
        return (member);
}
