/*
 * Checks that TBwLinkList and TBwVectorList behave alike behind the shared TBwList interface, then
 * tests what differs between them. The typed tests run each body once per implementation, picking
 * the list through ListOf and reading it back through the base class and its TIterator handles.
 * Plain tests follow for the vector list's refusals and for the link list's front operations,
 * erasing and sorting. The helper types count or fail through static members, so a test sets those
 * before it relies on them.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <new>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TBwLinkList.h"
#include "core/foundation/TBwList.h"
#include "core/foundation/TBwVectorList.h"

using KS50::TBwLinkList;
using KS50::TBwList;

namespace {

// Tag type for the typed tests: it names the list template and the answer IsRandomAccess must give
// for it.
struct LinkImpl {
    template <class T>
    using List = TBwLinkList<T>;
    static constexpr bool kRandomAccess = false;
};
struct VectorImpl {
    template <class T>
    using List = TBwVectorList<T>;
    static constexpr bool kRandomAccess = true;
};
// Impl is a dependent name, so the compiler needs both typename and template to read List<T> as a
// type.
template <class Impl, class T>
using ListOf = typename Impl::template List<T>;

std::vector<int> Forward(const TBwList<int>& list) {
    std::vector<int> out;
    for (TBwList<int>::TIterator it = list.begin(); it != list.end(); ++it) out.push_back(*it);
    return out;
}
// Reverse positions also advance with ++, which here steps from the last element towards the
// first.
std::vector<int> Backward(const TBwList<int>& list) {
    std::vector<int> out;
    for (TBwList<int>::TIterator it = list.rbegin(); it != list.rend(); ++it) out.push_back(*it);
    return out;
}
void Fill(TBwList<int>& list, std::initializer_list<int> values) {
    for (int v : values) list.push_back(v);
}

std::vector<std::string> gLog;
void CaptureLog(const char* text) { gLog.push_back(text); }
// Clears the log and installs the hook for one scope. The destructor removes the hook however the
// test leaves, and sets it to null instead of restoring an earlier one.
struct LogCapture {
    LogCapture() {
        gLog.clear();
        KS50::SetLogHook(&CaptureLog);
    }
    ~LogCapture() { KS50::SetLogHook(nullptr); }
};

// Copying throws bad_alloc while armed, standing in for running out of memory.
struct Fragile {
    // Declaring the copy constructor suppresses the implicit move constructor, so while this is
    // set a move of an element throws too. Construction from an int and assignment do not throw.
    static bool sArmed;
    int value = 0;
    Fragile(int v = 0) : value(v) {}
    Fragile(const Fragile& other) : value(other.value) {
        if (sArmed) throw std::bad_alloc();
    }
    Fragile& operator=(const Fragile&) = default;
    bool operator<(const Fragile& other) const { return value < other.value; }
};
bool Fragile::sArmed = false;

// Counts live objects. The implicit copy constructor does not add to the count, so it holds only
// while objects are handled through pointers, as they are here.
struct Tracked {
    static int sAlive;
    Tracked() { ++sAlive; }
    ~Tracked() { --sAlive; }
};
int Tracked::sAlive = 0;

}  // namespace

template <class Impl>
class TBwListBoth : public ::testing::Test {};
using Implementations = ::testing::Types<LinkImpl, VectorImpl>;
TYPED_TEST_SUITE(TBwListBoth, Implementations);

TYPED_TEST(TBwListBoth, EmptyListHasNoElementsInEitherDirection) {
    ListOf<TypeParam, int> list;
    // The const reference selects the const begin and end, while the check on list further down
    // uses the non-const ones.
    const TBwList<int>& view = list;
    EXPECT_TRUE(view.empty());
    EXPECT_EQ(view.size(), 0);
    EXPECT_TRUE(view.begin() == view.end());
    EXPECT_TRUE(view.rbegin() == view.rend());
    EXPECT_TRUE(list.begin() == list.end());
    EXPECT_EQ(view.IsRandomAccess(), TypeParam::kRandomAccess);

    ListOf<TypeParam, int> other;
    EXPECT_TRUE(list.Append(other));
    EXPECT_TRUE(list.empty());
}

TYPED_TEST(TBwListBoth, TraversesForwardAndBackwardWithFrontAndBackAtTheEnds) {
    ListOf<TypeParam, int> list;
    Fill(list, {1, 2, 3});
    EXPECT_EQ(list.size(), 3);
    EXPECT_FALSE(list.empty());
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Backward(list), (std::vector<int>{3, 2, 1}));
    // Comparing addresses, not values, shows that front and the iterator both refer to the stored
    // element and not to a copy.
    EXPECT_EQ(&list.front(), &*list.begin());
    EXPECT_EQ(&list.back(), &*list.rbegin());
    EXPECT_EQ(list.back(), 3);

    // Previous undoes Next in both directions.
    TBwList<int>::TIterator it = list.begin();
    ++it;
    it.GetData()->Previous();
    EXPECT_TRUE(it == list.begin());
    // rend lies one step before the first element, so a single Previous on the reverse position
    // lands on 1.
    TBwList<int>::TIterator rit = list.rend();
    rit.GetData()->Previous();
    EXPECT_EQ(*rit, 1);

    // Writes through any iterator reach the stored element.
    *list.rbegin() = 30;
    list.front() = 10;
    EXPECT_EQ(Forward(list), (std::vector<int>{10, 2, 30}));
}

TYPED_TEST(TBwListBoth, InsertPlacesTheValueBeforeThePosition) {
    ListOf<TypeParam, int> list;
    EXPECT_TRUE(list.insert(list.end(), 2));
    EXPECT_TRUE(list.insert(list.begin(), 1));
    EXPECT_TRUE(list.insert(list.end(), 4));
    // Taken after the earlier inserts, since an insert may move the vector's storage and leave
    // older positions unusable.
    TBwList<int>::TIterator third = list.begin();
    ++third;
    ++third;
    EXPECT_TRUE(list.insert(third, 3));
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3, 4}));

    // A value taken from the list itself, while the storage may grow.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(list.insert(list.begin(), list.back()));
    // Four elements plus eight inserted ones. The last element stays 4 throughout, so each insert
    // puts another 4 at the front.
    EXPECT_EQ(list.size(), 12);
    EXPECT_EQ(list.front(), 4);
    // Backwards the list reads 4, 3, 2, 1 and then the eight inserted 4s, so index 3 holds the
    // original first element.
    EXPECT_EQ(Backward(list)[3], 1);
}

TYPED_TEST(TBwListBoth, AppendKeepsOrderAcrossImplementationsAndDoublesItself) {
    ListOf<TypeParam, int> list;
    Fill(list, {1, 2});
    TBwLinkList<int> linked;
    Fill(linked, {3, 4, 5});
    TBwVectorList<int> vector;
    Fill(vector, {6});

    EXPECT_TRUE(list.Append(linked));
    EXPECT_TRUE(list.Append(vector));
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Forward(linked), (std::vector<int>{3, 4, 5}));

    // Source and target are the same list, so the append has to stop at the six elements present
    // when it began, or it would chase its own end.
    EXPECT_TRUE(list.Append(list));
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
}

TYPED_TEST(TBwListBoth, HandlesCopyTheirPositionAndPostfixReturnsThePositionBefore) {
    ListOf<TypeParam, int> list;
    Fill(list, {1, 2, 3});

    TBwList<int>::TIterator it = list.begin();
    TBwList<int>::TIterator before = it++;
    EXPECT_EQ(*before, 1);
    EXPECT_EQ(*it, 2);

    TBwList<int>::TIterator copy(it);
    ++copy;
    EXPECT_EQ(*it, 2);
    EXPECT_EQ(*copy, 3);

    // Self-assignment must keep the position; a handle that dropped its old data before copying
    // would lose it here.
    TBwList<int>::TIterator& self = it;
    it = self;
    EXPECT_EQ(*it, 2);
    // Both handles now stand at 3. Advancing copy must not carry it along, so assignment has to
    // duplicate the position and not share it.
    it = copy;
    ++copy;
    EXPECT_EQ(*it, 3);
    EXPECT_TRUE(copy == list.end());

    // Handles made without a position hold null data. They equal one another, differ from any
    // placed handle used here, and assigning one empties the target.
    TBwList<int>::TIterator none, alsoNone;
    EXPECT_TRUE(none == alsoNone);
    EXPECT_TRUE(none != it);
    it = none;
    EXPECT_EQ(it.GetData(), nullptr);

    // Forward and reverse positions never compare equal.
    EXPECT_FALSE(list.rend() == list.begin());
}

TYPED_TEST(TBwListBoth, EraseAndPopRemoveTheDesignatedElements) {
    ListOf<TypeParam, int> list;
    Fill(list, {1, 2, 3, 4, 5});
    // Erasing 2 and then 1 takes the front off, and pop_back drops 5, which leaves 3 and 4. The
    // handle is used before any other change to the list.
    TBwList<int>::TIterator second = list.begin();
    ++second;
    EXPECT_TRUE(list.erase(second));
    EXPECT_TRUE(list.erase(list.begin()));
    EXPECT_TRUE(list.pop_back());
    EXPECT_EQ(Forward(list), (std::vector<int>{3, 4}));
    EXPECT_TRUE(list.clear());
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.begin() == list.end());
}

TYPED_TEST(TBwListBoth, MisuseIsLoggedAndRefusedWithoutChangingTheList) {
    LogCapture capture;
    ListOf<TypeParam, int> list;
    EXPECT_FALSE(list.pop_back());
    // On an empty list front and back still return a reference, here to a value of 0, and log the
    // misuse.
    EXPECT_EQ(list.front(), 0);
    EXPECT_EQ(list.back(), 0);
    EXPECT_FALSE(list.erase(list.end()));
    Fill(list, {1, 2});
    EXPECT_FALSE(list.erase(list.end()));
    // A reverse position is refused even though it designates an element; erase and insert accept
    // forward positions only.
    EXPECT_FALSE(list.erase(list.rbegin()));
    EXPECT_FALSE(list.insert(list.rbegin(), 9));
    EXPECT_FALSE(list.insert(TBwList<int>::TIterator(), 9));
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2}));
    // One line per misuse: four on the empty list, counting front and back, and four more once it
    // holds 1 and 2.
    EXPECT_EQ(gLog.size(), 8u);
}

TYPED_TEST(TBwListBoth, OutOfMemoryWhileAddingLeavesTheListUnchanged) {
    ListOf<TypeParam, Fragile> list;
    for (int v : {1, 2, 3}) list.push_back(Fragile(v));
    TBwList<Fragile>::TIterator middle = list.begin();
    ++middle;

    // Armed only after the list is filled, because push_back copies its argument and would already
    // throw there.
    Fragile::sArmed = true;
    EXPECT_THROW(list.push_back(Fragile(9)), std::bad_alloc);
    EXPECT_THROW(list.insert(middle, Fragile(9)), std::bad_alloc);
    EXPECT_THROW(list.insert(list.begin(), Fragile(9)), std::bad_alloc);
    Fragile::sArmed = false;

    std::vector<int> values;
    // Reading the values back catches an insert that shifted some elements before the copy failed.
    for (TBwList<Fragile>::TIterator it = list.begin(); it != list.end(); ++it) values.push_back(it->value);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
}

TYPED_TEST(TBwListBoth, SharedPointersAreReleasedOnceAndRawPointersNeverDeleted) {
    Tracked::sAlive = 0;
    boost::shared_ptr<Tracked> kept(new Tracked);
    {
        // The inner scope destroys the list before the checks that follow it, so they cover its
        // destructor as well.
        ListOf<TypeParam, boost::shared_ptr<Tracked>> list;
        list.push_back(kept);
        for (int i = 0; i < 4; ++i) list.push_back(boost::shared_ptr<Tracked>(new Tracked));
        // One reference is kept and the other is the list's copy. Five objects are alive: the kept
        // one and the four made in the loop.
        EXPECT_EQ(kept.use_count(), 2);
        EXPECT_EQ(Tracked::sAlive, 5);

        TBwList<boost::shared_ptr<Tracked>>::TIterator second = list.begin();
        ++second;
        EXPECT_TRUE(list.erase(second));
        EXPECT_TRUE(list.pop_back());
        EXPECT_EQ(Tracked::sAlive, 3);
        // The first element is the kept object, so erasing it lowers the use count to 1 while the
        // number of live objects stays at 3.
        EXPECT_TRUE(list.erase(list.begin()));
        EXPECT_EQ(kept.use_count(), 1);
        EXPECT_EQ(Tracked::sAlive, 3);
        EXPECT_TRUE(list.clear());
        EXPECT_EQ(Tracked::sAlive, 1);

        list.push_back(kept);
        list.push_back(boost::shared_ptr<Tracked>(new Tracked));
    }
    EXPECT_EQ(Tracked::sAlive, 1);
    EXPECT_EQ(kept.use_count(), 1);

    // These live on the stack, so a list that deleted its raw pointers would destroy them wrongly.
    // The final count of 3 is these two plus the kept object.
    Tracked owned[2];
    {
        ListOf<TypeParam, Tracked*> raw;
        raw.push_back(&owned[0]);
        raw.push_back(&owned[1]);
        raw.erase(raw.begin());
        raw.clear();
        raw.push_back(&owned[0]);
    }
    EXPECT_EQ(Tracked::sAlive, 3);
}

TEST(TBwVectorList, RefusesFrontOperationsAndSortWithoutChange) {
    TBwVectorList<int> list;
    Fill(list, {3, 1, 2});
    // The vector list answers false to these calls and must leave order and content untouched.
    EXPECT_FALSE(list.push_front(0));
    EXPECT_FALSE(list.pop_front());
    EXPECT_FALSE(list.sort());
    EXPECT_EQ(Forward(list), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(list.StorageBegin() == list.begin());
    EXPECT_EQ(&*list.StorageBegin(), &list.front());
}

TEST(TBwLinkList, FrontOperationsAddAndRemoveAtTheStart) {
    TBwLinkList<int> list;
    EXPECT_TRUE(list.push_front(2));
    EXPECT_TRUE(list.push_front(1));
    list.push_back(3);
    EXPECT_TRUE(list.pop_front());
    EXPECT_EQ(Forward(list), (std::vector<int>{2, 3}));
}

TEST(TBwLinkList, ErasingAtAnIteratorLeavesOtherIteratorsValid) {
    TBwLinkList<int> list;
    Fill(list, {1, 2, 3, 4, 5, 6});
    TBwList<int>::TIterator last = list.rbegin();
    for (TBwList<int>::TIterator it = list.begin(); it != list.end();) {
        // The next position is taken before the erase, since the erased element's own handle can
        // no longer be advanced afterwards.
        TBwList<int>::TIterator next = it;
        ++next;
        if (*it % 2 == 0) {
            EXPECT_TRUE(list.erase(it));
        }
        it = next;
    }
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Backward(list), (std::vector<int>{5, 3, 1}));
    // rbegin sits on the sentinel, so it still designates the new last element.
    EXPECT_EQ(*last, 5);
}

namespace {

// Stands in for a sprite: ordered by the depth it was created with. Copies and
// moves are counted so the sort can show it only relinks nodes.
struct Layer {
    static int sCopies;
    int depth;
    char name;
    Layer(int d, char n) : depth(d), name(n) {}
    Layer(const Layer& other) : depth(other.depth), name(other.name) { ++sCopies; }
    // Assignment counts too, so a sort that swapped values between nodes would show up as copies.
    Layer& operator=(const Layer& other) {
        depth = other.depth;
        name = other.name;
        ++sCopies;
        return *this;
    }
    // Only depth takes part, so layers of equal depth tie and their names reveal whether the sort
    // kept their order.
    bool operator<(const Layer& other) const { return depth < other.depth; }
};
int Layer::sCopies = 0;

// Has no ordering of its own; the TBwListLess specialization for shared pointers to it supplies
// one.
struct Node {
    int depth;
    char name;
};

std::string Names(const TBwList<Layer>& list) {
    std::string out;
    for (TBwList<Layer>::TIterator it = list.begin(); it != list.end(); ++it) out += it->name;
    return out;
}

}  // namespace

// Shared-pointer children order by what they point at, as sprites do.
template <>
struct KS50::TBwListLess<boost::shared_ptr<Node>> {
    // The pointer's own less-than does not look at depth, so this compares the nodes instead. Both
    // pointers are dereferenced unchecked and must not be null.
    bool operator()(const boost::shared_ptr<Node>& a, const boost::shared_ptr<Node>& b) const {
        return a->depth < b->depth;
    }
};

TEST(TBwLinkList, SortIsStableAndRelinksNodesWithoutCopying) {
    TBwLinkList<Layer> list;
    // Sorting no elements, and below just one, succeeds and changes nothing.
    EXPECT_TRUE(list.sort());
    EXPECT_TRUE(list.empty());
    list.push_back(Layer(0, 'A'));
    EXPECT_TRUE(list.sort());
    EXPECT_EQ(Names(list), "A");

    for (Layer layer : {Layer(2, 'B'), Layer(0, 'C'), Layer(-1, 'D'), Layer(2, 'E'), Layer(-1, 'F'),
                        Layer(0, 'G'), Layer(1, 'H'), Layer(-5, 'I'), Layer(0, 'J')})
        list.push_back(layer);
    // Indexed by the layer's name character, so 128 slots cover ASCII. It records where each
    // element lives before the sort.
    std::vector<const Layer*> addresses(128, nullptr);
    for (TBwList<Layer>::TIterator it = list.begin(); it != list.end(); ++it) addresses[it->name] = &*it;

    // Filling the list made copies, so the counter restarts just before the sort.
    Layer::sCopies = 0;
    EXPECT_TRUE(list.sort());
    EXPECT_EQ(Layer::sCopies, 0);
    EXPECT_EQ(Names(list), "IDFACGJHBE");
    for (TBwList<Layer>::TIterator it = list.begin(); it != list.end(); ++it)
        EXPECT_EQ(addresses[it->name], &*it) << it->name;
}

TEST(TBwLinkList, SharedPointerChildrenSortByDepthKeepingEqualDepthsInOrder) {
    TBwLinkList<boost::shared_ptr<Node>> children;
    for (Node node : {Node{0, 'A'}, Node{0, 'B'}, Node{-1, 'C'}, Node{0, 'D'}})
        children.push_back(boost::shared_ptr<Node>(new Node(node)));
    EXPECT_TRUE(children.sort());
    std::string order;
    for (TBwList<boost::shared_ptr<Node>>::TIterator it = children.begin(); it != children.end(); ++it)
        order += (*it)->name;
    // C at -1 moves to the front, while A, B and D, all at 0, stay in the order they were added.
    EXPECT_EQ(order, "CABD");
}
