/*
 * Checks how lists of event subscribers behave, above all when handlers change the list that is
 * being fired. Each handler binds a target object to one of its members, and the members append to
 * one shared record that is compared with the expected calls. A target has at most one place in a
 * list through Subscribe. Unsubscribe takes a newly made handler as a probe, which matches by
 * target alone and is deleted afterwards. The table cases each run in a world of their own, with
 * the shared record cleared first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/foundation/str.h"
#include "engine/core/Events.h"

using namespace lantern_works;

namespace {

// One record for the whole program, which outlives each test, so a test has to clear it before it
// fires.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// A target that records what its members are called with; some members
// change the list they are on while it fires.
struct Target {
    explicit Target(const char* name_) : name(name_) {}
    virtual ~Target() = default;

    void A() { Calls().push_back(name + ".A"); }
    void B() { Calls().push_back(name + ".B"); }
    virtual void Virtual() { Calls().push_back(name + ".Virtual"); }
    // Removes the very handler that is running. The probe names B although Leave is subscribed,
    // which works because only the target is compared.
    void Leave() {
        Calls().push_back(name + ".Leave");
        Unsubscribe(*list, new SimpleHandler<Target>(this, &Target::B));
    }
    void Kick() {
        Calls().push_back(name + ".Kick");
        Unsubscribe(*list, new SimpleHandler<Target>(other, &Target::A));
    }
    // Subscribes again on each firing. As a target's new subscription replaces its old one, the
    // list stops growing after the first.
    void Invite() {
        Calls().push_back(name + ".Invite");
        Subscribe(*list, new SimpleHandler<Target>(other, &Target::A));
    }
    // Takes its text by value and changes it, so that a copy shared between handlers would show up
    // as an extra mark in the next one's call.
    void Text(KS50::str text) {
        Calls().push_back(name + ":" + text.c_str());
        text += "!";
    }
    void Pair(const KS50::str& text, int n) {
        Calls().push_back(name + ":" + text.c_str() + std::to_string(n));
    }

    std::string name;
    // Must be set before Leave, Kick or Invite is called, as they dereference it; Kick and Invite
    // also need other.
    SubscriberList* list = nullptr;
    Target* other = nullptr;
};

// A handler that counts the live ones, to see probes deleted.
struct CountedHandler : SimpleHandler<Target> {
    CountedHandler(Target* target, Member member) : SimpleHandler<Target>(target, member) { ++live; }
    ~CountedHandler() override { --live; }
    static int live;
};
int CountedHandler::live = 0;

// Returns a bare new object, meant to be passed straight on to Subscribe.
SimpleHandler<Target>* Simple(Target& t, void (Target::*member)()) {
    return new SimpleHandler<Target>(&t, member);
}
ParametricHandler<Target, KS50::str>* Texts(Target& t) {
    return new ParametricHandler<Target, KS50::str>(&t, &Target::Text);
}

// Handlers keep the addresses of these targets, so a world is passed by reference and must not be
// copied once something is subscribed.
struct World {
    SubscriberList list;
    Target t1{"t1"}, t2{"t2"}, t3{"t3"};
    World() {
        for (Target* t : {&t1, &t2, &t3}) t->list = &list;
        // The first target can kick the second, and the second can invite the third. The third has
        // no other, so it must do neither.
        t1.other = &t2;
        t2.other = &t3;
    }
};

// The second firing shows what a change made during the first does to later ones.
void FireSimpleTwice(World& w) {
    FireSimpleEvent(w.list);
    FireSimpleEvent(w.list);
}

struct Case {
    const char* name;
    std::function<void(World&)> setup;
    std::function<void(World&)> fire;
    std::vector<std::string> calls;
    // The length once all firing is done, not after the setup.
    size_t listSize;
};

}  // namespace

TEST(GameEvents, SubscribingUnsubscribingAndFiring) {
    const Case cases[] = {
        {"a second subscribe of a target replaces its first, at the end",
         [](World& w) {
             Subscribe(w.list, Simple(w.t1, &Target::A));
             Subscribe(w.list, Simple(w.t2, &Target::A));
             Subscribe(w.list, Simple(w.t1, &Target::B));
         },
         FireSimpleTwice,
         {"t2.A", "t1.B", "t2.A", "t1.B"},
         2},
        {"targets are called in the order of their last subscription",
         [](World& w) {
             Subscribe(w.list, Simple(w.t1, &Target::A));
             Subscribe(w.list, Simple(w.t2, &Target::A));
             Subscribe(w.list, Simple(w.t3, &Target::A));
             Subscribe(w.list, Simple(w.t1, &Target::A));
         },
         [](World& w) { FireSimpleEvent(w.list); },
         {"t2.A", "t3.A", "t1.A"},
         3},
        {"unsubscribing a target that has no subscriber changes nothing",
         [](World& w) {
             Subscribe(w.list, Simple(w.t1, &Target::A));
             // The counted probe finds no match and must still be deleted, which the live count
             // verifies at the end. A null probe is accepted too.
             Unsubscribe(w.list, new CountedHandler(&w.t2, &Target::A));
             Unsubscribe(w.list, nullptr);
         },
         [](World& w) { FireSimpleEvent(w.list); },
         {"t1.A"},
         1},
        {"a handler that unsubscribes itself finishes, and the rest are called",
         [](World& w) {
             Subscribe(w.list, Simple(w.t1, &Target::Leave));
             Subscribe(w.list, Simple(w.t2, &Target::A));
         },
         FireSimpleTwice,
         {"t1.Leave", "t2.A", "t2.A"},
         1},
        {"a handler removed by an earlier one is still called in that firing",
         [](World& w) {
             // The first firing still reaches t2, although t1 has just removed it; the second
             // finds only t1. Its repeated kick then has nothing left to remove.
             Subscribe(w.list, Simple(w.t1, &Target::Kick));
             Subscribe(w.list, Simple(w.t2, &Target::A));
         },
         FireSimpleTwice,
         {"t1.Kick", "t2.A", "t1.Kick"},
         1},
        {"a handler subscribed while firing is first called by the next firing",
         [](World& w) {
             // In the second firing t2 replaces t3's handler before its turn comes, yet t3 is
             // called exactly once: a firing works through the handlers that were listed when it
             // began.
             Subscribe(w.list, Simple(w.t2, &Target::Invite));
             Subscribe(w.list, Simple(w.t1, &Target::A));
         },
         FireSimpleTwice,
         {"t2.Invite", "t1.A", "t2.Invite", "t1.A", "t3.A"},
         3},
        {"each handler gets its own copy of a by-value string",
         [](World& w) {
             Subscribe(w.list, Texts(w.t1));
             Subscribe(w.list, Texts(w.t2));
         },
         [](World& w) {
             const KS50::str text("hi");
             FireEvent<KS50::str>(w.list, text);
             EXPECT_EQ(text, "hi");
         },
         {"t1:hi", "t2:hi"},
         2},
        {"handlers of another kind are skipped",
         [](World& w) {
             Subscribe(w.list, Simple(w.t1, &Target::A));
             Subscribe(w.list, Texts(w.t2));
             Subscribe(w.list, new Parametric2Handler<Target, const KS50::str&, int>(&w.t3, &Target::Pair));
         },
         [](World& w) {
             // Each firing reaches only the handlers whose parameter types are exactly those named
             // in the call, so the three of them call one target each.
             FireSimpleEvent(w.list);
             FireEvent<KS50::str>(w.list, "x");
             FireEvent<const KS50::str&, int>(w.list, "y", 7);
             // Same types written differently make another kind.
             FireEvent<const KS50::str&>(w.list, "z");
         },
         {"t1.A", "t2:x", "t3:y7"},
         3},
        {"an empty list calls nothing", [](World&) {}, FireSimpleTwice, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().clear();
        {
            // The world ends before the live count is checked, so handlers still on its list are
            // gone by then; the list's size has to be read inside.
            World world;
            c.setup(world);
            c.fire(world);
            EXPECT_EQ(world.list.size(), c.listSize);
        }
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(CountedHandler::live, 0);
    }
}

TEST(GameEvents, AVirtualMemberIsDispatchedThroughTheTarget) {
    struct Derived : Target {
        Derived() : Target("d") {}
        void Virtual() override { Calls().push_back(name + ".Override"); }
    };
    Calls().clear();
    Derived derived;
    SubscriberList list;
    // The handler knows only the base type. Calling through a pointer to a virtual member still
    // picks the override of the actual object.
    Subscribe(list, new SimpleHandler<Target>(&derived, &Target::Virtual));
    FireSimpleEvent(list);
    EXPECT_EQ(Calls(), std::vector<std::string>{"d.Override"});
}

TEST(GameEvents, IdentityIsTheTargetWhateverTheKind) {
    Target t("t");
    // These two live on the stack and are only compared; they must not be given to a list.
    SimpleHandler<Target> simple(&t, &Target::A);
    ParametricHandler<Target, KS50::str> texts(&t, &Target::Text);
    EXPECT_TRUE(simple.IsSame(texts));
    // The identity is the target's address as a signed 64-bit number, so the member and the
    // parameter types play no part.
    EXPECT_EQ(simple.GetIdentity(), static_cast<int64_t>(reinterpret_cast<intptr_t>(&t)));

    struct Bare : ParametricSubscriber<int> {
        void Invoke(int) override {}
    } bare;
    // A subscriber without a target reports -1, which does not match the address of a real one.
    EXPECT_EQ(bare.GetIdentity(), -1);
    EXPECT_FALSE(bare.IsSame(simple));

    // Copies go after the destination's own, in order.
    SubscriberList source, destination;
    Subscribe(destination, Simple(t, &Target::B));
    Subscribe(source, new SimpleHandler<Target>(&t, &Target::A));
    CopySubscribers(source, destination);
    // Both entries have the same target, yet both stay: copying does not replace as Subscribe
    // does.
    ASSERT_EQ(destination.size(), 2u);
    // The list elements compare equal, so the copy refers to the same handler and not to a clone.
    EXPECT_EQ(destination.back(), source.front());
}
