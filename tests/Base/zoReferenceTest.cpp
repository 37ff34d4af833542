#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "Base/zo/zoReference.h"

namespace {

std::atomic<int> g_deleted{0};

struct Counted : zo::ReferenceCount {
  explicit Counted(int v = 0) : value(v) {}
  ~Counted() override { ++g_deleted; }
  int value;
};

struct Node : zo::ReferenceCount {
  zo::Reference<Node> next;
};

TEST(Reference, DeletesOnLastReleaseAndCopiesNeverCopyTheCount) {
  g_deleted = 0;
  zo::Reference<Counted> a(new Counted(1));
  EXPECT_EQ(a->referenceCount(), 1);
  {
    zo::Reference<Counted> b = a;
    zo::Reference<Counted> c;
    c = b;
    EXPECT_EQ(a->referenceCount(), 3);
    // Overwriting a shared object in place keeps its count and every holder sees the value.
    *c = Counted(5);
    EXPECT_EQ(a->referenceCount(), 3);
    EXPECT_EQ(a->value, 5);
  }
  EXPECT_EQ(g_deleted, 1); // only the temporary Counted(5)
  a = nullptr;
  EXPECT_EQ(g_deleted, 2);
  EXPECT_TRUE(a.isNull());
}

TEST(Reference, SelfAssignmentAndAssignmentFromInsideTheReleasedObject) {
  g_deleted = 0;
  zo::Reference<Counted> a(new Counted(1));
  zo::Reference<Counted>& alias = a;
  a = alias;
  EXPECT_EQ(a->referenceCount(), 1);
  a = std::move(alias);
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a->referenceCount(), 1);
  a = a.get();
  EXPECT_EQ(a->referenceCount(), 1);
  // Moving between two holders of one object leaves one reference.
  zo::Reference<Counted> b = a;
  a = std::move(b);
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(a->referenceCount(), 1);
  EXPECT_EQ(g_deleted, 0);

  // head's old node holds the only reference to the next one: assigning from its member must
  // read the member before the old node goes.
  for (bool move : {false, true}) {
    zo::Reference<Node> head(new Node);
    head->next = new Node;
    Node* second = head->next.get();
    if (move)
      head = std::move(head->next);
    else
      head = head->next;
    EXPECT_EQ(head.get(), second);
    EXPECT_EQ(head->referenceCount(), 1);
  }
}

TEST(Reference, ConcurrentCopiesDeleteTheObjectExactlyOnce) {
  g_deleted = 0;
  constexpr int threads = 8;
  constexpr int rounds = 200;
  for (int round = 0; round < rounds; ++round) {
    zo::Reference<Counted> shared(new Counted(round));
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&go, copy = shared]() mutable {
        while (!go) {
        }
        for (int i = 0; i < 100; ++i) {
          zo::Reference<Counted> a = copy;
          zo::Reference<Counted> b;
          b = a;
          a = nullptr;
        }
        copy = nullptr;
      });
    shared = nullptr; // the threads may now hold the last references
    go = true;
    for (std::thread& t : pool)
      t.join();
    EXPECT_EQ(g_deleted, round + 1);
  }
}

TEST(Reference, ComparesAndHashesByIdentity) {
  zo::Reference<Counted> a(new Counted(1)), b(new Counted(1)), a2 = a;
  EXPECT_TRUE(a == a2);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE((a < b) != (b < a));
  zo::map<zo::Reference<Counted>, int> byObject;
  byObject[a] = 1;
  byObject[b] = 2;
  byObject[a2] = 3;
  EXPECT_EQ(byObject.size(), 2u);
  EXPECT_EQ(byObject[a], 3);
  zo::unordered_set<zo::Reference<Counted>> set{a, b, a2};
  EXPECT_EQ(set.size(), 2u);
  int held = a->referenceCount(); // a, a2, the map key and the set element
  EXPECT_EQ(held, 4);
  zo::Reference<zo::ReferenceCount> base = a;
  EXPECT_EQ(a->referenceCount(), held + 1);
}

} // namespace
