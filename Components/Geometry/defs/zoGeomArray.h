#pragma once

#include <algorithm>
#include <cassert>
#include <type_traits>

#include "Base/zo/zoContainers.h"
#include "Geometry/defs/zoGeomRemap.h"

namespace zoGeom {

// A flat, resizable array of records.
template <class T> class Array {
public:
  Array() = default;
  // n value-initialised records; a negative n gives an empty array.
  explicit Array(int n) : m_data(n > 0 ? static_cast<std::size_t>(n) : 0) {}

  int size() const { return static_cast<int>(m_data.size()); }
  // Keeps the leading records; new ones are value-initialised. A negative n empties the array.
  void resize(int n) { m_data.resize(n > 0 ? static_cast<std::size_t>(n) : 0); }

  T& operator[](int i) {
    assert(i >= 0 && i < size());
    return m_data[static_cast<std::size_t>(i)];
  }
  T const& operator[](int i) const {
    assert(i >= 0 && i < size());
    return m_data[static_cast<std::size_t>(i)];
  }

  T* data() { return m_data.data(); }
  T const* data() const { return m_data.data(); }

  // Takes the remap's entries: size() becomes remap.size() and record i its entry i.
  Array& operator=(Remap const& remap) {
    int const n = remap.size();
    int const* src = remap.data();
    m_data.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      m_data[static_cast<std::size_t>(i)] = static_cast<T>(src[i]);
    return *this;
  }

  void swap(Array& other) { m_data.swap(other.m_data); }

private:
  zo::vector<T> m_data;
};

// A (key, value) array searched by bisection once sorted. One value stands for "not found":
// -1 for arithmetic value types and the value-initialised V (a null handle) otherwise.
// Keys are ordered by zo::less<K>.
template <class K, class V> class ArrayMap {
public:
  struct Entry {
    K key;
    V value;
  };

  ArrayMap() : m_notFound(defaultNotFound()) {}
  explicit ArrayMap(V const& notFound) : m_notFound(notFound) {}

  V const& getNotFound() const { return m_notFound; }

  void reserve(int n) {
    if (n > 0)
      m_entries.reserve(static_cast<std::size_t>(n));
  }
  // Appends an entry and clears the sorted flag.
  void append(K const& key, V const& value) {
    m_entries.push_back(Entry{key, value});
    m_sorted = false;
  }
  // Stable sort by key, then sets the sorted flag.
  void sort() {
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](Entry const& a, Entry const& b) { return zo::less<K>()(a.key, b.key); });
    m_sorted = true;
  }
  // The caller vouches that the entries are in key order; lookups then bisect.
  void setSorted(bool sorted) { m_sorted = sorted; }
  bool isSorted() const { return m_sorted; }

  // The value of the first entry with this key whose value is not the not-found value, else the
  // not-found value. Bisection when sorted, else a linear scan.
  V find(K const& key) const {
    int i = firstIndex(key);
    if (i < 0)
      return m_notFound;
    if (!m_sorted)
      return scanFrom(i, key);
    for (; i < size() && equal(m_entries[static_cast<std::size_t>(i)].key, key); ++i)
      if (!(m_entries[static_cast<std::size_t>(i)].value == m_notFound))
        return m_entries[static_cast<std::size_t>(i)].value;
    return m_notFound;
  }

  // Writes value into the first entry with this key. A missing key is appended, unless value is
  // the not-found value. Returns whether the key was present.
  bool set(K const& key, V const& value) {
    int i = firstIndex(key);
    if (i >= 0 && i < size() && equal(m_entries[i].key, key)) {
      m_entries[i].value = value;
      return true;
    }
    if (!(value == m_notFound))
      append(key, value);
    return false;
  }
  // Writes the not-found value into the first entry with this key; false when absent.
  bool remove(K const& key) { return set(key, m_notFound); }

  // Drops the entries holding the not-found value, keeping the order of the others.
  void compact() {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [this](Entry const& e) { return e.value == m_notFound; }),
                    m_entries.end());
  }

  int size() const { return static_cast<int>(m_entries.size()); }
  // Removes every entry and clears the sorted flag.
  void clear() {
    m_entries.clear();
    m_sorted = false;
  }

  Entry& operator[](int i) {
    assert(i >= 0 && i < size());
    return m_entries[static_cast<std::size_t>(i)];
  }
  Entry const& operator[](int i) const {
    assert(i >= 0 && i < size());
    return m_entries[static_cast<std::size_t>(i)];
  }
  Entry* begin() { return m_entries.data(); }
  Entry* end() { return m_entries.data() + m_entries.size(); }
  Entry const* begin() const { return m_entries.data(); }
  Entry const* end() const { return m_entries.data() + m_entries.size(); }

private:
  static V defaultNotFound() {
    if constexpr (std::is_arithmetic<V>::value)
      return V(-1);
    else
      return V();
  }
  static bool equal(K const& a, K const& b) { return !zo::less<K>()(a, b) && !zo::less<K>()(b, a); }
  // Index of the first entry with this key, or -1.
  int firstIndex(K const& key) const {
    if (m_sorted) {
      auto it =
          std::lower_bound(m_entries.begin(), m_entries.end(), key,
                           [](Entry const& e, K const& k) { return zo::less<K>()(e.key, k); });
      return it != m_entries.end() && equal(it->key, key) ? static_cast<int>(it - m_entries.begin())
                                                          : -1;
    }
    for (int i = 0; i < size(); ++i)
      if (equal(m_entries[static_cast<std::size_t>(i)].key, key))
        return i;
    return -1;
  }
  V scanFrom(int i, K const& key) const {
    for (; i < size(); ++i) {
      Entry const& e = m_entries[static_cast<std::size_t>(i)];
      if (equal(e.key, key) && !(e.value == m_notFound))
        return e.value;
    }
    return m_notFound;
  }

  zo::vector<Entry> m_entries;
  V m_notFound;
  bool m_sorted = false;
};

} // namespace zoGeom
