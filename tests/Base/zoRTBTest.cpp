/*
 * Exercises signals that own heap-allocated callbacks and call them in the order they were
 * connected. A connection ends when its id is disconnected, when the client it was registered with
 * goes, or when the signal itself goes, and in each case the callback is freed. Most tests connect
 * listeners that write to a log, emit a value and compare the log with the expected order; others
 * count live callback objects to check ownership. The later tests change connections from inside a
 * running emission, walk untyped callbacks by hand, and destroy clients while other threads emit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Base/zoRTB/zoRTBSignal.h"

namespace {

using zoRTB::FunctionArgMember;
using zoRTB::SignalArg;
using zoRTB::SignalBase;
using zoRTB::SignalClient;

// Every listener appends "name:value" to one shared log, so tests read the call order.
struct Listener {
  Listener(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
  void on(int v) { log.push_back(name + ":" + std::to_string(v)); }
  std::string name;
  std::vector<std::string>& log;
  // Declared last so it is destroyed first: the connections are gone before name, which on()
  // reads, is destroyed.
  SignalClient client;
};

// The signal takes over the new callback, which keeps the address of l. Registering it with
// l.client ties the connection to the listener's lifetime, so l must stay at that address while
// connected.
void connect(SignalArg<int>& signal, Listener& l) {
  signal.addCallback(new FunctionArgMember<int, Listener>(&l, &Listener::on), l.client);
}

// Counts live callbacks so tests see when the signal frees them.
struct CountedCall : zoRTB::FunctionArg<int> {
  explicit CountedCall(std::atomic<int>& live) : m_live(live) { ++m_live; }
  ~CountedCall() override { --m_live; }
  void operator()(int) override {}
  std::atomic<int>& m_live;
};

using Log = std::vector<std::string>;

// The signal is declared before the listeners, so at the end of the test the clients disconnect
// from a signal that still exists.
TEST(Signal, CallsEveryConnectionInOrderSkippingBlockedUntilItsClientGoes) {
  Log log;
  SignalArg<int> signal;
  EXPECT_FALSE(signal.isConnected());
  Listener a("a", log);
  auto b = std::make_unique<Listener>("b", log);
  Listener c("c", log);
  connect(signal, a);
  connect(signal, *b);
  connect(signal, c);
  EXPECT_TRUE(signal.isConnected());

  signal.emit(1);
  EXPECT_EQ(log, (Log{"a:1", "b:1", "c:1"}));

  // Block the first item: it is skipped, the others keep their order.
  auto items = signal.connections();
  // An assertion that stops the test, because the lines below index the first item.
  ASSERT_EQ(items->size(), 3u);
  (*items)[0]->block();
  EXPECT_TRUE((*items)[0]->isBlocked());
  log.clear();
  signal.emit(2);
  EXPECT_EQ(log, (Log{"b:2", "c:2"}));
  (*items)[0]->unblock();
  EXPECT_TRUE((*items)[0]->isActive());

  // Destroying b destroys its client, which removes the middle connection. The list then holds two
  // items, and two emissions in a row still reach a before c.
  b.reset();
  log.clear();
  signal.emit(3);
  signal.emit(4);
  EXPECT_EQ(log, (Log{"a:3", "c:3", "a:4", "c:4"}));
  EXPECT_EQ(signal.connections()->size(), 2u);
  EXPECT_TRUE(signal.isConnected());
}

TEST(Signal, NullCallbackAndDisconnectById) {
  Log log;
  SignalArg<int> signal;
  // The cast gives the null pointer a callback type. The result 0 means that nothing was
  // connected, so 0 is never the id of a real connection.
  EXPECT_EQ(signal.addCallback(static_cast<zoRTB::FunctionArg<int>*>(nullptr)), 0u);
  EXPECT_FALSE(signal.isConnected());

  Listener a("a", log);
  // No client is passed here, so destroying a would not end this connection; only the returned id
  // or the signal's own end does.
  SignalBase::ConnectionId id =
      signal.addCallback(new FunctionArgMember<int, Listener>(&a, &Listener::on));
  EXPECT_NE(id, 0u);
  signal.emit(1);
  EXPECT_TRUE(signal.disconnect(id));
  // An id works once: a repeated disconnect, like one with id 0, reports false and changes
  // nothing.
  EXPECT_FALSE(signal.disconnect(id));
  EXPECT_FALSE(signal.disconnect(0));
  signal.emit(2);
  EXPECT_EQ(log, (Log{"a:1"}));
  EXPECT_FALSE(signal.isConnected());
}

// A callback of the wrong interface, added through the untyped base, would be cast to
// FunctionArg<int> by emit: it is refused and freed instead.
TEST(Signal, TypedSignalRefusesCallbacksOfAnotherTypeThroughTheBase) {
  struct CountedPair : zoRTB::Function2Args<int, bool&> {
    explicit CountedPair(std::atomic<int>& live) : m_live(live) { ++m_live; }
    ~CountedPair() override { --m_live; }
    void operator()(int, bool& b) override { b = true; }
    std::atomic<int>& m_live;
  };
  struct CountedLong : zoRTB::FunctionArg<long> {
    explicit CountedLong(std::atomic<int>& live) : m_live(live) { ++m_live; }
    ~CountedLong() override { --m_live; }
    void operator()(long) override {}
    std::atomic<int>& m_live;
  };
  std::atomic<int> live{0};
  Log log;
  Listener a("a", log);
  SignalArg<int> signal;
  SignalBase& base = signal;
  SignalClient client;
  // The base interface accepts either callback type at compile time, so the refusal happens at run
  // time. The signal still takes ownership: live goes up to 1 in the constructor and is back at 0
  // once the call has returned.
  EXPECT_EQ(base.addCallback(new CountedPair(live)), 0u);
  EXPECT_EQ(base.addCallback(new CountedLong(live), client), 0u);
  EXPECT_EQ(live, 0);
  EXPECT_EQ(client.connectionCount(), 0);
  EXPECT_FALSE(signal.isConnected());
  // The right type still connects through the base, with or without a client.
  EXPECT_NE(base.addCallback(new FunctionArgMember<int, Listener>(&a, &Listener::on)), 0u);
  EXPECT_NE(base.addCallback(new FunctionArgMember<int, Listener>(&a, &Listener::on), a.client),
            0u);
  // The same listener is connected twice, and the connections are not merged, so one emission logs
  // a:5 twice.
  signal.emit(5);
  EXPECT_EQ(log, (Log{"a:5", "a:5"}));
  // A plain signal takes any callback: its emitter does the cast.
  SignalBase plain;
  EXPECT_NE(plain.addCallback(new CountedPair(live)), 0u);
  // The accepted pair belongs to plain, whose end frees it. Since that destructor decrements live,
  // live has to be declared before plain.
  EXPECT_EQ(live, 1);
}

TEST(Signal, ClientDestroyedFirstFreesItsCallbacks) {
  std::atomic<int> live{0};
  SignalArg<int> signal;
  {
    SignalClient client;
    signal.addCallback(new CountedCall(live), client);
    signal.addCallback(new CountedCall(live), client);
    EXPECT_EQ(client.connectionCount(), 2);
    EXPECT_EQ(live, 2);
  }
  // The client's end alone freed both callbacks, although the signal that owned them is still
  // there. The emission below then runs over no connections.
  EXPECT_EQ(live, 0);
  EXPECT_FALSE(signal.isConnected());
  signal.emit(1);
}

TEST(Signal, SignalDestroyedFirstFreesItsCallbacksAndLeavesTheClientSafe) {
  std::atomic<int> live{0};
  SignalClient client;
  {
    // One client is shared by two signals, so each signal has to remove its own entries from the
    // client as it goes. The callback without a client is freed with its signal as well.
    SignalArg<int> first;
    SignalArg<int> second;
    first.addCallback(new CountedCall(live), client);
    second.addCallback(new CountedCall(live), client);
    first.addCallback(new CountedCall(live)); // no client
    EXPECT_EQ(live, 3);
  }
  EXPECT_EQ(live, 0);
  EXPECT_EQ(client.connectionCount(), 0);
  client.disconnectAll();
  // The client stays usable with a new signal.
  SignalArg<int> third;
  third.addCallback(new CountedCall(live), client);
  EXPECT_EQ(client.connectionCount(), 1);
}

TEST(Signal, CopiesStartUnconnected) {
  Log log;
  Listener a("a", log);
  SignalArg<int> signal;
  connect(signal, a);
  // Connections belong to one signal object: neither copy construction nor assignment takes them
  // over, and assigning to a connected signal does not drop those it has.
  SignalArg<int> copy(signal);
  EXPECT_FALSE(copy.isConnected());
  copy = signal;
  EXPECT_FALSE(copy.isConnected());
  signal = copy; // keeps its own connection
  signal.emit(1);
  EXPECT_EQ(log, (Log{"a:1"}));

  Listener b("b", log);
  connect(signal, b);
  Listener c(b); // copies the client unconnected
  EXPECT_EQ(c.client.connectionCount(), 0);
  EXPECT_EQ(b.client.connectionCount(), 1);
}

// A listener whose callback runs an action (held outside it, so the action may destroy it).
struct Actor {
  Log* log = nullptr;
  std::string name;
  std::function<void()> const* action = nullptr;
  SignalClient client;
  // The log entry is written before the action runs, and no member is touched after it, because
  // the action may have destroyed this object.
  void on(int v) {
    log->push_back(name + ":" + std::to_string(v));
    if (action && *action)
      (*action)();
  }
};

void connect(SignalArg<int>& signal, Actor& a) {
  signal.addCallback(new FunctionArgMember<int, Actor>(&a, &Actor::on), a.client);
}

TEST(Signal, CallbacksMayChangeConnectionsDuringEmission) {
  // Three listeners first, middle, last; the middle one acts when called (calls counts its
  // calls). Two emissions follow, of 1 and then 2.
  using Actors = std::unique_ptr<Actor>[3];
  struct Case {
    char const* what;
    std::function<void(SignalArg<int>&, Actors&, int calls)> action;
    Log expected;
  };
  std::vector<Case> cases = {
      {"destroys its own client",
       [](SignalArg<int>&, Actors& a, int) { a[1].reset(); },
       {"first:1", "middle:1", "last:1", "first:2", "last:2"}},
      {"destroys a later client",
       [](SignalArg<int>&, Actors& a, int) { a[2].reset(); },
       {"first:1", "middle:1", "first:2", "middle:2"}},
      {"blocks a later item",
       [](SignalArg<int>& s, Actors&, int) { (*s.connections())[2]->block(); },
       {"first:1", "middle:1", "first:2", "middle:2"}},
      {"connects again, called from the next emission on",
       [](SignalArg<int>& s, Actors& a, int calls) {
         // The guard limits this to one new connection. The running emission does not reach it, so
         // it first shows in emission 2, where middle is called at its old place and again at the
         // end.
         if (calls == 1)
           connect(s, *a[1]);
       },
       {"first:1", "middle:1", "last:1", "first:2", "middle:2", "last:2", "middle:2"}},
      {"emits again on its thread",
       [](SignalArg<int>& s, Actors&, int calls) {
         // Without the guard the nested emission would recurse without end. It runs to completion
         // inside middle's first call, so first:9, middle:9 and last:9 come before last:1.
         if (calls == 1)
           s.emit(9);
       },
       {"first:1", "middle:1", "first:9", "middle:9", "last:9", "last:1", "first:2", "middle:2",
        "last:2"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    SignalArg<int> signal;
    Actors actors;
    int calls = 0;
    // Captures by reference, so act, calls and the actors array have to outlive both emissions. It
    // lives outside the actors, so it remains valid when the middle one destroys itself.
    std::function<void()> act = [&] { c.action(signal, actors, ++calls); };
    char const* names[3] = {"first", "middle", "last"};
    for (int i = 0; i < 3; ++i) {
      actors[i] = std::make_unique<Actor>();
      actors[i]->log = &log;
      actors[i]->name = names[i];
      connect(signal, *actors[i]);
    }
    actors[1]->action = &act;
    signal.emit(1);
    signal.emit(2);
    EXPECT_EQ(log, c.expected);
  }
}

TEST(Signal, CallbackMayDestroyTheSignal) {
  Log log;
  auto signal = std::make_unique<SignalArg<int>>();
  Actor first, second;
  first.log = second.log = &log;
  first.name = "first";
  second.name = "second";
  std::function<void()> destroy = [&] { signal.reset(); };
  first.action = &destroy;
  connect(*signal, first);
  connect(*signal, second);
  // Emitting through a raw pointer keeps the call independent of the unique_ptr that the callback
  // resets. The emission has to stop after first, since the signal and its connection to second
  // are gone.
  SignalArg<int>* raw = signal.get();
  raw->emit(1);
  EXPECT_EQ(signal, nullptr);
  EXPECT_EQ(log, (Log{"first:1"}));
  EXPECT_EQ(first.client.connectionCount(), 0);
}

// A veto walk over two-argument callbacks: every callback is called, even after a veto.
struct Judge {
  int seen = 0;
  void vote(int edge, bool& veto) {
    ++seen;
    if (edge == 7)
      veto = true;
  }
};
int g_globalSeen = 0;
// Keeps a veto given by an earlier callback; a plain assignment would erase the judge's veto for
// edge 7.
void globalVote(int edge, bool& veto) {
  ++g_globalSeen;
  veto = veto || edge < 0;
}

TEST(Signal, TwoArgumentBindersInAnEmitterWalk) {
  SignalBase signal;
  Judge judge;
  SignalClient client;
  signal.addCallback(new zoRTB::Function2ArgsMember<int, bool&, Judge>(&judge, &Judge::vote),
                     client);
  signal.addCallback(new zoRTB::Function2ArgsGlobal<int, bool&>(&globalVote), client);
  struct Case {
    int edge;
    bool veto;
  };
  g_globalSeen = 0;
  // Edge 7 is vetoed by the judge, 3 by neither and -1 by the global function. Both counters reach
  // 3, which shows that a veto does not end the walk.
  for (Case c : {Case{7, true}, Case{3, false}, Case{-1, true}}) {
    bool veto = false;
    // The untyped signal hands out base pointers, and the static cast is valid because only
    // two-argument callbacks of this exact type were added above.
    signal.walk([&](zoRTB::FunctionBase* fn) {
      (*static_cast<zoRTB::Function2Args<int, bool&>*>(fn))(c.edge, veto);
    });
    EXPECT_EQ(veto, c.veto) << c.edge;
  }
  EXPECT_EQ(judge.seen, 3);
  EXPECT_EQ(g_globalSeen, 3);
}

// Listeners come and go on one thread while others emit: once a client's destructor has
// returned its callback never runs (ASan reports a call into a freed listener).
struct Watcher {
  explicit Watcher(std::atomic<int>& bad) : bad(bad) {}
  ~Watcher() {
    // Disconnecting has to come first: if alive were cleared while a call was still running or
    // could still start, on() would count it as bad.
    client.disconnectAll();
    alive = false;
  }
  void on(int) {
    if (!alive)
      ++bad;
    ++calls;
  }
  std::atomic<int>& bad;
  std::atomic<bool> alive{true};
  std::atomic<int> calls{0};
  SignalClient client;
};

TEST(Signal, ClientsDestroyedWhileOtherThreadsEmit) {
  SignalArg<int> signal;
  std::atomic<int> bad{0};
  std::atomic<bool> stop{false};
  Watcher steady(bad);
  signal.addCallback(new FunctionArgMember<int, Watcher>(&steady, &Watcher::on), steady.client);
  std::vector<std::thread> emitters;
  for (int t = 0; t < 3; ++t)
    emitters.emplace_back([&] {
      while (!stop)
        signal.emit(1);
    });
  for (int round = 0; round < 2000; ++round) {
    // The watcher is destroyed at the end of each round while the emitters keep running, so
    // disconnection competes with calls in progress. The steady watcher stays connected
    // throughout.
    auto w = std::make_unique<Watcher>(bad);
    signal.addCallback(new FunctionArgMember<int, Watcher>(w.get(), &Watcher::on), w->client);
  }
  stop = true;
  for (std::thread& t : emitters)
    t.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(signal.connections()->size(), 1u);
  // The emitters have been joined, so calls is stable and one emission must raise it by exactly
  // one.
  int before = steady.calls;
  signal.emit(1);
  EXPECT_EQ(steady.calls, before + 1);
}

} // namespace
