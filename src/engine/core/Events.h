#pragma once
// Typed events of the game layer. An event is a SubscriberList owned by the
// object that announces it; interested objects put a handler on it (their own
// address and one of their member functions). One target has at most one
// subscriber on a list: subscribing again replaces the earlier one.
//
//   Subscribe(sequencer->GetEndEvent(),
//             new ParametricHandler<Hud, boost::shared_ptr<Sequencer>>(this, &Hud::OnFaded));
//   FireEvent<boost::shared_ptr<Sequencer>>(mEndEvent, shared_from_this());
//
// Firing calls a snapshot of the list, so handlers may subscribe and
// unsubscribe (themselves included) while it runs: a removed handler that is
// still to come in the snapshot is called and stays alive until the firing
// ends; an added one is first called by the next firing. The argument types
// of FireEvent are always written out: a subscriber whose kind differs from
// the firing's (say `const A&` against `A`) is skipped, so they must not be
// left to deduction.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

namespace lantern_works {

class GeneralSubscriber {
public:
    virtual ~GeneralSubscriber() = default;
    // Two subscribers are the same when they serve the same target.
    bool IsSame(const GeneralSubscriber& other) const { return GetIdentity() == other.GetIdentity(); }
    // The object the subscriber works for; -1 when it serves none.
    virtual int64_t GetIdentity() const { return -1; }
};

class SimpleSubscriber : public GeneralSubscriber {
public:
    virtual void Invoke() = 0;
};

template <class A>
class ParametricSubscriber : public GeneralSubscriber {
public:
    virtual void Invoke(A a) = 0;
};

template <class A, class B>
class Parametric2Subscriber : public GeneralSubscriber {
public:
    virtual void Invoke(A a, B b) = 0;
};

namespace detail {

// The address of a target as a handler's identity.
inline int64_t IdentityOf(const void* target) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(target));
}

// Keeps a template argument out of deduction.
template <class T>
struct Exactly {
    typedef T type;
};

}  // namespace detail

// A handler holds its target without owning it: the target unsubscribes (or
// the list goes) before the target is destroyed.
template <class T>
class SimpleHandler : public SimpleSubscriber {
public:
    typedef void (T::*Member)();
    SimpleHandler(T* target, Member member) : mTarget(target), mMember(member) {}
    int64_t GetIdentity() const override { return detail::IdentityOf(mTarget); }
    void Invoke() override { (mTarget->*mMember)(); }

private:
    T* mTarget;
    Member mMember;
};

template <class T, class A>
class ParametricHandler : public ParametricSubscriber<A> {
public:
    typedef void (T::*Member)(A);
    ParametricHandler(T* target, Member member) : mTarget(target), mMember(member) {}
    int64_t GetIdentity() const override { return detail::IdentityOf(mTarget); }
    void Invoke(A a) override { (mTarget->*mMember)(std::forward<A>(a)); }

private:
    T* mTarget;
    Member mMember;
};

template <class T, class A, class B>
class Parametric2Handler : public Parametric2Subscriber<A, B> {
public:
    typedef void (T::*Member)(A, B);
    Parametric2Handler(T* target, Member member) : mTarget(target), mMember(member) {}
    int64_t GetIdentity() const override { return detail::IdentityOf(mTarget); }
    void Invoke(A a, B b) override { (mTarget->*mMember)(std::forward<A>(a), std::forward<B>(b)); }

private:
    T* mTarget;
    Member mMember;
};

typedef std::list<boost::shared_ptr<GeneralSubscriber>> SubscriberList;

// Accepts the elements that serve the probe's target.
template <class S>
class SubscriberEquality {
public:
    explicit SubscriberEquality(const boost::shared_ptr<S>& probe) : mProbe(probe) {}
    bool operator()(const boost::shared_ptr<GeneralSubscriber>& element) const {
        return mProbe->IsSame(*element);
    }

private:
    boost::shared_ptr<S> mProbe;
};

// Takes the subscriber; the target's earlier subscriber goes, the new one
// comes last.
inline SubscriberList& Subscribe(SubscriberList& list, GeneralSubscriber* subscriber) {
    if (!subscriber) return list;
    const boost::shared_ptr<GeneralSubscriber> owned(subscriber);
    list.remove_if(SubscriberEquality<GeneralSubscriber>(owned));
    list.push_back(owned);
    return list;
}

// Takes the probe (deleted when the call ends) and removes every subscriber
// of its target.
inline SubscriberList& Unsubscribe(SubscriberList& list, GeneralSubscriber* probe) {
    if (!probe) return list;
    const boost::shared_ptr<GeneralSubscriber> owned(probe);
    list.remove_if(SubscriberEquality<GeneralSubscriber>(owned));
    return list;
}

inline void CopySubscribers(const SubscriberList& source, SubscriberList& destination) {
    destination.insert(destination.end(), source.begin(), source.end());
}

namespace detail {

// Calls call(subscriber) for each subscriber of kind S in a snapshot of the list.
template <class S, class F>
void FireSnapshot(const SubscriberList& list, F&& call) {
    if (list.empty()) return;
    // A vector rather than a list: one allocation per firing, not one per subscriber.
    const std::vector<boost::shared_ptr<GeneralSubscriber>> snapshot(list.begin(), list.end());
    for (const boost::shared_ptr<GeneralSubscriber>& element : snapshot) {
        if (S* subscriber = dynamic_cast<S*>(element.get())) call(*subscriber);
    }
}

}  // namespace detail

inline void FireSimpleEvent(const SubscriberList& list) {
    detail::FireSnapshot<SimpleSubscriber>(list, [](SimpleSubscriber& s) { s.Invoke(); });
}

// A by-value argument reaches each subscriber as a fresh copy of a.
template <class A>
void FireEvent(const SubscriberList& list, typename detail::Exactly<A>::type a) {
    detail::FireSnapshot<ParametricSubscriber<A>>(list, [&a](ParametricSubscriber<A>& s) { s.Invoke(a); });
}

template <class A, class B>
void FireEvent(const SubscriberList& list, typename detail::Exactly<A>::type a,
               typename detail::Exactly<B>::type b) {
    detail::FireSnapshot<Parametric2Subscriber<A, B>>(
        list, [&a, &b](Parametric2Subscriber<A, B>& s) { s.Invoke(a, b); });
}

}  // namespace lantern_works
