// Signals keep their items in an immutable list that is replaced on every change (copy on
// write). An emission walks the list it found when it started, so callbacks may connect,
// disconnect, destroy their client or even the signal without invalidating the walk, and no
// signal-wide lock is held while a callback runs. Connecting costs O(n) in the item count;
// emitting takes one lock to read the list, then one per item.

#include "Base/zoRTB/zoRTBSignal.h"

#include <algorithm>

namespace zoRTB {

struct SignalCore {
  std::mutex mutex;
  std::shared_ptr<SignalBase::ConnectionList const> items;
  SignalBase::ConnectionId nextId = 1;

  void remove(SignalBase::connectionItem const* item) {
    std::shared_ptr<SignalBase::ConnectionList const> old;
    std::lock_guard<std::mutex> hold(mutex);
    auto found = std::find_if(items->begin(), items->end(),
                              [item](SignalBase::ItemRef const& r) { return r.get() == item; });
    if (found == items->end())
      return;
    auto next = std::make_shared<SignalBase::ConnectionList>();
    next->reserve(items->size() - 1);
    for (SignalBase::ItemRef const& r : *items)
      if (r.get() != item)
        next->push_back(r);
    // The old list may hold the last reference to the item: free it outside the lock.
    old = std::move(items);
    items = std::move(next);
  }
};

namespace {

// Shared by every signal without connections, so an idle signal costs no list. Never freed, so
// signals that die during static destruction still find it.
std::shared_ptr<SignalBase::ConnectionList const> const& emptyList() {
  static auto* empty = new std::shared_ptr<SignalBase::ConnectionList const>(
      std::make_shared<SignalBase::ConnectionList>());
  return *empty;
}

} // namespace

FunctionBase::~FunctionBase() = default;

void SignalBase::connectionItem::disconnect() {
  {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    m_state.store(disconnecting, std::memory_order_release);
  }
  if (std::shared_ptr<SignalCore> core = m_signal.lock())
    core->remove(this);
}

SignalBase::SignalBase() : m_core(std::make_shared<SignalCore>()) { m_core->items = emptyList(); }

SignalBase::SignalBase(SignalBase const&) : SignalBase() {}

SignalBase& SignalBase::operator=(SignalBase const&) { return *this; }

SignalBase::~SignalBase() {
  std::shared_ptr<ConnectionList const> items;
  {
    std::lock_guard<std::mutex> hold(m_core->mutex);
    items = std::move(m_core->items);
    m_core->items = emptyList();
  }
  // An emission still walking its snapshot skips these; clients find their weak links expired.
  for (ItemRef const& item : *items)
    item->m_state.store(connectionItem::disconnecting, std::memory_order_release);
}

bool SignalBase::accepts(FunctionBase*) const { return true; }

SignalBase::ConnectionId SignalBase::addCallback(FunctionBase* fn) {
  if (fn && !accepts(fn)) {
    delete fn;
    return 0;
  }
  return connect(fn, nullptr);
}

SignalBase::ConnectionId SignalBase::addCallback(FunctionBase* fn, SignalClient& client) {
  if (fn && !accepts(fn)) {
    delete fn;
    return 0;
  }
  return connect(fn, &client);
}

SignalBase::ConnectionId SignalBase::connect(FunctionBase* fn, SignalClient* client) {
  if (!fn)
    return 0;
  std::unique_ptr<FunctionBase> owned(fn);
  ConnectionId id;
  {
    std::lock_guard<std::mutex> hold(m_core->mutex);
    id = m_core->nextId++;
  }
  auto item = std::make_shared<connectionItem>(owned.release(), id);
  item->m_signal = m_core;
  {
    std::shared_ptr<ConnectionList const> old;
    std::lock_guard<std::mutex> hold(m_core->mutex);
    auto next = std::make_shared<ConnectionList>();
    next->reserve(m_core->items->size() + 1);
    *next = *m_core->items;
    next->push_back(item);
    old = std::move(m_core->items);
    m_core->items = std::move(next);
  }
  if (client)
    client->add(item);
  return id;
}

bool SignalBase::disconnect(ConnectionId id) {
  if (id == 0)
    return false;
  std::shared_ptr<ConnectionList const> items = connections();
  for (ItemRef const& item : *items) {
    if (item->id() == id) {
      if (item->isDisconnecting())
        return false;
      item->disconnect();
      return true;
    }
  }
  return false;
}

bool SignalBase::isConnected() const {
  std::shared_ptr<ConnectionList const> items = connections();
  return std::any_of(items->begin(), items->end(),
                     [](ItemRef const& item) { return !item->isDisconnecting(); });
}

std::shared_ptr<SignalBase::ConnectionList const> SignalBase::connections() const {
  std::lock_guard<std::mutex> hold(m_core->mutex);
  return m_core->items;
}

SignalClient::~SignalClient() { disconnectAll(); }

void SignalClient::add(std::shared_ptr<SignalBase::connectionItem> const& item) {
  std::lock_guard<std::mutex> hold(m_mutex);
  // Links to items whose signal died are dropped here, so a long-lived client does not grow.
  m_items.erase(std::remove_if(
                    m_items.begin(), m_items.end(),
                    [](std::weak_ptr<SignalBase::connectionItem> const& w) { return w.expired(); }),
                m_items.end());
  m_items.push_back(item);
}

void SignalClient::disconnectAll() {
  zo::vector<std::weak_ptr<SignalBase::connectionItem>> items;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    items.swap(m_items);
  }
  // Outside the client's lock: disconnecting waits for a call of the item on another thread.
  for (auto const& weak : items)
    if (std::shared_ptr<SignalBase::connectionItem> item = weak.lock())
      item->disconnect();
}

int SignalClient::connectionCount() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  int n = 0;
  for (auto const& weak : m_items) {
    std::shared_ptr<SignalBase::connectionItem> item = weak.lock();
    if (item && !item->isDisconnecting())
      ++n;
  }
  return n;
}

} // namespace zoRTB
