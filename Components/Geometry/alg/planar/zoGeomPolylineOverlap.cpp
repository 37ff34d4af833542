// Polyline overlap. For each segment of a, the segments of b whose boxes come within the
// tolerance are cut down to the piece that lies inside the cylinder of that radius around the
// other (a line/cylinder intersection, then clipping on both segments); pieces chain into runs
// while their ranges on b stay within a tenth of b's domain of each other, first over b's
// segments for one segment of a, then over the segments of a; the run longest along b wins.
// Cost O(na log nb + pairs): b's segment boxes sit under a hierarchy over index ranges, which
// hands the candidate segments in ascending order, as a scan of all pairs would (runs depend on
// that order), without the O(na nb) scan.

#include "Geometry/alg/planar/zoGeomPolylineOverlap.h"

#include <algorithm>
#include <cmath>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Base/zoLinear/zoLinearTolerance.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

namespace {

using zoLinear::epsilonTol;
using zoLinear::Point;
using zoLinear::Range1d;
using zoLinear::Range3d;

// Segments per leaf of the box hierarchy: a short scan is cheaper than two more levels.
constexpr int kLeafSegments = 8;
// Deep enough for any int count of segments (31 levels, two entries pushed per level).
constexpr int kStackSize = 80;

// A hit or a miss between two segments, in polyline parameters.
struct Piece {
  bool hit = false;
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  double area = 0;
  double maxDist = 0;
};

struct OverlapRun {
  Polyline const* b;
  bool dirCheck;
  bool wholeCurve;
  double maxDist;
  double area;
  Range1d aRange;
  Range1d bRange;
  double length; // -1: not computed since the last change
  bool forward;
  double gap;

  OverlapRun(Polyline const& b_, bool dirCheck_, bool wholeCurve_)
      : b(&b_), dirCheck(dirCheck_), wholeCurve(wholeCurve_) {
    reset();
  }
  bool empty() const { return aRange.isEmpty(); }
  void reset() {
    maxDist = -1.0;
    area = 0.0;
    aRange.setUnbounded();
    bRange.setUnbounded();
    length = -1.0;
    forward = true;
    gap = 0.1 * b->getDomainSize();
  }
  void start(Piece const& p) {
    aRange.setUnbounded();
    aRange.include(p.a0);
    aRange.include(p.a1);
    bRange = Range1d(p.b0, p.b0);
    bRange.include(p.b1);
    forward = p.b0 < p.b1;
    area = p.area;
    maxDist = p.maxDist;
    length = -1.0;
  }
  double getLength() {
    if (length < 0.0) {
      if (empty() || (wholeCurve && bRange.size() < 1e-6))
        length = 0.0;
      else
        length = b->getLength(bRange.lo, bRange.hi);
    }
    return length;
  }
  // Keeps the run as the best when it is longer, then empties it.
  void close(OverlapRun& best, double& bestLength) {
    double const len = getLength();
    if (len > 0.0 && len > bestLength) {
      best = *this;
      bestLength = len;
    }
    reset();
  }
  void add(Piece const& p, OverlapRun& best, double& bestLength) {
    if (p.hit && empty()) {
      start(p);
      return;
    }
    if (p.hit && (!dirCheck || (p.b0 < p.b1) == forward) &&
        zoLinear::distance(bRange, Range1d(std::min(p.b0, p.b1), std::max(p.b0, p.b1))) <= gap) {
      aRange.include(p.a0);
      aRange.include(p.a1);
      bRange.include(p.b0);
      bRange.include(p.b1);
      area += p.area;
      if (p.maxDist > maxDist)
        maxDist = p.maxDist;
      length = -1.0;
      return;
    }
    close(best, bestLength);
    if (p.hit)
      start(p);
  }
};

double paramAt(Polyline::vertex const* v, int i, double t) {
  return v[i - 1].param + t * (v[i].param - v[i - 1].param);
}

// The piece of b's segment j near a's segment i (segment k runs from vertex k-1 to k).
Piece findPiece(Polyline const& a, int i, Polyline const& b, int j, double r) {
  Piece piece;
  Polyline::vertex const* const va = a.getVertices();
  Polyline::vertex const* const vb = b.getVertices();
  Point const& a0v = va[i - 1].pos;
  Point const& a1v = va[i].pos;
  Point const& b0v = vb[j - 1].pos;
  Point const& b1v = vb[j].pos;
  zoLinear::Normal const bDir(b1v - b0v);
  if (!bDir.isValid())
    return piece;
  zoLinear::Vector const aVec = a1v - a0v;
  double const aLen = aVec.length();
  zoLinear::ParamLine const aSeg(a0v, a1v), bSeg(b0v, b1v);

  Range1d range;
  double c0 = 0, c1 = 0;
  int const res =
      zoLinear::intersectCylinder(zoLinear::Line(a0v, aVec), zoLinear::Line(b0v, bDir), r, c0, c1);
  if (res == 0) {
    double const s = zoLinear::projectParam(b0v, aSeg);
    if (!(zoLinear::distance(aSeg.eval(s), b0v) <= r))
      return piece;
    range.include(s);
    range.include(zoLinear::projectParam(b1v, aSeg));
  } else if (res == 2) {
    range = Range1d(c0 / aLen, c1 / aLen);
  } else {
    return piece;
  }
  Range1d const clipped = zoLinear::intersect(range, Range1d(0.0, 1.0), epsilonTol);
  if (!(clipped.size() >= epsilonTol))
    return piece;
  double t0 = clipped.lo, t1 = clipped.hi;
  double u0 = zoLinear::projectParam(aSeg.eval(t0), bSeg);
  double u1 = zoLinear::projectParam(aSeg.eval(t1), bSeg);
  if (!(std::min(u0, u1) <= 1.0 && std::max(u0, u1) >= 0.0 && std::fabs(u1 - u0) >= epsilonTol))
    return piece;

  double const T0 = t0, T1 = t1, U0 = u0, U1 = u1;
  auto tAt = [&](double u) { return T0 + (T1 - T0) * (u - U0) / (U1 - U0); };
  bool cut = false;
  if (u0 < 0.0 || u0 > 1.0) {
    u0 = u0 < 0.0 ? 0.0 : 1.0;
    t0 = tAt(u0);
    cut = true;
  }
  if (u1 < 0.0 || u1 > 1.0) {
    u1 = u1 < 0.0 ? 0.0 : 1.0;
    t1 = tAt(u1);
    cut = true;
  }
  if (cut && !(std::fabs(t1 - t0) >= epsilonTol))
    return piece;

  Point A0 = aSeg.eval(t0), A1 = aSeg.eval(t1), B0 = bSeg.eval(u0), B1 = bSeg.eval(u1);
  double const d0 = zoLinear::distance(A0, B0), d1 = zoLinear::distance(A1, B1);

  // Near the curves' ends a piece that stops just short of a vertex is moved onto it, so that a
  // stretch can reach the end of a curve.
  if (i == 1 || i == a.getNumVertices() - 1 || j == 1 || j == b.getNumVertices() - 1) {
    bool const forward = u0 < u1;
    double const lenA = zoLinear::distance(A0, A1), lenB = zoLinear::distance(B0, B1);
    auto snap = [&](double& t, Point& A, double tEnd, Point const& aEnd, double& u, Point& B,
                    double uEnd, Point const& bEnd, double d) {
      if (!(d < r))
        return;
      bool const aAt = std::fabs(t - tEnd) < epsilonTol;
      bool const bAt = std::fabs(u - uEnd) < epsilonTol;
      if (!aAt && bAt) {
        double const dA = zoLinear::distance(A, aEnd);
        if (zoLinear::distance(B, aEnd) <= r && dA < lenA && dA < d) {
          t = tEnd;
          A = aEnd;
        }
      } else if (aAt && !bAt) {
        double const dB = zoLinear::distance(B, bEnd);
        if (zoLinear::distance(A, bEnd) <= r && dB < lenB && dB < d) {
          u = uEnd;
          B = bEnd;
        }
      }
    };
    snap(t0, A0, 0.0, a0v, u0, B0, forward ? 0.0 : 1.0, forward ? b0v : b1v, d0);
    snap(t1, A1, 1.0, a1v, u1, B1, forward ? 1.0 : 0.0, forward ? b1v : b0v, d1);
  }

  double const L = zoLinear::distance(B0, B1);
  piece.maxDist = std::max(d0, d1);
  piece.area = d0 * L + (d1 - d0) * 0.5 * L;
  piece.hit = piece.maxDist < 1.1 * r;
  if (piece.hit) {
    piece.a0 = paramAt(va, i, t0);
    piece.a1 = paramAt(va, i, t1);
    piece.b0 = paramAt(vb, j, u0);
    piece.b1 = paramAt(vb, j, u1);
  }
  return piece;
}

// Moves range ends lying within endTol of the curve's ends onto the domain ends.
void snapToEnds(Polyline const& p, Range1d& range, double endTol) {
  double const first = p.getFirstParam(), last = p.getLastParam();
  if (zoLinear::distance(p.eval(range.lo), p.eval(first)) < endTol)
    range.lo = first;
  if (zoLinear::distance(p.eval(range.hi), p.eval(last)) < endTol)
    range.hi = last;
}

Range3d const& emptyBox() {
  static Range3d const box;
  return box;
}

} // namespace

// ------------------------------------------------------------------------------------------------

PolylineBBoxCache::PolylineBBoxCache() = default;

PolylineBBoxCache::PolylineBBoxCache(Polyline const& polyline) : m_polyline(&polyline) {}

PolylineBBoxCache::~PolylineBBoxCache() = default;

void PolylineBBoxCache::initialize(Polyline const& polyline) {
  m_polyline = &polyline;
  m_boxes.clear();
  m_nodes.clear();
}

bool PolylineBBoxCache::ensureBoxes() {
  if (!m_polyline)
    return false;
  int const ns = std::max(0, m_polyline->getNumVertices() - 1);
  if (ns == 0) {
    m_boxes.clear();
    m_nodes.clear();
    return false;
  }
  if ((int)m_boxes.size() == ns && m_modifications == m_polyline->getModificationCount())
    return true;
  m_modifications = m_polyline->getModificationCount();
  Polyline::vertex const* const v = m_polyline->getVertices();
  m_boxes.resize((size_t)ns);
  for (int k = 0; k < ns; ++k)
    m_boxes[(size_t)k] = Range3d(v[k].pos, v[k + 1].pos);
  // Node ids in heap order; ranges split at their middle, so the tree is balanced.
  int leaves = 1;
  while (leaves * kLeafSegments < ns)
    leaves *= 2;
  m_nodes.assign(2 * (size_t)leaves, Range3d());
  struct Build {
    zo::vector<Range3d> const& boxes;
    zo::vector<Range3d>& nodes;
    Range3d const& operator()(int node, int lo, int hi) {
      Range3d& box = nodes[(size_t)node];
      if (hi - lo <= kLeafSegments) {
        for (int k = lo; k < hi; ++k)
          box.include(boxes[(size_t)k]);
      } else {
        int const mid = lo + (hi - lo) / 2;
        box.include((*this)(2 * node, lo, mid));
        box.include((*this)(2 * node + 1, mid, hi));
      }
      return box;
    }
  };
  Build{m_boxes, m_nodes}(1, 0, ns);
  return true;
}

Range3d const& PolylineBBoxCache::getSegmentBBox(int k) {
  if (!ensureBoxes() || k < 0 || k >= (int)m_boxes.size())
    return emptyBox();
  return m_boxes[(size_t)k];
}

void PolylineBBoxCache::segmentsMeeting(Range3d const& box, double tol, zo::vector<int>& out) {
  if (!ensureBoxes())
    return;
  struct Entry {
    int node, lo, hi;
  };
  Entry stack[kStackSize];
  int top = 0;
  stack[top++] = {1, 0, (int)m_boxes.size()};
  while (top > 0) {
    Entry const e = stack[--top];
    if (!m_nodes[(size_t)e.node].intersects(box, tol))
      continue;
    if (e.hi - e.lo <= kLeafSegments) {
      for (int k = e.lo; k < e.hi; ++k)
        if (m_boxes[(size_t)k].intersects(box, tol))
          out.push_back(k);
      continue;
    }
    int const mid = e.lo + (e.hi - e.lo) / 2;
    // The right half goes on first so that the left one, with the lower indices, comes out first.
    stack[top++] = {2 * e.node + 1, mid, e.hi};
    stack[top++] = {2 * e.node, e.lo, mid};
  }
}

// ------------------------------------------------------------------------------------------------

bool overlap(Polyline const& a, Polyline const& b, PolylineBBoxCache& cache, double tolerance,
             double endTolerance, bool directionCheck, Range1d& rangeA, Range1d& rangeB,
             double& area, double& maxDistance, double& length, bool& reversed) {
  if (!(tolerance > 0.0))
    return false;
  Range3d const boxB = b.getBoundingBox();
  if (!a.getBoundingBox().intersects(boxB, tolerance))
    return false;
  if (cache.m_polyline != &b)
    cache.initialize(b);

  double const r = tolerance - epsilonTol;
  OverlapRun best(b, directionCheck, true), cur(b, directionCheck, true);
  double bestLength = -1.0;
  Polyline::vertex const* const va = a.getVertices();
  zo::vector<int> candidates;
  for (int i = 1; i < a.getNumVertices(); ++i) {
    Range3d const boxA(va[i - 1].pos, va[i].pos);
    if (!boxA.intersects(boxB, tolerance) ||
        !(zoLinear::distance(va[i - 1].pos, va[i].pos) >= epsilonTol)) {
      cur.add(Piece(), best, bestLength);
      continue;
    }
    OverlapRun segBest(b, directionCheck, false), segCur(b, directionCheck, false);
    double segBestLength = -1.0;
    candidates.clear();
    cache.segmentsMeeting(boxA, tolerance, candidates);
    for (int k : candidates)
      segCur.add(findPiece(a, i, b, k + 1, r), segBest, segBestLength);
    segCur.close(segBest, segBestLength);

    Piece p;
    p.hit = !segBest.empty();
    if (p.hit) {
      p.a0 = segBest.aRange.lo;
      p.a1 = segBest.aRange.hi;
      p.b0 = segBest.forward ? segBest.bRange.lo : segBest.bRange.hi;
      p.b1 = segBest.forward ? segBest.bRange.hi : segBest.bRange.lo;
      p.area = segBest.area;
      p.maxDist = segBest.maxDist;
    }
    cur.add(p, best, bestLength);
  }
  cur.close(best, bestLength);
  if (!(bestLength > 0.0))
    return false;

  snapToEnds(a, best.aRange, endTolerance);
  snapToEnds(b, best.bRange, endTolerance);
  rangeA = best.aRange;
  rangeB = best.bRange;
  area = best.area;
  maxDistance = best.maxDist;
  length = bestLength;
  reversed = !best.forward;
  return true;
}

bool overlap(Polyline const& a, Polyline const& b, double tolerance, double endTolerance,
             bool directionCheck, Range1d& rangeA, Range1d& rangeB, double& area,
             double& maxDistance, double& length, bool& reversed) {
  PolylineBBoxCache cache(b);
  return overlap(a, b, cache, tolerance, endTolerance, directionCheck, rangeA, rangeB, area,
                 maxDistance, length, reversed);
}

} // namespace zoGeom
