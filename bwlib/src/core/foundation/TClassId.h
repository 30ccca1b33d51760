#pragma once

#include <cstdint>

namespace KS50 {

// A class is identified by the address of a function only it owns (its ClassId unless it says otherwise);
// IsKindOf takes that address as a function pointer (TClassIdFn) or as an integer (TClassIdInt).
using TClassIdFn = void (*)();
using TClassIdInt = uintptr_t;

template <class F>
inline TClassIdFn AsClassId(F* function) {
    return reinterpret_cast<TClassIdFn>(function);
}
inline TClassIdInt AsClassIdInt(TClassIdFn id) { return reinterpret_cast<TClassIdInt>(id); }

// The identifier of class T; a class identified by another function gives its own version of this.
template <class T>
inline TClassIdFn ClassIdOf() {
    return AsClassId(&T::ClassId);
}

}  // namespace KS50

// Inside a class body: gives the class its own identity function.
#define KS50_CLASS_ID \
    static void ClassId() {}
