/*
 * Checks inclusive ranges on a circle of numbered points, where a range may run past the last
 * point and continue at 0. Tables of named cases fix the exact results, including how ties and
 * shared middle points are settled. An exhaustive test then compares the operations on small
 * circles with plain point sets, using helpers that turn ranges into points and points back into
 * ranges. The last two tests cover merging into and subtracting from a sorted list of ranges.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Base/zoUtil/zoUtilCircularRange.h"

namespace {

using zoUtil::CircularRange;
using Points = std::set<int>;

// Goes through the normalising constructor, so expected values written with it are in the same
// form as computed ones.
CircularRange R(int a, int b, int size) { return CircularRange(a, b, size); }

std::string show(CircularRange const& r) {
  std::ostringstream s;
  s << "(" << r.start << ", " << r.end << " of " << r.size << ")";
  return s.str();
}

// The point set of a range, walked one point at a time.
Points points(CircularRange const& r) {
  Points p;
  // Needed before the loop: an empty range with start and end at -1 would otherwise yield the
  // point -1.
  if (r.isEmpty())
    return p;
  // The end test follows the insertion, so the end point is included and a one-point range yields
  // one point. R(8, 1, 10) visits 8, 9, 0 and 1.
  for (int i = r.start;; i = (i + 1) % r.size) {
    p.insert(i);
    if (i == r.end)
      break;
  }
  return p;
}

Points points(std::vector<CircularRange> const& v) {
  Points p;
  for (CircularRange const& r : v)
    for (int i : points(r))
      p.insert(i);
  return p;
}

// Every range of a circle of n points, the empty one included.
std::vector<CircularRange> allRanges(int n) {
  std::vector<CircularRange> all{CircularRange()};
  // For n = 7 there are 49 pairs; dropping the six repeats of the whole range and adding the empty
  // one gives 44 ranges.
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      if (!(b == (a + n - 1) % n && a != 0)) // (a, a - 1) is the whole range again
        all.push_back(R(a, b, n));
  return all;
}

// The maximal runs of a point set on the circle, each as a range.
std::vector<CircularRange> runs(Points const& p, int n) {
  std::vector<CircularRange> out;
  if (p.empty())
    return out;
  // On a full circle each point has a predecessor in the set, so the loop below would find no
  // start and return nothing.
  if (static_cast<int>(p.size()) == n)
    return {CircularRange::whole(n)};
  for (int i : p) {
    if (p.count((i + n - 1) % n))
      continue; // not the start of a run
    int j = i;
    // Ends because at least one point is missing. For the points 0, 1, 8 and 9 of 10, only 8
    // starts a run, and it extends across the wrap to give (8, 1).
    while (p.count((j + 1) % n))
      j = (j + 1) % n;
    out.push_back(R(i, j, n));
  }
  return out;
}

TEST(CircularRange, ConstructorNormalises) {
  struct Case {
    int a, b, size;
    int start, end, count;
  };
  for (Case c : {
           Case{2, 5, 10, 2, 5, 4}, Case{7, 2, 10, 7, 2, 6},    // wraps: 7, 8, 9, 0, 1, 2
           Case{12, -7, 10, 2, 3, 2},                           // both taken modulo the size
           Case{-1, -1, 10, -1, -1, 0},                         // empty
           Case{5, 4, 10, 0, 9, 10},                            // start one past end: whole
           Case{0, 9, 10, 0, 9, 10}, Case{3, 12, 10, 0, 9, 10}, // 3 .. 2 after the modulo: whole
           Case{4, 4, 10, 4, 4, 1}, Case{0, 0, 1, 0, 0, 1},     // a one-point circle is whole
           Case{1, 2, 0, -1, -1, 0},                            // no points
       }) {
    CircularRange r(c.a, c.b, c.size);
    SCOPED_TRACE(show(r));
    EXPECT_EQ(r.start, c.start);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.count(), c.count);
    EXPECT_EQ(r.isEmpty(), c.count == 0);
    EXPECT_EQ(r.isWhole(), c.count > 0 && c.count == c.size);
  }
  // Setting the fields directly bypasses the constructor's modulo. A start of 12 lies outside 0 to
  // 9, and such a range has to read as empty rather than as a wrapped one.
  CircularRange handMade;
  handMade.start = 12;
  handMade.end = 3;
  handMade.size = 10;
  EXPECT_TRUE(handMade.isEmpty());
  EXPECT_EQ(handMade.count(), 0);
}

TEST(CircularRange, NamedCases) {
  // merge: overlapping, adjoining on either side and across the wrap, apart, closing the circle.
  struct MergeCase {
    CircularRange a, b;
    bool joined;
    CircularRange result;
  };
  for (MergeCase c : {
           MergeCase{R(2, 4, 10), R(4, 6, 10), true, R(2, 6, 10)},
           MergeCase{R(2, 4, 10), R(5, 6, 10), true, R(2, 6, 10)},
           MergeCase{R(5, 6, 10), R(2, 4, 10), true, R(2, 6, 10)},
           MergeCase{R(8, 9, 10), R(0, 1, 10), true, R(8, 1, 10)},
           MergeCase{R(2, 4, 10), R(6, 7, 10), false, R(2, 4, 10)},
           MergeCase{R(2, 7, 10), R(8, 1, 10), true, R(0, 9, 10)},
           MergeCase{R(2, 7, 10), R(6, 3, 10), true, R(0, 9, 10)},
           MergeCase{R(2, 4, 10), CircularRange(), true, R(2, 4, 10)},
           MergeCase{CircularRange(), R(2, 4, 10), true, R(2, 4, 10)},
           MergeCase{R(2, 4, 10), R(5, 6, 11), false, R(2, 4, 10)},
       }) {
    SCOPED_TRACE(show(c.a) + " merge " + show(c.b));
    CircularRange m = c.a;
    // A false result must leave m as it was, as it does for ranges that are apart or that belong
    // to circles of different sizes. Merging with an empty range counts as joined.
    EXPECT_EQ(m.merge(c.b), c.joined);
    EXPECT_EQ(m, c.result);
  }
  // intersect: two pieces when each range reaches round into the other's ends.
  struct IntersectCase {
    CircularRange a, b, result;
  };
  for (IntersectCase c : {
           IntersectCase{R(2, 6, 10), R(5, 8, 10), R(5, 6, 10)},
           IntersectCase{R(2, 4, 10), R(6, 8, 10), CircularRange()},
           IntersectCase{R(8, 3, 10), R(2, 9, 10),
                         R(8, 9, 10)}, // pieces 8-9 and 2-3: tie, a's start
           IntersectCase{R(8, 3, 10), R(1, 9, 10), R(1, 3, 10)}, // pieces 8-9 and 1-3: the larger
           IntersectCase{R(0, 9, 10), R(7, 1, 10), R(7, 1, 10)},
           IntersectCase{R(7, 1, 10), CircularRange(), CircularRange()},
       }) {
    SCOPED_TRACE(show(c.a) + " intersect " + show(c.b));
    // For R(8, 3, 10) and R(1, 9, 10) the common points form 8-9 and 1-3. Only one range can be
    // returned, so the three-point piece wins over the two-point one.
    EXPECT_EQ(c.a.intersect(c.b), c.result);
  }
  // Halves: odd counts share the middle point, one point is both halves.
  struct HalfCase {
    CircularRange r, first, second;
  };
  for (HalfCase c : {
           HalfCase{R(2, 6, 10), R(2, 4, 10), R(4, 6, 10)},
           HalfCase{R(2, 5, 10), R(2, 3, 10), R(4, 5, 10)},
           HalfCase{R(8, 1, 10), R(8, 9, 10), R(0, 1, 10)},
           HalfCase{R(3, 3, 10), R(3, 3, 10), R(3, 3, 10)},
           HalfCase{R(0, 9, 10), R(0, 4, 10), R(5, 9, 10)},
           HalfCase{CircularRange(), CircularRange(), CircularRange()},
       }) {
    SCOPED_TRACE(show(c.r));
    // R(2, 6, 10) has five points, so both halves have three and share point 4. With four points,
    // as in R(2, 5, 10), the halves are 2-3 and 4-5 and share none.
    EXPECT_EQ(c.r.firstHalf(), c.first);
    EXPECT_EQ(c.r.secondHalf(), c.second);
  }
}

// Each operation on every pair of ranges of small circles, against the point sets.
TEST(CircularRange, AgreesWithPointSetsOnEveryPairOfRanges) {
  for (int n : {1, 2, 3, 7}) {
    std::vector<CircularRange> all = allRanges(n);
    for (CircularRange const& a : all) {
      Points pa = points(a);
      EXPECT_EQ(a.count(), static_cast<int>(pa.size()));
      // Covers indices a full turn below and above the circle. C++ keeps the sign in %, so n is
      // added before the second modulo: for n = 7, -3 becomes 4.
      for (int i = -n; i < 2 * n; ++i)
        EXPECT_EQ(a.contains(i), pa.count(((i % n) + n) % n) == 1) << show(a) << " " << i;
      for (CircularRange const& b : all) {
        SCOPED_TRACE(show(a) + " with " + show(b));
        Points pb = points(b);
        Points both, either = pa;
        for (int i : pb) {
          either.insert(i);
          if (pa.count(i))
            both.insert(i);
        }

        // An empty range is not contained in anything, not even in another empty range, unlike the
        // subset rule for sets.
        bool subset = !pb.empty() && both == pb;
        EXPECT_EQ(a.contains(b), subset);

        // The intersection is one run of the common points, a largest one.
        CircularRange x = a.intersect(b);
        std::vector<CircularRange> pieces = runs(both, n);
        if (pieces.empty()) {
          EXPECT_TRUE(x.isEmpty());
        } else {
          int largest = 0;
          for (CircularRange const& p : pieces)
            largest = std::max(largest, p.count());
          // Two pieces may be equally large, so this checks the size and then that x is one of the
          // pieces, without demanding a particular one.
          EXPECT_EQ(x.count(), largest);
          bool isPiece = false;
          for (CircularRange const& p : pieces)
            isPiece = isPiece || p == x;
          EXPECT_TRUE(isPiece) << show(x);
        }

        // Merging joins exactly when the union is one run (or a side is empty).
        CircularRange m = a;
        bool joinable = pa.empty() || pb.empty() || runs(either, n).size() == 1;
        EXPECT_EQ(m.merge(b), joinable);
        // A failed merge must leave the points of a untouched.
        EXPECT_EQ(points(m), joinable ? either : pa);
        // The points alone do not prove the normal form, so a closed circle must also report
        // itself as whole.
        if (joinable && static_cast<int>(either.size()) == n) {
          EXPECT_TRUE(m.isWhole());
        }

        // Subtracting from a one-range set leaves the runs of the difference.
        std::vector<CircularRange> v;
        // The list starts without empty ranges, so an empty a is represented by an empty list.
        if (!a.isEmpty())
          v.push_back(a);
        zoUtil::subtract(v, b);
        Points rest;
        for (int i : pa)
          if (!pb.count(i))
            rest.insert(i);
        EXPECT_EQ(points(v), rest);
        // Equal points could still be cut into too many ranges; matching the number of runs rules
        // out needless splits and empty leftovers.
        EXPECT_EQ(v.size(), runs(rest, n).size());
      }
    }
  }
}

TEST(CircularRange, SetMergeJoinsNeighboursThatComeToOverlap) {
  struct Case {
    char const* what;
    std::vector<CircularRange> before;
    CircularRange add;
    std::vector<CircularRange> after;
  };
  std::vector<Case> cases = {
      {"apart: inserted in start order",
       {R(1, 2, 12), R(8, 9, 12)},
       R(5, 5, 12),
       {R(1, 2, 12), R(5, 5, 12), R(8, 9, 12)}},
      {"bridges two ranges", {R(1, 2, 12), R(5, 6, 12)}, R(3, 4, 12), {R(1, 6, 12)}},
      {"adjoins across the wrap",
       {R(0, 1, 12), R(5, 6, 12)},
       R(10, 11, 12),
       {R(5, 6, 12), R(10, 1, 12)}},
      {"closes the circle", {R(0, 3, 12), R(6, 9, 12)}, R(3, 6, 12), {R(0, 9, 12)}},
      {"covers everything", {R(0, 3, 12), R(6, 9, 12)}, R(9, 0, 12), {R(6, 3, 12)}},
      {"fills the last gap", {R(0, 3, 12), R(6, 9, 12)}, R(4, 5, 12), {R(0, 9, 12)}},
      {"fills both gaps", {R(0, 3, 12), R(6, 9, 12)}, R(4, 11, 12), {R(0, 11, 12)}},
      {"empty adds nothing", {R(1, 2, 12)}, CircularRange(), {R(1, 2, 12)}},
      {"into an empty set", {}, R(11, 1, 12), {R(11, 1, 12)}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CircularRange> v = c.before;
    zoUtil::merge(v, c.add);
    // Vector equality also checks the order, which is by start. Adding R(10, 11, 12) to a list
    // with (0, 1) gives (10, 1), which therefore moves from the front to behind (5, 6).
    EXPECT_EQ(v, c.after);
  }
}

TEST(CircularRange, SetSubtractSplitsAndRemoves) {
  struct Case {
    char const* what;
    std::vector<CircularRange> before;
    CircularRange remove;
    std::vector<CircularRange> after;
  };
  std::vector<Case> cases = {
      {"splits a range in two", {R(2, 9, 12)}, R(5, 6, 12), {R(2, 4, 12), R(7, 9, 12)}},
      {"splits a wrapping range", {R(9, 4, 12)}, R(0, 0, 12), {R(1, 4, 12), R(9, 11, 12)}},
      {"splits the whole", {CircularRange::whole(12)}, R(11, 0, 12), {R(1, 10, 12)}},
      {"cuts both ends of one range", {R(2, 9, 12)}, R(8, 3, 12), {R(4, 7, 12)}},
      {"trims two ranges, removes one",
       {R(0, 2, 12), R(4, 5, 12), R(7, 9, 12)},
       R(2, 8, 12),
       {R(0, 1, 12), R(9, 9, 12)}},
      {"whole removes all", {R(0, 2, 12), R(7, 9, 12)}, CircularRange::whole(12), {}},
      {"apart leaves all", {R(0, 2, 12), R(7, 9, 12)}, R(4, 5, 12), {R(0, 2, 12), R(7, 9, 12)}},
      {"empty leaves all", {R(0, 2, 12)}, CircularRange(), {R(0, 2, 12)}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CircularRange> v = c.before;
    zoUtil::subtract(v, c.remove);
    // Removing R(2, 8, 12) shortens (0, 2) to (0, 1), drops (4, 5) and leaves only point 9 of (7,
    // 9). When a wrapping range is split, the pieces are again listed by start, so (1, 4) comes
    // before (9, 11).
    EXPECT_EQ(v, c.after);
  }
}

} // namespace
