/*
 * Puts a std::list behind the TBwList interface. Positions travel as TIterator handles, each
 * owning a heap object that wraps one std::list iterator; insert and erase unwrap the handle again
 * through PositionOf and refuse one of the wrong kind. Changes that cannot be made are logged and
 * return false. Since nodes do not move, a handle stays good until its own element is removed.
 */
#pragma once

#include <iterator>
#include <list>

#include "core/foundation/TBwList.h"

namespace KS50 {

template <class T>
class TBwLinkListIter
    : public TBwPositionIter<T, typename std::list<T>::iterator, TBwLinkListIter<T>, false> {
public:
    using TBwPositionIter<T, typename std::list<T>::iterator, TBwLinkListIter<T>, false>::TBwPositionIter;
};

// A type of its own, not a flag on the forward one, so that PositionOf can tell the two apart and
// Equals never matches a forward with a reverse position.
template <class T>
class TBwLinkListReverseIter
    : public TBwPositionIter<T, typename std::list<T>::iterator, TBwLinkListReverseIter<T>, true> {
public:
    using TBwPositionIter<T, typename std::list<T>::iterator, TBwLinkListReverseIter<T>,
                          true>::TBwPositionIter;
};

template <class T>
class TBwLinkList : public TBwList<T> {
public:
    using TIterator = typename TBwList<T>::TIterator;

    TBwLinkList() = default;

    // Straight to the element, without an iterator object on the heap.
    T& front() override {
        // Logged under the base class's name, as TBwList::front does; the caller gets a reset
        // default value, or the program aborts where T cannot be default-constructed and assigned.
        if (mItems.empty()) return TBwList<T>::EmptyFallback("TBwList::front called on an empty list");
        return mItems.front();
    }
    T& back() override {
        if (mItems.empty()) return TBwList<T>::EmptyFallback("TBwList::back called on an empty list");
        return mItems.back();
    }
    TIterator begin() override { return Forward(mItems.begin()); }
    TIterator begin() const override { return Forward(Items().begin()); }
    TIterator end() override { return Forward(mItems.end()); }
    TIterator end() const override { return Forward(Items().end()); }
    // Built on end because a reverse position designates the element before it. With 1, 2, 3 in
    // the list, rbegin holds end and reads 3; two steps on it holds the 2 and reads 1; one more
    // and it equals rend.
    TIterator rbegin() override { return Reverse(mItems.end()); }
    TIterator rbegin() const override { return Reverse(Items().end()); }
    TIterator rend() override { return Reverse(mItems.begin()); }
    TIterator rend() const override { return Reverse(Items().begin()); }

    // std::list builds the node before linking it, so a failed allocation
    // leaves the list as it was.
    bool insert(const TIterator& position, const T& value) override {
        const TBwLinkListIter<T>* at = PositionOf(position);
        if (!at) {
            LogLine("TBwLinkList::insert needs a forward iterator of the list");
            return false;
        }
        // The value goes in before the position, so end appends, also to an empty list. Only the
        // handle's type was checked: the position must belong to this list.
        mItems.insert(at->Position(), value);
        return true;
    }
    bool empty() const override { return mItems.empty(); }
    bool push_back(const T& value) override {
        mItems.push_back(value);
        return true;
    }
    bool push_front(const T& value) override {
        mItems.push_front(value);
        return true;
    }
    bool pop_back() override {
        if (mItems.empty()) {
            LogLine("TBwLinkList::pop_back called on an empty list");
            return false;
        }
        mItems.pop_back();
        return true;
    }
    bool pop_front() override {
        if (mItems.empty()) {
            LogLine("TBwLinkList::pop_front called on an empty list");
            return false;
        }
        mItems.pop_front();
        return true;
    }
    bool erase(const TIterator& position) override {
        const TBwLinkListIter<T>* at = PositionOf(position);
        // Unlike insert, end is refused here, as it has no element to remove.
        if (!at || at->Position() == mItems.end()) {
            LogLine("TBwLinkList::erase needs a forward iterator at an element of the list");
            return false;
        }
        // The caller's handle is left on a removed element and must not be stepped, compared or
        // read afterwards; handles on other elements stay usable.
        mItems.erase(at->Position());
        return true;
    }
    bool clear() override {
        mItems.clear();
        return true;
    }
    // std::list::sort is a stable merge sort that relinks the nodes; no
    // element is copied and iterators stay on their elements.
    bool sort() override {
        mItems.sort(TBwListLess<T>());
        return true;
    }
    int32_t size() const override { return static_cast<int32_t>(mItems.size()); }
    bool IsRandomAccess() const override { return false; }

    // The list itself, for walks that cannot afford an iterator object and
    // virtual calls per element.
    std::list<T>& GetItems() { return mItems; }

private:
    using TPosition = typename std::list<T>::iterator;

    // The handle hands out writable elements even from a read-only list.
    std::list<T>& Items() const { return const_cast<std::list<T>&>(mItems); }

    // The new object belongs to the returned handle, which deletes it.
    static TIterator Forward(TPosition position) { return TIterator(new TBwLinkListIter<T>(position)); }
    static TIterator Reverse(TPosition base) { return TIterator(new TBwLinkListReverseIter<T>(base)); }
    // Null for an empty handle, a reverse iterator or another list type's iterator, so callers
    // need one check for all three.
    static const TBwLinkListIter<T>* PositionOf(const TIterator& handle) {
        return dynamic_cast<const TBwLinkListIter<T>*>(handle.GetData());
    }

    std::list<T> mItems;
};

}  // namespace KS50
