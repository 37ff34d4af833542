#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "Base/zoUtil/zoUtilProgress.h"

namespace {

using zoUtil::Progress;

// All shares and fractions below are dyadic, so the mapped values are exact in binary.
TEST(Progress, SubPhasesMapChildReportsIntoSuccessiveSlices) {
  Progress root, child, grandchild;
  EXPECT_EQ(root.value(), 0.0);

  root.subPhase(0.25, child); // child covers [0, 0.25]
  child.set(0.5);
  EXPECT_EQ(root.value(), 0.125);
  EXPECT_EQ(child.value(), 0.5);

  root.subPhase(0.5, child); // reused for [0.25, 0.75]; the root moves to the phase start
  EXPECT_EQ(root.value(), 0.25);
  EXPECT_EQ(child.value(), 0.0);
  child.subPhase(0.5, grandchild); // [0, 0.5] of the child
  grandchild.set(0.5);             // child 0.25, root 0.25 + 0.25 * 0.5
  EXPECT_EQ(child.value(), 0.25);
  EXPECT_EQ(root.value(), 0.375);

  root.subPhase(0.5, child); // only [0.75, 1] is left: the share is clipped
  child.set(1.0);
  EXPECT_EQ(root.value(), 1.0);
  root.subPhase(0.5, child); // nothing left: an empty slice at the end
  child.set(0.5);
  EXPECT_EQ(root.value(), 1.0);
}

TEST(Progress, SetClampsAndIgnoresNonFiniteFractions) {
  double const inf = std::numeric_limits<double>::infinity();
  struct Case {
    double fraction, expect;
  } const cases[] = {{0.5, 0.5},           {-2.0, 0.0}, {7.0, 1.0},
                     {std::nan(""), 0.25}, {inf, 0.25}, {-inf, 0.25}};
  for (Case const& c : cases) {
    Progress p;
    p.set(0.25);
    p.set(c.fraction);
    EXPECT_EQ(p.value(), c.expect) << "set(" << c.fraction << ")";
  }
}

TEST(Progress, OneArgumentSubPhaseNarrowsOwnReports) {
  Progress p;
  p.subPhase(0.5); // own phase [0, 0.5]
  p.set(0.5);
  EXPECT_EQ(p.value(), 0.25);
  p.subPhase(0.25); // next: [0.5, 0.75]
  EXPECT_EQ(p.value(), 0.5);
  p.set(1.0);
  EXPECT_EQ(p.value(), 0.75);
  Progress child; // the two forms draw from one cursor: [0.75, 1]
  p.subPhase(1.0, child);
  child.set(0.5);
  EXPECT_EQ(p.value(), 0.875);
  p.subPhase(std::nan("")); // counts as an empty share at 1
  p.set(0.5);
  EXPECT_EQ(p.value(), 1.0);
}

TEST(Progress, CancellationReachesDescendantsOnly) {
  Progress root, child, grandchild, other;
  root.subPhase(0.5, child);
  child.subPhase(0.5, grandchild);
  EXPECT_FALSE(grandchild.cancelled());

  child.cancel();
  EXPECT_TRUE(child.cancelled());
  EXPECT_TRUE(grandchild.cancelled());
  EXPECT_FALSE(root.cancelled());

  // A child rebound to an uncancelled parent is free again; one bound under a cancelled root is
  // not.
  root.subPhase(0.25, grandchild);
  EXPECT_FALSE(grandchild.cancelled());
  root.cancel();
  EXPECT_TRUE(grandchild.cancelled());
  EXPECT_FALSE(other.cancelled());
}

TEST(Progress, CaptionShowsOnEveryAncestor) {
  Progress root, child;
  root.subPhase(0.5, child);
  child.setCaption("Filling hole 2 of 3");
  EXPECT_EQ(root.caption(), "Filling hole 2 of 3");
  EXPECT_EQ(child.caption(), "Filling hole 2 of 3");
  root.setCaption("Reducing (100 verts)");
  EXPECT_EQ(root.caption(), "Reducing (100 verts)");
  EXPECT_EQ(child.caption(), "Filling hole 2 of 3");
  child.setCaption(nullptr);
  EXPECT_EQ(root.caption(), "");
}

TEST(Progress, BindingAnAncestorAsChildIsRefused) {
  Progress root, child;
  root.subPhase(0.5, child);
  child.subPhase(0.5, root); // would make a cycle
  child.set(1.0);
  EXPECT_EQ(root.value(), 0.5);
  root.cancel();
  EXPECT_TRUE(child.cancelled()); // the walk up ends
}

TEST(Progress, ConcurrentReportsFromManyThreads) {
  Progress root;
  std::vector<Progress> children(8);
  for (Progress& c : children)
    root.subPhase(1.0 / 8, c);
  std::vector<std::thread> workers;
  for (Progress& c : children) {
    workers.emplace_back([&c] {
      for (int i = 0; i <= 1000; ++i)
        c.set(i / 1000.0);
    });
  }
  for (int i = 0; i < 1000; ++i) {
    double v = root.value();
    EXPECT_TRUE(v >= 0.0 && v <= 1.0) << v;
  }
  for (std::thread& t : workers)
    t.join();
  // Child k covers [k/8, (k+1)/8]; the root holds whichever report came last, a slice's end.
  for (Progress const& c : children)
    EXPECT_EQ(c.value(), 1.0);
  double eighths = root.value() * 8;
  EXPECT_EQ(eighths, std::floor(eighths));
  EXPECT_GE(eighths, 1.0);
}

} // namespace
