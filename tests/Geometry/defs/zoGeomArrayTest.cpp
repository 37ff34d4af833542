/*
 * Covers a resizable record array and a key-value map kept as a flat list of entries. The map uses
 * one not-found value for missing and removed keys, so a removed entry keeps its place until
 * compact drops it. A sorted flag travels with the entries, and lookups must give the same answers
 * whether it is set or not.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Geometry/defs/zoGeomArray.h"

namespace {

// A handle-like value: the value-initialised one is null and serves as "not found".
struct Handle {
  int id = -1;
  // Equality looks at the id alone, so a default Handle equals the default not-found value of a
  // map of handles.
  bool operator==(Handle const& o) const { return id == o.id; }
};

std::vector<std::pair<int, int>> entries(zoGeom::ArrayMap<int, int> const& m) {
  std::vector<std::pair<int, int>> out;
  for (auto const& e : m)
    out.emplace_back(e.key, e.value);
  return out;
}

} // namespace

TEST(Array, ResizeKeepsLeadingRecordsAndZeroesNewOnes) {
  zoGeom::Array<double> a(3);
  EXPECT_EQ(a.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a[i], 0.0);
    a[i] = i + 0.5;
  }
  a.resize(5);
  EXPECT_EQ(a[2], 2.5);
  EXPECT_EQ(a[3], 0.0);
  EXPECT_EQ(a[4], 0.0);
  // Shrinking and growing again must not bring back the 2.5 that index 2 held before.
  a.resize(2);
  a.resize(4);
  EXPECT_EQ(a[1], 1.5);
  EXPECT_EQ(a[2], 0.0);
  zoGeom::Array<double> copy = a;
  a[0] = 9.0;
  EXPECT_EQ(copy[0], 0.5);
  // A negative size acts as 0, here and in the constructor.
  a.resize(-4);
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(zoGeom::Array<int>(-2).size(), 0);
}

// Lookups in sorted and unsorted maps: a hit needs an equal key holding a value other than the
// not-found value.
TEST(ArrayMap, FindHonoursTheNotFoundValue) {
  zoGeom::ArrayMap<int, int> m;
  EXPECT_EQ(m.getNotFound(), -1);
  m.reserve(8);
  // Appending does not merge keys, so 2 is held twice. Key 5 stores the not-found value and
  // therefore looks missing to find.
  for (auto kv : {std::make_pair(7, 70), {2, 20}, {5, -1}, {9, 90}, {2, 21}, {4, 40}})
    m.append(kv.first, kv.second);
  EXPECT_FALSE(m.isSorted());
  struct Case {
    int key, value;
  };
  Case const cases[] = {{7, 70}, {2, 20}, {5, -1}, {9, 90}, {4, 40}, {3, -1}, {100, -1}, {-5, -1}};
  for (bool sorted : {false, true}) {
    if (sorted)
      m.sort();
    EXPECT_EQ(m.isSorted(), sorted);
    for (Case c : cases)
      EXPECT_EQ(m.find(c.key), c.value) << "key " << c.key << (sorted ? " sorted" : " unsorted");
  }
  // The stable sort keeps equal keys in append order.
  EXPECT_EQ(entries(m), (std::vector<std::pair<int, int>>{
                            {2, 20}, {2, 21}, {4, 40}, {5, -1}, {7, 70}, {9, 90}}));
  // A removed first entry gives way to a later one with the same key.
  EXPECT_TRUE(m.remove(2));
  EXPECT_EQ(m.find(2), 21);
  EXPECT_TRUE(m.set(9, 91));
  EXPECT_EQ(m.find(9), 91);
  EXPECT_FALSE(m.remove(3));
  // Still six entries: removing key 2 kept its slot, and setting key 9 overwrote a value in place.
  EXPECT_EQ(m.size(), 6);
}

TEST(ArrayMap, SetAppendsMissingKeysAndCompactKeepsOrder) {
  zoGeom::ArrayMap<int, int> m;
  for (int k : {1, 3, 5, 7})
    m.append(k, 10 * k);
  // Vouches for the order without sorting, which holds here because the keys were appended
  // ascending.
  m.setSorted(true);
  // The false result means that the key was missing, not that the write failed: 4 goes in behind
  // 7, which breaks the order.
  EXPECT_FALSE(m.set(4, 40));
  EXPECT_FALSE(m.isSorted()) << "an appended key out of order must not be bisected";
  EXPECT_EQ(m.find(4), 40);
  EXPECT_FALSE(m.set(6, -1)) << "writing not-found to a missing key adds nothing";
  EXPECT_EQ(m.size(), 5);
  m.remove(3);
  m.remove(7);
  m.compact();
  EXPECT_EQ(entries(m), (std::vector<std::pair<int, int>>{{1, 10}, {5, 50}, {4, 40}}));
  for (auto& e : m)
    e.value += 1;
  EXPECT_EQ(m[2].value, 41);
  m.clear();
  EXPECT_EQ(m.size(), 0);
  EXPECT_EQ(m.find(1), -1);
}

TEST(ArrayMap, CopyCarriesEntriesNotFoundValueAndFlag) {
  zoGeom::ArrayMap<int, int> m(0);
  m.append(1, 5);
  // The not-found value of this map is 0, so key 2 counts as missing and compact drops it, leaving
  // one entry.
  m.append(2, 0);
  m.sort();
  zoGeom::ArrayMap<int, int> copy = m;
  // Made after the copy, so the copy must go on returning 5 for key 1.
  m.set(1, 6);
  EXPECT_EQ(copy.getNotFound(), 0);
  EXPECT_TRUE(copy.isSorted());
  EXPECT_EQ(copy.find(1), 5);
  EXPECT_EQ(copy.find(2), 0);
  copy.compact();
  EXPECT_EQ(copy.size(), 1);

  zoGeom::ArrayMap<int, Handle> handles;
  EXPECT_EQ(handles.getNotFound().id, -1);
  handles.append(3, Handle{30});
  handles.append(1, Handle{});
  handles.sort();
  EXPECT_EQ(handles.find(3).id, 30);
  EXPECT_EQ(handles.find(1).id, -1);
}
