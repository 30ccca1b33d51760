#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "core/foundation/TBwList.h"

template <class T>
class TBwVectorListIter : public KS50::TBwPositionIter<T, T*, TBwVectorListIter<T>, false> {
public:
    using KS50::TBwPositionIter<T, T*, TBwVectorListIter<T>, false>::TBwPositionIter;
};

template <class T>
class TBwVectorListReverseIter : public KS50::TBwPositionIter<T, T*, TBwVectorListReverseIter<T>, true> {
public:
    using KS50::TBwPositionIter<T, T*, TBwVectorListReverseIter<T>, true>::TBwPositionIter;
};

// Contiguous storage: only adds and removes at the back or at an iterator,
// and keeps the order it is given (no sort).
template <class T>
class TBwVectorList : public KS50::TBwList<T> {
public:
    using TIterator = typename KS50::TBwList<T>::TIterator;

    TBwVectorList() = default;

    TIterator begin() override { return Forward(Start()); }
    TIterator begin() const override { return Forward(Start()); }
    TIterator end() override { return Forward(Finish()); }
    TIterator end() const override { return Forward(Finish()); }
    TIterator rbegin() override { return Reverse(Finish()); }
    TIterator rbegin() const override { return Reverse(Finish()); }
    TIterator rend() override { return Reverse(Start()); }
    TIterator rend() const override { return Reverse(Start()); }

    // std::vector grows into new storage before touching the old, so a failed
    // allocation leaves the elements as they were.
    bool insert(const TIterator& position, const T& value) override {
        const ptrdiff_t index = IndexOf(position, true);
        if (index < 0) {
            KS50::LogLine("TBwVectorList::insert needs a forward iterator of the list");
            return false;
        }
        mItems.insert(mItems.begin() + index, value);
        return true;
    }
    bool empty() const override { return mItems.empty(); }
    bool push_back(const T& value) override {
        mItems.push_back(value);
        return true;
    }
    bool push_front(const T&) override { return false; }
    bool pop_back() override {
        if (mItems.empty()) {
            KS50::LogLine("TBwVectorList::pop_back called on an empty list");
            return false;
        }
        mItems.pop_back();
        return true;
    }
    bool pop_front() override { return false; }
    bool erase(const TIterator& position) override {
        const ptrdiff_t index = IndexOf(position, false);
        if (index < 0) {
            KS50::LogLine("TBwVectorList::erase needs a forward iterator at an element of the list");
            return false;
        }
        mItems.erase(mItems.begin() + index);
        return true;
    }
    bool clear() override {
        mItems.clear();
        return true;
    }
    bool sort() override { return false; }
    int32_t size() const override { return static_cast<int32_t>(mItems.size()); }
    bool IsRandomAccess() const override { return true; }

    virtual TIterator StorageBegin() { return Forward(Start()); }

private:
    // The handle hands out writable elements even from a read-only list.
    T* Start() const { return const_cast<T*>(mItems.data()); }
    T* Finish() const { return Start() + mItems.size(); }

    static TIterator Forward(T* element) { return TIterator(new TBwVectorListIter<T>(element)); }
    static TIterator Reverse(T* base) { return TIterator(new TBwVectorListReverseIter<T>(base)); }

    // Index of the element a forward handle of this list points at, or -1 when
    // the handle is of another kind or outside the storage (end only when allowed).
    ptrdiff_t IndexOf(const TIterator& handle, bool allowEnd) const {
        const TBwVectorListIter<T>* it = dynamic_cast<const TBwVectorListIter<T>*>(handle.GetData());
        if (!it) return -1;
        const T* element = it->Position();
        std::less<const T*> before;
        if (before(element, Start())) return -1;
        if (allowEnd ? before(Finish(), element) : !before(element, Finish())) return -1;
        return element - Start();
    }

    std::vector<T> mItems;
};
