#pragma once

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <type_traits>
#include <vector>

#include "core/foundation/LogLine.h"

namespace KS50 {

// Ordering used by the lists' sort. Pointers go through std::less so that
// unrelated addresses still compare in a total order. An element type that
// must sort by something other than its own < (a sprite by its depth)
// specialises this next to its declaration.
template <class T>
struct TBwListLess {
    bool operator()(const T& a, const T& b) const { return std::less<T>()(a, b); }
};

// Owned collection behind one polymorphic interface, so holders can hand out
// their children without fixing the container behind them.
template <class T>
class TBwList {
public:
    // One position of one list; the implementations derive their own.
    class TIteratorData {
    public:
        virtual TIteratorData* Clone() const = 0;
        virtual ~TIteratorData() {}
        virtual T& Dereference() = 0;
        virtual const T& DereferenceConst() const = 0;
        virtual TIteratorData& Next() = 0;
        virtual TIteratorData& Previous() = 0;
        virtual bool Equals(const TIteratorData& other) const = 0;
    };

    // Value handle owning one iterator object; copies clone it.
    class TIterator {
    public:
        TIterator() : mData(nullptr) {}
        explicit TIterator(TIteratorData* data) : mData(data) {}
        TIterator(const TIterator& other) : mData(other.mData ? other.mData->Clone() : nullptr) {}
        TIterator(TIterator&& other) noexcept : mData(other.mData) { other.mData = nullptr; }
        ~TIterator() { delete mData; }

        TIterator& operator=(const TIterator& other) {
            if (this != &other) {
                // Clone before deleting so a failed clone leaves this handle intact.
                TIteratorData* copy = other.mData ? other.mData->Clone() : nullptr;
                delete mData;
                mData = copy;
            }
            return *this;
        }
        TIterator& operator=(TIterator&& other) noexcept {
            if (this != &other) {
                delete mData;
                mData = other.mData;
                other.mData = nullptr;
            }
            return *this;
        }

        TIterator& operator++() {
            if (mData) mData->Next();
            return *this;
        }
        TIterator operator++(int) {
            TIterator before(*this);
            ++*this;
            return before;
        }

        T& operator*() const {
            assert(mData);
            return mData->Dereference();
        }
        T* operator->() const { return &**this; }

        bool operator==(const TIterator& other) const {
            if (!mData || !other.mData) return mData == other.mData;
            return mData->Equals(*other.mData);
        }
        bool operator!=(const TIterator& other) const { return !(*this == other); }

        TIteratorData* GetData() const { return mData; }

    private:
        TIteratorData* mData;
    };

    virtual T& front() {
        if (empty()) return EmptyFallback("TBwList::front called on an empty list");
        return *begin();
    }
    virtual T& back() {
        if (empty()) return EmptyFallback("TBwList::back called on an empty list");
        TIterator last = end();
        last.GetData()->Previous();
        return *last;
    }
    virtual TIterator begin() = 0;
    virtual TIterator begin() const = 0;
    virtual TIterator end() = 0;
    virtual TIterator end() const = 0;
    virtual TIterator rbegin() = 0;
    virtual TIterator rbegin() const = 0;
    virtual TIterator rend() = 0;
    virtual TIterator rend() const = 0;
    virtual bool insert(const TIterator& position, const T& value) = 0;
    virtual bool empty() const = 0;
    virtual bool push_back(const T& value) = 0;
    virtual bool push_front(const T& value) = 0;
    virtual bool pop_back() = 0;
    virtual bool pop_front() = 0;
    virtual bool erase(const TIterator& position) = 0;
    virtual bool clear() = 0;
    virtual bool sort() = 0;

    // Copies every element of the other list to the end of this one. A list
    // appended to itself is copied first: walking it while it grows would
    // never reach its end.
    virtual bool Append(const TBwList& other) {
        if (&other == this) {
            std::vector<T> snapshot;
            snapshot.reserve(static_cast<size_t>(size()));
            for (TIterator it = other.begin(); it != other.end(); ++it) snapshot.push_back(*it);
            for (const T& value : snapshot) {
                if (!push_back(value)) return false;
            }
            return true;
        }
        for (TIterator it = other.begin(); it != other.end(); ++it) {
            if (!push_back(*it)) return false;
        }
        return true;
    }

    virtual int32_t size() const = 0;
    virtual bool IsRandomAccess() const = 0;
    virtual ~TBwList() {}

protected:
    // front and back of an empty list have no element to give; callers get a
    // freshly reset default value instead of a read past the storage.
    static T& EmptyFallback(const char* message) {
        LogLine(message);
        if constexpr (std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>) {
            static T sFallback{};
            sFallback = T();
            return sFallback;
        } else {
            std::abort();
        }
    }
};

// The shared body of the list iterators: a position (a list iterator or an
// element pointer) stepped one way or the other. A reverse iterator holds the
// position one after the element it designates, so rbegin can sit on end and
// rend on the first element.
template <class T, class TPos, class TSelf, bool kReverse>
class TBwPositionIter : public TBwList<T>::TIteratorData {
public:
    using TBase = typename TBwList<T>::TIteratorData;

    explicit TBwPositionIter(TPos position) : mPosition(position) {}

    TBase* Clone() const override { return new TSelf(mPosition); }
    T& Dereference() override { return kReverse ? *std::prev(mPosition) : *mPosition; }
    const T& DereferenceConst() const override { return kReverse ? *std::prev(mPosition) : *mPosition; }
    TBase& Next() override {
        if (kReverse)
            --mPosition;
        else
            ++mPosition;
        return *this;
    }
    TBase& Previous() override {
        if (kReverse)
            ++mPosition;
        else
            --mPosition;
        return *this;
    }
    bool Equals(const TBase& other) const override {
        const TSelf* same = dynamic_cast<const TSelf*>(&other);
        return same && same->mPosition == mPosition;
    }

    TPos Position() const { return mPosition; }

private:
    TPos mPosition;
};

}  // namespace KS50
