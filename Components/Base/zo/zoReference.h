#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

#include "Base/zo/zoContainers.h"

namespace zo {

// Intrusive reference count. The count starts at 0; copying or assigning an object copies its
// value only, never its count, so shared objects can be overwritten in place.
class ReferenceCount {
public:
  ReferenceCount() = default;
  ReferenceCount(ReferenceCount const&) {}
  ReferenceCount& operator=(ReferenceCount const&) { return *this; }
  virtual ~ReferenceCount() = default;

  void addReference() const { m_count.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when the last reference goes.
  void releaseReference() const {
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }
  int referenceCount() const { return m_count.load(std::memory_order_relaxed); }

private:
  mutable std::atomic<int> m_count{0};
};

// Shared ownership of a ReferenceCount-derived object. Comparison is by object identity.
template <class T> class Reference {
public:
  Reference() = default;
  Reference(std::nullptr_t) {}
  Reference(T* p) : m_ptr(p) { acquire(); }
  Reference(Reference const& o) : m_ptr(o.m_ptr) { acquire(); }
  Reference(Reference&& o) noexcept : m_ptr(o.m_ptr) { o.m_ptr = nullptr; }
  template <class U> Reference(Reference<U> const& o) : m_ptr(o.get()) { acquire(); }
  ~Reference() { release(); }

  // Takes the new reference before releasing the old one, so self-assignment is safe.
  Reference& operator=(Reference const& o) { return assign(o.m_ptr); }
  Reference& operator=(T* p) { return assign(p); }
  // Takes o's pointer before releasing the old object, which may own o (head = move(head->next)).
  Reference& operator=(Reference&& o) noexcept {
    T* p = o.m_ptr;
    o.m_ptr = nullptr;
    T* old = m_ptr;
    m_ptr = p;
    if (old)
      old->releaseReference();
    return *this;
  }

  T* get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  T& operator*() const { return *m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }
  bool isNull() const { return m_ptr == nullptr; }

  friend bool operator==(Reference const& a, Reference const& b) { return a.m_ptr == b.m_ptr; }
  friend bool operator!=(Reference const& a, Reference const& b) { return a.m_ptr != b.m_ptr; }
  friend bool operator<(Reference const& a, Reference const& b) {
    return std::less<T*>()(a.m_ptr, b.m_ptr);
  }

private:
  Reference& assign(T* p) {
    if (p)
      p->addReference();
    T* old = m_ptr;
    m_ptr = p;
    if (old)
      old->releaseReference();
    return *this;
  }
  void acquire() {
    if (m_ptr)
      m_ptr->addReference();
  }
  void release() {
    if (m_ptr)
      m_ptr->releaseReference();
    m_ptr = nullptr;
  }

  T* m_ptr = nullptr;
};

// Virtual base of the private implementation objects of algorithm classes.
class ImplBase {
public:
  virtual ~ImplBase() = default;
};

template <class T> struct hash<Reference<T>> {
  std::size_t operator()(Reference<T> const& r) const { return std::hash<T*>()(r.get()); }
};

} // namespace zo
