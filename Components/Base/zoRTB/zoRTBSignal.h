#pragma once

// Synchronous signals with ordered connections, owned callbacks and clients that end their
// connections when they go. Either side may die first: each connection item is shared between
// the signal's list, any emission in progress and (weakly) its client.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "Base/zo/zoBaseExport.h"
#include "Base/zo/zoContainers.h"

namespace zoRTB {

class SignalClient;
// Shared state of a signal; private to the library.
struct SignalCore;

// Base of every callback a signal owns; deleted through this type.
class ZO_BASE_API FunctionBase {
public:
  virtual ~FunctionBase();
};

// A callback of one argument.
template <class A> class FunctionArg : public FunctionBase {
public:
  virtual void operator()(A a) = 0;
};

// A callback of two arguments.
template <class A1, class A2> class Function2Args : public FunctionBase {
public:
  virtual void operator()(A1 a1, A2 a2) = 0;
};

// Calls a member function of one argument on an object that the binder does not own.
template <class Arg, class Class> class FunctionArgMember : public FunctionArg<Arg> {
public:
  using Method = void (Class::*)(Arg);
  FunctionArgMember(Class* object, Method method) : m_object(object), m_method(method) {}
  void operator()(Arg a) override {
    if (m_object && m_method)
      (m_object->*m_method)(std::forward<Arg>(a));
  }

private:
  Class* m_object;
  Method m_method;
};

// Calls a member function of two arguments on an object that the binder does not own.
template <class A1, class A2, class Class>
class Function2ArgsMember : public Function2Args<A1, A2> {
public:
  using Method = void (Class::*)(A1, A2);
  Function2ArgsMember(Class* object, Method method) : m_object(object), m_method(method) {}
  void operator()(A1 a1, A2 a2) override {
    if (m_object && m_method)
      (m_object->*m_method)(std::forward<A1>(a1), std::forward<A2>(a2));
  }

private:
  Class* m_object;
  Method m_method;
};

// Calls a free function of two arguments.
template <class A1, class A2> class Function2ArgsGlobal : public Function2Args<A1, A2> {
public:
  using Fn = void (*)(A1, A2);
  explicit Function2ArgsGlobal(Fn fn) : m_fn(fn) {}
  void operator()(A1 a1, A2 a2) override {
    if (m_fn)
      m_fn(std::forward<A1>(a1), std::forward<A2>(a2));
  }

private:
  Fn m_fn;
};

// A signal: an ordered list of connections, each owning its callback. Copying a signal gives an
// unconnected signal and assigning one keeps the target's own connections, so objects holding
// signals stay copyable without sharing listeners.
class ZO_BASE_API SignalBase {
public:
  // Names a connection for disconnect(); 0 is no connection.
  using ConnectionId = std::uint64_t;

  // One connection: its callback, its state and the lock an emitter holds around the call.
  class ZO_BASE_API connectionItem {
  public:
    enum State { active = 0, blocked = 1, disconnecting = 2 };

    connectionItem(FunctionBase* fn, ConnectionId id) : m_fn(fn), m_id(id) {}
    connectionItem(connectionItem const&) = delete;
    connectionItem& operator=(connectionItem const&) = delete;

    // Recursive, so a callback may emit the same signal again on its thread.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

    State state() const { return static_cast<State>(m_state.load(std::memory_order_acquire)); }
    bool isActive() const { return state() == active; }
    bool isBlocked() const { return state() == blocked; }
    bool isDisconnecting() const { return state() == disconnecting; }
    // Blocking or unblocking a disconnecting item does nothing.
    void block() { changeState(active, blocked); }
    void unblock() { changeState(blocked, active); }

    // The owned callback; emitters cast it to the call interface their signal uses.
    FunctionBase* callback() const { return m_fn.get(); }
    ConnectionId id() const { return m_id; }

  private:
    friend class SignalBase;
    friend class SignalClient;
    void changeState(int from, int to) { m_state.compare_exchange_strong(from, to); }
    // Marks the item dead, waiting for a call of it on another thread to end, and takes it off
    // its signal's list when the signal still lives.
    void disconnect();

    std::recursive_mutex m_mutex;
    std::atomic<int> m_state{active};
    std::unique_ptr<FunctionBase> m_fn;
    ConnectionId m_id;
    std::weak_ptr<SignalCore> m_signal;
  };

  using ItemRef = std::shared_ptr<connectionItem>;
  using ConnectionList = zo::vector<ItemRef>;

  SignalBase();
  SignalBase(SignalBase const&);
  SignalBase& operator=(SignalBase const&);
  // Detaches every item from its client; items still in use by an emission die after it.
  virtual ~SignalBase();

  // Connects fn, which the signal now owns, until the signal dies or disconnect(id).
  // Returns 0 and connects nothing for a null fn or one the signal does not accept (see
  // accepts()); a refused fn is deleted.
  ConnectionId addCallback(FunctionBase* fn);
  // Connects fn, which the signal now owns, until the client or the signal dies.
  ConnectionId addCallback(FunctionBase* fn, SignalClient& client);
  // Ends one connection; false when no such connection is on this signal.
  bool disconnect(ConnectionId id);

  // True when at least one item is active or blocked.
  bool isConnected() const;

  // The items in connection order, as a snapshot that stays valid (and keeps its items alive)
  // however the signal's connections change while it is walked. Never null.
  std::shared_ptr<ConnectionList const> connections() const;

  // The emitter's walk: in connection order, locks each item, calls call(FunctionBase*) unless
  // the item is blocked or disconnecting, unlocks. The signal may die inside a callback.
  template <class F> void walk(F&& call) const {
    std::shared_ptr<ConnectionList const> items = connections();
    for (ItemRef const& item : *items) {
      std::lock_guard<connectionItem> hold(*item);
      if (item->isActive())
        call(item->callback());
    }
  }

protected:
  // Whether fn is of the call interface this signal's emitter casts to. A plain signal takes
  // any callback: its emitter, which walks it, owns that cast.
  virtual bool accepts(FunctionBase* fn) const;
  // Connects fn unchecked; the typed signals call it with callbacks of their own type.
  ConnectionId connect(FunctionBase* fn, SignalClient* client);

private:
  std::shared_ptr<SignalCore> m_core;
};

// A signal of one argument; its callbacks are FunctionArg<T>. A callback of another type given
// through SignalBase::addCallback is refused, so emit() only ever calls a FunctionArg<T>.
template <class T> class SignalArg : public SignalBase {
public:
  ConnectionId addCallback(FunctionArg<T>* fn) { return connect(fn, nullptr); }
  ConnectionId addCallback(FunctionArg<T>* fn, SignalClient& client) {
    return connect(fn, &client);
  }

  // Calls every active callback with arg, in connection order, on the caller's thread.
  void emit(T arg) const {
    walk([&arg](FunctionBase* fn) { (*static_cast<FunctionArg<T>*>(fn))(arg); });
  }

protected:
  bool accepts(FunctionBase* fn) const override {
    return dynamic_cast<FunctionArg<T>*>(fn) != nullptr;
  }
};

// Holds the connections made with it and ends them when it dies. Copying gives a client without
// connections and assigning one keeps the target's own.
class ZO_BASE_API SignalClient {
public:
  SignalClient() = default;
  SignalClient(SignalClient const&) {}
  SignalClient& operator=(SignalClient const&) { return *this; }
  // Waits for a call of its items running on another thread, then ends them.
  virtual ~SignalClient();

  // Ends every connection made with this client.
  void disconnectAll();
  // Number of its connections still on a living signal.
  int connectionCount() const;

private:
  friend class SignalBase;
  void add(std::shared_ptr<SignalBase::connectionItem> const& item);

  mutable std::mutex m_mutex;
  zo::vector<std::weak_ptr<SignalBase::connectionItem>> m_items;
};

} // namespace zoRTB
