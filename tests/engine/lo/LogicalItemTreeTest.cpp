/*
 * Runs a red-black tree beside a std::multimap through random steps and compares the two after
 * each one, then pins down duplicates, letter case and node lifetime in a small fixed case.
 * Mismatch judges the structure, the count and the in-order contents, while ModelSuccessor
 * predicts which element an erase must answer. Elements are ordered by name alone, so their ids
 * tell equal names apart. A counter of live elements shows that erased nodes stay allocated until
 * Clear.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/lo/LogicalItemTree.h"

using lantern_works::rb_tree;

namespace {

// An element that counts its live copies, so a test sees when nodes are freed.
struct Named {
    std::string name;
    int id = 0;

    // Each constructor has to count, this one included, because the destructor takes one off
    // however the object was made.
    Named() { ++Alive(); }
    Named(std::string n, int i) : name(std::move(n)), id(i) { ++Alive(); }
    Named(const Named& other) : name(other.name), id(other.id) { ++Alive(); }
    // Assignment leaves the counter alone, since both objects are already alive.
    Named& operator=(const Named&) = default;
    ~Named() { --Alive(); }

    // A static inside the function is set up on first use, so the counter is ready even for an
    // element built during static initialisation, such as one inside the tree's sentinel node.
    static int& Alive() {
        static int alive = 0;
        return alive;
    }

    struct Less {
        // The comparison is case-sensitive and ignores the id, so "DOOR", "Door" and "door" are
        // three names, while two "door" elements are equal whatever their ids.
        bool operator()(const Named& a, const Named& b) const { return a.name < b.name; }
    };
};

typedef rb_tree<Named, Named::Less> Tree;
typedef Tree::node Node;
typedef std::multimap<std::string, int> Model;

// The black height of the subtree; checks the red-black rules and the links on the way.
int BlackHeight(const Node* at, std::string& fault) {
    // A nil leaf counts as one black. A lone black root therefore gives 1 + 1 = 2, and a red node
    // over two leaves gives 1.
    if (Tree::IsNil(at)) return 1;
    for (const Node* child : {at->left, at->right}) {
        // The parent of a nil child is not compared: one sentinel is shared by all leaves and
        // links to itself.
        if (!Tree::IsNil(child) && child->parent != at)
            fault = "a child's parent link is wrong at " + at->value.name;
        if (at->color == Tree::kRed && child->color == Tree::kRed)
            fault = "a red child of a red node at " + at->value.name;
    }
    const int left = BlackHeight(at->left, fault);
    const int right = BlackHeight(at->right, fault);
    // The walk goes on after a fault, so a later one may overwrite the text. That is enough for
    // the caller, which needs just a non-empty string.
    if (left != right) fault = "unequal black heights at " + at->value.name;
    return left + (at->color == Tree::kBlack ? 1 : 0);
}

std::vector<std::pair<std::string, int>> InOrder(const Tree& tree) {
    std::vector<std::pair<std::string, int>> walked;
    for (Node* at = tree.First(); !Tree::IsNil(at); at = Tree::Next(at))
        walked.emplace_back(at->value.name, at->value.id);
    return walked;
}

// Checks the tree against the model; "" when they agree.
std::string Mismatch(const Tree& tree, const Model& model) {
    std::string fault;
    const Node* nil = Tree::NIL;
    // The sentinel is checked before anything else because the walks below stop at it; a sentinel
    // with stray links could mislead them.
    if (nil != &lantern_works::rb_node<Named>::NIL_OBJECT || nil->color != Tree::kBlack || nil->left != nil ||
        nil->right != nil || nil->parent != nil) {
        return "the sentinel is not black with links to itself";
    }
    if (tree.GetRoot()->color != Tree::kBlack) return "the root is red";
    // In an empty tree the root is the sentinel itself, which is black and so passes the colour
    // check too.
    if (!Tree::IsNil(tree.GetRoot()) && !Tree::IsNil(tree.GetRoot()->parent)) return "the root has a parent";
    BlackHeight(tree.GetRoot(), fault);
    if (!fault.empty()) return fault;
    if (tree.Count() != static_cast<int32_t>(model.size())) return "the count differs";
    // Equal names keep their order of insertion, as in the multimap.
    if (InOrder(tree) != std::vector<std::pair<std::string, int>>(model.begin(), model.end()))
        return "the in-order walk differs";
    return "";
}

// What the model holds after the pair of this node; {"", -1} at the end.
std::pair<std::string, int> ModelSuccessor(Model& model, const Named& value, bool erase) {
    auto range = model.equal_range(value.name);
    auto at = range.first;
    while (at != range.second && at->second != value.id) ++at;
    // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns a
    // value. The return below it then keeps std::next away from the end of the range.
    EXPECT_NE(at, range.second) << value.name << " " << value.id;
    if (at == range.second) return {"", -1};
    auto next = std::next(at);
    // The successor is copied before the erase makes the iterator invalid. It may have the same
    // name: with door 1 and door 3 stored in that order, erasing door 1 answers door 3.
    const std::pair<std::string, int> successor =
        next == model.end() ? std::make_pair(std::string(), -1) : std::make_pair(next->first, next->second);
    if (erase) model.erase(at);
    return successor;
}

std::pair<std::string, int> ValueOf(const Node* at) {
    // Nil becomes the same {"", -1} that ModelSuccessor uses for the end. Ids in the random test
    // start at 0, so no stored element looks like it.
    return Tree::IsNil(at) ? std::make_pair(std::string(), -1) : std::make_pair(at->value.name, at->value.id);
}

}  // namespace

// Inserts, both erases and lookups in a random order, on few names that differ
// in case and repeat, each step checked against a multimap.
TEST(LogicalItemTreeTest, ARandomSequenceKeepsTheRulesAndTheMultimapsContents) {
    const std::vector<std::string> names = {
        "door", "Door", "DOOR", "key", "Key", "a", "b", "lamp_on_the_table", "lamp", "z", "door_", "m"};
    // The fixed seed makes a failing step repeatable. The plain modulo helps too, as the standard
    // distributions may give different numbers in different libraries.
    std::mt19937 random(42);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // Counts are taken relative to this, since elements such as the sentinel's may already be
    // alive.
    const int aliveBefore = Named::Alive();
    {
        Tree tree;
        Model model;
        int nextId = 0;
        size_t erased = 0;
        for (int step = 0; step < 4000; ++step) {
            const std::string& name = names[pick(names.size())];
            // Of 20 values, 9 insert, 4 erase by name, 3 erase by node and 4 look up, so the tree
            // tends to grow. An empty model forces an insert, because erasing by node needs a node
            // to pick.
            const size_t op = pick(20);
            std::string what;
            if (op < 9 || model.empty()) {
                what = "insert " + name;
                // This local is gone by the end of the branch, so the live count below sees just
                // the copy in the node.
                const Named value(name, nextId++);
                Node* added = tree.Insert(value);
                ASSERT_EQ(ValueOf(added), std::make_pair(value.name, value.id));
                model.emplace(value.name, value.id);
            } else if (op < 13) {
                what = "erase item " + name;
                Node* found = tree.Find(Named(name, -1));
                if (Tree::IsNil(found)) {
                    ASSERT_EQ(model.count(name), 0u) << what;
                    ASSERT_TRUE(Tree::IsNil(tree.EraseItem(Named(name, -1)))) << what;
                } else {
                    // The node erased is the one Find answers.
                    const auto expected = ModelSuccessor(model, found->value, true);
                    // The model gave up its pair first, while the found value could be read.
                    // EraseItem searches again and must reach the same one among equal names, or
                    // the successors or the walks would differ.
                    ASSERT_EQ(ValueOf(tree.EraseItem(Named(name, -1))), expected) << what;
                    ++erased;
                }
            } else if (op < 16) {
                // The previous step proved that the tree and the model have equal counts, so this
                // many steps from First cannot run into nil.
                size_t index = pick(model.size());
                Node* at = tree.First();
                while (index--) at = Tree::Next(at);
                what = "erase node " + at->value.name;
                const auto expected = ModelSuccessor(model, at->value, true);
                ASSERT_EQ(ValueOf(tree.EraseNode(at)), expected) << what;
                ++erased;
            } else {
                what = "find " + name;
                Node* found = tree.Find(Named(name, -1));
                if (model.count(name) == 0) {
                    ASSERT_TRUE(Tree::IsNil(found)) << what;
                } else {
                    ASSERT_FALSE(Tree::IsNil(found)) << what;
                    ASSERT_EQ(found->value.name, name) << what;
                }
            }
            ASSERT_EQ(Mismatch(tree, model), "") << "step " << step << ": " << what;
            ASSERT_EQ(tree.ErasedNodes().size(), erased) << "erased nodes are parked";
            // Ids are handed out once per insert, so nextId is the number of nodes ever made.
            // After 10 inserts and 4 erases, 10 elements are still alive.
            ASSERT_EQ(Named::Alive() - aliveBefore, nextId) << "no node is freed before Clear";
        }
        tree.Clear();
        EXPECT_EQ(Named::Alive(), aliveBefore);
        EXPECT_TRUE(Tree::IsNil(tree.GetRoot()));
        EXPECT_EQ(tree.Count(), 0);
        EXPECT_TRUE(tree.ErasedNodes().empty());
        model.clear();
        // Both sides are empty now, so this mainly shows that the sentinel came through 4000 steps
        // and the Clear intact.
        EXPECT_EQ(Mismatch(tree, model), "");
    }
}

// Two items of one name are both kept and found one after the other; a name in
// other letters is another name; an erased item is not found, yet its node
// lives until the tree is cleared, and clearing an empty tree frees nothing.
TEST(LogicalItemTreeTest, DuplicatesCaseAndErasedNodesLiveUntilClear) {
    const int aliveBefore = Named::Alive();
    Tree tree;
    Tree::node* first = tree.Insert(Named("door", 1));
    tree.Insert(Named("lamp", 2));
    Tree::node* second = tree.InsertItem(Named("door", 3));
    tree.Insert(Named("Door", 4));
    EXPECT_EQ(tree.Count(), 4);
    EXPECT_EQ(Named::Alive() - aliveBefore, 4);

    EXPECT_EQ(tree.Find(Named("Door", 0))->value.id, 4);
    EXPECT_TRUE(Tree::IsNil(tree.Find(Named("DOOR", 0))));
    Tree::node* found = tree.Find(Named("door", 0));
    // Either of the two equal elements may be found; the test goes on from whichever it is.
    ASSERT_TRUE(found == first || found == second);
    Tree::node* other = found == first ? second : first;

    tree.EraseItem(Named("door", 0));
    EXPECT_EQ(tree.Find(Named("door", 0)), other) << "the other of the pair is still there";
    tree.EraseItem(Named("door", 0));
    EXPECT_TRUE(Tree::IsNil(tree.Find(Named("door", 0))));
    // A third erase finds no "door", answers nil and changes neither the count nor the parked
    // nodes.
    EXPECT_TRUE(Tree::IsNil(tree.EraseItem(Named("door", 0))));
    EXPECT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree.ErasedNodes().size(), 2u);
    EXPECT_EQ(Named::Alive() - aliveBefore, 4) << "erased nodes are freed only by Clear";
    // Reading through this pointer after the erase is valid because the node is parked, not freed.
    // After Clear it must not be used.
    EXPECT_EQ(first->value.id, 1);

    tree.Clear();
    EXPECT_EQ(Named::Alive(), aliveBefore);
    EXPECT_TRUE(Tree::IsNil(tree.GetRoot()));
    tree.Clear();
    EXPECT_TRUE(Tree::IsNil(tree.GetRoot()));
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_TRUE(Tree::IsNil(tree.First()));
}
