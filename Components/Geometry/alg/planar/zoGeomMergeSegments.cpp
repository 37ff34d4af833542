// Segment merging. The 2n end points go into a k-d tree (end e belongs to segment e / 2, its
// partner is e ^ 1); each chain grows from a segment not used yet, first at its front and then at
// its back, by the unused segment whose nearer end is closest to the chain's end, found by a box
// search around it. Each segment is attached or dropped once, so the cost is that of 2n box
// searches.
// The attachment bound compares a squared distance with twice the tolerance, not with its
// square, as callers rely on; below a tolerance of 2/3 the search box is the tighter bound.
// Departure: the box search's hits are taken in ascending end order, so ties do not depend on
// the tree's traversal.

#include "Geometry/alg/planar/zoGeomMergeSegments.h"

#include <algorithm>

#include "Base/zoLinear/zoLinearFunctions.h"
#include "Geometry/defs/zoGeomBitVector.h"
#include "Geometry/defs/zoGeomKDTree.h"
#include "Geometry/defs/zoGeomPolyline.h"

namespace zoGeom {

namespace {

using zoLinear::PointFlt;

class Merger {
public:
  Merger(std::deque<Segment> const& segments, float tolerance)
      : m_segments(segments), m_tol(tolerance), m_tree((int)(2 * segments.size())) {}

  void run(zo::vector<zo::Reference<Polyline>>& out) {
    int const n = (int)m_segments.size();
    m_ends.resize(6 * (size_t)n);
    for (int k = 0; k < n; ++k) {
      Segment const& s = m_segments[(size_t)k];
      std::copy(s.a, s.a + 3, &m_ends[6 * (size_t)k]);
      std::copy(s.b, s.b + 3, &m_ends[6 * (size_t)k + 3]);
    }
    m_tree.insertAll(m_ends.data(), 2 * n);
    m_used.resize(n);
    m_used.clearAll();

    zo::vector<zoLinear::Point> points;
    zo::vector<double> params;
    for (int k = 0; k < n; ++k) {
      if (m_used.test(k))
        continue;
      m_chain.clear();
      m_chain.push_back(end(2 * k));
      m_chain.push_back(end(2 * k + 1));
      m_used.set(k);
      for (int e; (e = next(m_chain[0], m_chain[1])) >= 0;)
        m_chain.push_front(end(attach(e)));
      for (int e; (e = next(m_chain[m_chain.size() - 1], m_chain[m_chain.size() - 2])) >= 0;)
        m_chain.push_back(end(attach(e)));
      points.resize(m_chain.size());
      params.resize(m_chain.size());
      for (size_t i = 0; i < m_chain.size(); ++i) {
        points[i] = zoLinear::Point(m_chain[i].x, m_chain[i].y, m_chain[i].z);
        params[i] = (double)i;
      }
      out.push_back(zo::Reference<Polyline>(new Polyline(points, params)));
    }
  }

private:
  PointFlt end(int e) const {
    float const* p = &m_ends[3 * (size_t)e];
    return PointFlt(p[0], p[1], p[2]);
  }
  // Marks e's segment used; returns the partner end, the one the chain gains.
  int attach(int e) {
    m_used.set(e / 2);
    return e ^ 1;
  }

  // The end to attach at chain end p, whose neighbour in the chain is q, or -1.
  int next(PointFlt const& p, PointFlt const& q) {
    float const box[6] = {p.x - m_tol, p.y - m_tol, p.z - m_tol,
                          p.x + m_tol, p.y + m_tol, p.z + m_tol};
    m_tree.searchAll(m_ends.data(), box, m_found);
    std::sort(m_found.begin(), m_found.end());
    zoLinear::Normal const dir(zoLinear::Vector(p.x - q.x, p.y - q.y, p.z - q.z));
    int best = -1;
    float bestD2 = 2.0f * m_tol;
    for (int e : m_found) {
      if (m_used.test(e / 2))
        continue;
      PointFlt c = end(e), o = end(e ^ 1);
      if (zoLinear::distance2(p, o) < zoLinear::distance2(p, c)) {
        std::swap(c, o);
        e ^= 1;
      }
      zoLinear::Normal const cand(zoLinear::Vector(o.x - c.x, o.y - c.y, o.z - c.z));
      if (zoLinear::dot(cand, dir) < 0.0) {
        float const len = std::min(zoLinear::distance(p, q), zoLinear::distance(o, c));
        float const tol = 0.01f * len;
        if (zoLinear::equivalent(p, c, tol) && zoLinear::equivalent(q, o, tol)) {
          m_used.set(e / 2); // the chain's last segment backwards
          continue;
        }
      }
      float const d2 = zoLinear::distance2(p, c);
      if (d2 < bestD2) {
        bestD2 = d2;
        best = e;
      }
    }
    return best;
  }

  std::deque<Segment> const& m_segments;
  float m_tol;
  zo::vector<float> m_ends;
  KDTree m_tree;
  BitVector m_used;
  std::deque<PointFlt> m_chain;
  zo::vector<int> m_found;
};

} // namespace

MergeSegments::MergeSegments() = default;

void MergeSegments::operator()(zo::vector<zo::Reference<Polyline>>& out,
                               std::deque<Segment> const& segments, float tolerance) {
  out.clear();
  if (segments.empty())
    return;
  Merger(segments, tolerance).run(out);
}

} // namespace zoGeom
