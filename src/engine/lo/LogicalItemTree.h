#pragma once
// The red-black tree a logical block keeps its items in, ordered by Less. Every
// tree of one element type shares one black sentinel for its empty links and
// its empty root. Erased nodes stay allocated until the tree is cleared, so a
// node a caller still holds never dangles while the tree lives.

#include <cstdint>
#include <vector>

namespace lantern_works {

template <class T>
struct rb_node {
    T value;
    rb_node* parent;
    rb_node* left;
    rb_node* right;
    unsigned char color;  // 1 black, 0 red

    static rb_node NIL_OBJECT;
    static rb_node* NIL;
};

// The links are constant, so the sentinel is whole before any dynamic
// initialisation; only a value type with a constructor of its own is set later.
template <class T>
rb_node<T> rb_node<T>::NIL_OBJECT = {T(), &rb_node<T>::NIL_OBJECT, &rb_node<T>::NIL_OBJECT,
                                     &rb_node<T>::NIL_OBJECT, 1};
template <class T>
rb_node<T>* rb_node<T>::NIL = &rb_node<T>::NIL_OBJECT;

template <class T, class Less>
class rb_tree {
public:
    typedef rb_node<T> node;
    static node* NIL;

    static constexpr unsigned char kRed = 0;
    static constexpr unsigned char kBlack = 1;

    rb_tree() : mRoot(NIL), mCount(0) {
        // The delete fix-up writes the sentinel's parent; whatever a tree left
        // there, the sentinel is black with links to itself between operations.
        NIL->parent = NIL->left = NIL->right = NIL;
        NIL->color = kBlack;
    }
    virtual ~rb_tree() { Clear(); }
    rb_tree(const rb_tree&) = delete;
    rb_tree& operator=(const rb_tree&) = delete;

    // Always a new red node; an equal key goes right of those already there.
    virtual node* Insert(const T& value) {
        node* added = new node{value, NIL, NIL, NIL, kRed};
        ++mCount;
        if (IsNil(mRoot)) {
            mRoot = added;
            mRoot->color = kBlack;
            return added;
        }
        node* at = mRoot;
        for (;;) {
            node*& child = Less()(value, at->value) ? at->left : at->right;
            if (IsNil(child)) {
                child = added;
                added->parent = at;
                break;
            }
            at = child;
        }
        InsertFixup(added);
        return added;
    }
    virtual node* InsertItem(const T& value) { return Insert(value); }

    // Erases the node Find answers for the value; its successor, or the
    // sentinel when no node was equal.
    virtual node* EraseItem(const T& value) {
        node* found = Find(value);
        return IsNil(found) ? NIL : EraseNode(found);
    }

    // Unlinks the node and parks it until Clear; answers its in-order successor.
    virtual node* EraseNode(node* gone) {
        node* next = Next(gone);
        --mCount;
        unsigned char removedColor = gone->color;
        node* moved;
        if (IsNil(gone->left)) {
            moved = gone->right;
            Transplant(gone, gone->right);
        } else if (IsNil(gone->right)) {
            moved = gone->left;
            Transplant(gone, gone->left);
        } else {
            // The successor takes the node's place, so every other node a
            // caller holds (the answer included) stays in the tree.
            node* heir = Minimum(gone->right);
            removedColor = heir->color;
            moved = heir->right;
            if (heir->parent == gone) {
                moved->parent = heir;
            } else {
                Transplant(heir, heir->right);
                heir->right = gone->right;
                heir->right->parent = heir;
            }
            Transplant(gone, heir);
            heir->left = gone->left;
            heir->left->parent = heir;
            heir->color = gone->color;
        }
        if (removedColor == kBlack) EraseFixup(moved);
        NIL->parent = NIL;
        gone->parent = gone->left = gone->right = NIL;
        mErased.push_back(gone);
        return next;
    }

    // The first node met from the root whose key is neither less nor greater.
    node* Find(const T& key) const {
        node* at = mRoot;
        while (!IsNil(at)) {
            if (Less()(key, at->value)) {
                at = at->left;
            } else if (Less()(at->value, key)) {
                at = at->right;
            } else {
                return at;
            }
        }
        return NIL;
    }

    void Clear() {
        for (node* at = First(); !IsNil(at);) at = EraseNode(at);
        while (!mErased.empty()) {
            delete mErased.back();
            mErased.pop_back();
        }
    }

    node* First() const { return IsNil(mRoot) ? NIL : Minimum(mRoot); }
    static node* Next(node* at) {
        if (IsNil(at)) return NIL;
        if (!IsNil(at->right)) return Minimum(at->right);
        node* up = at->parent;
        while (!IsNil(up) && at == up->right) {
            at = up;
            up = up->parent;
        }
        return up;
    }

    node* GetRoot() const { return mRoot; }
    int32_t Count() const { return mCount; }
    const std::vector<node*>& ErasedNodes() const { return mErased; }
    static bool IsNil(const node* at) { return at == NIL; }

protected:
    node* mRoot;
    int32_t mCount;
    std::vector<node*> mErased;

private:
    static node* Minimum(node* at) {
        while (!IsNil(at->left)) at = at->left;
        return at;
    }

    // Lifts at's right child (left: false, its left child) into at's place.
    void Rotate(node* at, bool left) {
        node*& lifted = left ? at->right : at->left;
        node* up = lifted;
        node*& inner = left ? up->left : up->right;
        lifted = inner;
        if (!IsNil(inner)) inner->parent = at;
        Transplant(at, up);
        inner = at;
        at->parent = up;
    }

    // Puts to in from's place under from's parent (the sentinel's parent too).
    void Transplant(node* from, node* to) {
        if (IsNil(from->parent)) {
            mRoot = to;
        } else if (from == from->parent->left) {
            from->parent->left = to;
        } else {
            from->parent->right = to;
        }
        to->parent = from->parent;
    }

    void InsertFixup(node* at) {
        while (at->parent->color == kRed) {
            node* parent = at->parent;
            node* grand = parent->parent;
            const bool leftSide = parent == grand->left;
            node* uncle = leftSide ? grand->right : grand->left;
            if (uncle->color == kRed) {
                parent->color = kBlack;
                uncle->color = kBlack;
                grand->color = kRed;
                at = grand;
                continue;
            }
            if (at == (leftSide ? parent->right : parent->left)) {
                at = parent;
                Rotate(at, leftSide);
                parent = at->parent;
            }
            parent->color = kBlack;
            grand->color = kRed;
            Rotate(grand, !leftSide);
        }
        mRoot->color = kBlack;
    }

    void EraseFixup(node* at) {
        while (at != mRoot && at->color == kBlack) {
            node* parent = at->parent;
            const bool leftSide = at == parent->left;
            node* sibling = leftSide ? parent->right : parent->left;
            if (sibling->color == kRed) {
                sibling->color = kBlack;
                parent->color = kRed;
                Rotate(parent, leftSide);
                sibling = leftSide ? parent->right : parent->left;
            }
            node* nearChild = leftSide ? sibling->left : sibling->right;
            node* farChild = leftSide ? sibling->right : sibling->left;
            if (nearChild->color == kBlack && farChild->color == kBlack) {
                sibling->color = kRed;
                at = parent;
                continue;
            }
            if (farChild->color == kBlack) {
                nearChild->color = kBlack;
                sibling->color = kRed;
                Rotate(sibling, !leftSide);
                sibling = leftSide ? parent->right : parent->left;
                farChild = leftSide ? sibling->right : sibling->left;
            }
            sibling->color = parent->color;
            parent->color = kBlack;
            farChild->color = kBlack;
            Rotate(parent, leftSide);
            at = mRoot;
        }
        at->color = kBlack;
    }
};

template <class T, class Less>
rb_node<T>* rb_tree<T, Less>::NIL = &rb_node<T>::NIL_OBJECT;

}  // namespace lantern_works
