#pragma once
// The installed object of a seam (GameHooks and the like): the one a later
// part installed, or the class's own do-nothing defaults. Get never answers
// null; Install(null) puts the defaults back and answers what was installed.

namespace lantern_works {

template <class T>
class InstalledSeam {
public:
    T& Get() { return current ? *current : Defaults(); }
    T* Install(T* next) {
        T* previous = current ? current : &Defaults();
        current = next == &Defaults() ? nullptr : next;
        return previous;
    }

private:
    static T& Defaults() {
        static T defaults;
        return defaults;
    }

    T* current = nullptr;
};

}  // namespace lantern_works
