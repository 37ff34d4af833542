// Visibility in the homogeneous view volume: outcodes against the six faces (Cohen and
// Sutherland), then for a segment that no common face rejects a crossing test of the faces its
// endpoints lie beyond; triangles are clipped by the box clipper and handed out as fans.
// O(n) in the vertices projected plus O(1) per segment or triangle; no allocation beyond the
// vertex arrays. A segment with an endpoint inside is visible outright, where the face tests
// alone could miss it.

#include "Geometry/alg/projective/zoGeomClip.h"

#include "Geometry/alg/projective/zoGeomClipPolygon.h"
#include "Geometry/defs/zoGeomCompactMesh.h"

namespace zoGeom {
namespace Clip {

namespace {

// Widens the faces of the crossing test by a relative 1e-6, so that a segment through an edge
// or corner of the volume is not lost to rounding.
constexpr float kFaceWidening = 1.000001f;

// The bits of axis k's negative and positive faces.
constexpr int kAxisBits[3] = {3, 12, 48};
// Bits 1, 4 and 0x10, the lower bit of each pair above; ANDed with an outcode they tell which side
// of an axis the vertex is on.
constexpr int kNegativeBits = 0x15;

// Transforms p as the row vector (x, y, z, 1) and codes the result without dividing by w, so a
// zero or negative w needs no separate path. The comparisons are strict: a vertex exactly on a
// face counts as inside.
Vertex project(float const* p, zoLinear::ProjMatrixFlt const& matrix) {
  float const* m = matrix.m;
  float const x = p[0], y = p[1], z = p[2];
  Vertex v;
  v.x = ((x * m[0] + y * m[4]) + z * m[8]) + m[12];
  v.y = ((x * m[1] + y * m[5]) + z * m[9]) + m[13];
  v.z = ((x * m[2] + y * m[6]) + z * m[10]) + m[14];
  v.w = ((x * m[3] + y * m[7]) + z * m[11]) + m[15];
  // At most one bit per axis is set, the negative face being tested first. With w < 0 a number
  // fails one bound or the other, so such a vertex is outside on each axis: w = -1, x = 0 gives 0
  // < 1 and sets bit 1.
  int code = v.x < -v.w ? 1 : (v.x > v.w ? 2 : 0);
  code |= v.y < -v.w ? 4 : (v.y > v.w ? 8 : 0);
  code |= v.z < -v.w ? 0x10 : (v.z > v.w ? 0x20 : 0);
  v.outcode = code;
  return v;
}

float coordinate(Vertex const& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// (number of axes violated, their mask) of an outcode; all three give (3, 0).
void axisTable(int outcode, int& count, int& mask) {
  // The mask takes both bits of a violated axis, so opposite faces give equal masks. Outcode 9
  // (below in x, above in y) gives count 2 and mask 3 | 12 = 15.
  count = 0;
  mask = 0;
  for (int k = 0; k < 3; ++k)
    if (outcode & kAxisBits[k]) {
      ++count;
      mask |= kAxisBits[k];
    }
  if (count == 3)
    mask = 0;
}

// The sign of a's side of axis k: -1 beyond its negative face, else +1.
float sideOf(Vertex const& a, int k) {
  return (a.outcode & kAxisBits[k] & kNegativeBits) ? -1.0f : 1.0f;
}

zoLinear::HPoint toHPoint(Vertex const& v) { return zoLinear::HPoint(v.x, v.y, v.z, v.w); }

zoLinear::HPoint toHPoint(double const* v) { return zoLinear::HPoint(v[0], v[1], v[2], v[3]); }

bool inRange(int i, std::size_t n) { return i >= 0 && static_cast<std::size_t>(i) < n; }

} // namespace

// Returns 2 when a vertex is inside, 0 when one face has all vertices beyond it (or there are
// none), and 1 when the vertices alone do not decide.
int clipVertices(float const* vertices, int n, zoLinear::ProjMatrixFlt const& m) {
  if (n <= 0 || !vertices)
    return 0;
  // Starts with all six face bits; a bit that survives the ANDs is a face every vertex lies
  // beyond. Codes 1 and 5 leave 1, so the result is 0; codes 1 and 2 leave nothing and give 1.
  int common = 0x3F;
  for (int i = 0; i < n; ++i) {
    int const code = project(vertices + 3 * static_cast<std::size_t>(i), m).outcode;
    if (code == 0)
      return 2;
    common &= code;
  }
  return common != 0 ? 0 : 1;
}

int clipVertices(PointMesh const& mesh, zoLinear::ProjMatrixFlt const& m) {
  return clipVertices(mesh.getVerticesRaw(), mesh.getNumVertices(), m);
}

// A single vertex never gives 1: its code is either zero or its own common face.
bool evaluatePoint(float const* point, zoLinear::ProjMatrixFlt const& m) {
  return clipVertices(point, 1, m) == 2;
}

// Classifies as clipVertices does, but keeps the projected vertices for the segment and triangle
// tests. With earlyOut the first inside vertex ends the work and leaves out empty, so a caller
// passing it must not index into out after a 2.
int projectVertices(float const* vertices, int n, zoLinear::ProjMatrixFlt const& m,
                    zo::vector<Vertex>& out, bool earlyOut) {
  if (n <= 0 || !vertices) {
    out.clear();
    return 0;
  }
  out.resize(static_cast<std::size_t>(n));
  int common = 0x3F;
  bool inside = false;
  for (int i = 0; i < n; ++i) {
    Vertex const v = project(vertices + 3 * static_cast<std::size_t>(i), m);
    out[static_cast<std::size_t>(i)] = v;
    common &= v.outcode;
    if (v.outcode == 0) {
      inside = true;
      if (earlyOut) {
        out.clear();
        return 2;
      }
    }
  }
  return inside ? 2 : (common != 0 ? 0 : 1);
}

int projectVertices(PointMesh const& mesh, zoLinear::ProjMatrixFlt const& m,
                    zo::vector<Vertex>& out, bool earlyOut) {
  return projectVertices(mesh.getVerticesRaw(), mesh.getNumVertices(), m, out, earlyOut);
}

// ------------------------------------------------------------------------------------------------
// LineAlgorithm

void LineAlgorithm::setLineFunc(LineFunc func, void* user) {
  m_func = func;
  m_user = user;
  m_stripSegment = -1;
}

// Finds where segment ab meets the plane coordinate = sign * w, then checks the other two axes
// there. Callers pass an axis that a violates and b does not on the same side, which puts the
// crossing between them. For a.x = 3, b.x = 0 and both w = 1: da = 2, e = 2 - (-1) = 3, t = 2/3,
// and x there is 1.
bool LineAlgorithm::intersects(Vertex const& a, Vertex const& b, int axis, float sign) {
  if (axis < 0 || axis > 2)
    return false;
  float const da = coordinate(a, axis) - sign * a.w;
  float const e = da - (coordinate(b, axis) - sign * b.w);
  // Both ends are equally far from the plane, so there is no single crossing, and the division
  // below would be by zero.
  if (e == 0.0f)
    return false;
  float const t = da / e, s = 1.0f - t;
  // The bounds below are strict, so the widening is what admits a crossing exactly on an edge: c =
  // 1 passes against 1.000001. An interpolated w of zero or less lets no c pass.
  float const w = (s * a.w + t * b.w) * kFaceWidening;
  for (int k = 0; k < 3; ++k) {
    if (k == axis)
      continue;
    float const c = s * coordinate(a, k) + t * coordinate(b, k);
    if (!(c > -w && c < w))
      return false;
  }
  return true;
}

// One test is enough when a violates a single axis: a segment from a can enter the volume only
// through that face.
bool LineAlgorithm::intersectsFace(Vertex const& a, Vertex const& b, int mask) {
  int const axis = mask == 3 ? 0 : (mask == 12 ? 1 : 2);
  float const sign = (mask & a.outcode & kNegativeBits) ? -1.0f : 1.0f;
  return intersects(a, b, axis, sign);
}

// With two axes violated the segment may enter through either face, so both are tried. The masks
// are sums of axis pairs: 15 is x and y, 60 is y and z, 51 is x and z.
bool LineAlgorithm::intersectsEdge(Vertex const& a, Vertex const& b, int mask) {
  int first, second;
  if (mask == 15) {
    first = 0;
    second = 1;
  } else if (mask == 60) {
    first = 1;
    second = 2;
  } else if (mask == 51) {
    first = 0;
    second = 2;
  } else {
    return false;
  }
  return intersects(a, b, first, sideOf(a, first)) || intersects(a, b, second, sideOf(a, second));
}

bool LineAlgorithm::intersectsCorner(Vertex const& a, Vertex const& b) {
  for (int k = 0; k < 3; ++k)
    if (intersects(a, b, k, sideOf(a, k)))
      return true;
  return false;
}

// Takes indices into m_vertices, which a projectVertices call must have filled for the current
// points.
bool LineAlgorithm::evaluateSegment(int i, int j) {
  std::size_t const n = m_vertices.size();
  if (!inRange(i, n) || !inRange(j, n))
    return false;
  Vertex const& a = m_vertices[static_cast<std::size_t>(i)];
  Vertex const& b = m_vertices[static_cast<std::size_t>(j)];
  if (a.outcode & b.outcode)
    return false;
  bool visible;
  if (a.outcode == 0 || b.outcode == 0) {
    visible = true;
  } else {
    // The endpoint violating fewer axes leads, as it needs fewer crossing tests; it is passed
    // first because the helpers read the side from their first argument. Equal single-axis masks
    // mean opposite faces here, since a shared face was rejected above; the other two axes hold at
    // both ends and so all along, which makes the segment visible untested.
    int countA, maskA, countB, maskB;
    axisTable(a.outcode, countA, maskA);
    axisTable(b.outcode, countB, maskB);
    if (!m_func && countA == 1 && countB == 1 && maskA == maskB)
      visible = true;
    else if (countA == 1)
      visible = intersectsFace(a, b, maskA);
    else if (countB == 1)
      visible = intersectsFace(b, a, maskB);
    else if (countA == 2)
      visible = intersectsEdge(a, b, maskA);
    else if (countB == 2)
      visible = intersectsEdge(b, a, maskB);
    else
      visible = intersectsCorner(a, b);
  }
  // The callback receives the whole segment in homogeneous coordinates, not cut to the volume.
  if (visible && m_func)
    m_func(m_user, toHPoint(a), toHPoint(b));
  return visible;
}

bool LineAlgorithm::evaluateMesh(CompactMesh const& mesh, zoLinear::ProjMatrixFlt const& m) {
  int const cls = projectVertices(mesh, m, m_vertices, !m_func);
  int const T = mesh.getNumTriangles();
  if (T <= 0 || cls == 0)
    return false;
  // The early out left m_vertices empty, so this return must precede any evaluateSegment call.
  if (!m_func && cls == 2)
    return true;
  int const* tri = mesh.getTrianglesRaw();
  bool any = false;
  for (int t = 0; t < T; ++t) {
    int const* c = tri + 3 * static_cast<std::size_t>(t);
    bool const visible =
        evaluateSegment(c[0], c[1]) || evaluateSegment(c[1], c[2]) || evaluateSegment(c[2], c[0]);
    if (visible) {
      if (!m_func)
        return true;
      any = true;
    }
  }
  return any;
}

bool LineAlgorithm::evaluateRun(float const* points, int n, zoLinear::ProjMatrixFlt const& m,
                                bool strip) {
  if (n < 2 || !points)
    return false;
  // Separate segments use points in pairs, so an odd last point is dropped: n = 5 gives (0,1) and
  // (2,3), while a strip of 5 gives four segments.
  if (!strip)
    n -= n % 2;
  int const cls = projectVertices(points, n, m, m_vertices, !m_func);
  if (cls == 0)
    return false;
  if (!m_func && cls == 2)
    return true;
  bool any = false;
  for (int k = 1; k < n; k += strip ? 1 : 2) {
    // Set before the evaluation because the callback runs inside it.
    if (strip)
      m_stripSegment = k - 1;
    if (evaluateSegment(k - 1, k)) {
      if (!m_func)
        return true;
      any = true;
    }
  }
  return any;
}

bool LineAlgorithm::evaluateSegments(float const* points, int n, zoLinear::ProjMatrixFlt const& m) {
  return evaluateRun(points, n, m, false);
}

bool LineAlgorithm::evaluateStrip(float const* points, int n, zoLinear::ProjMatrixFlt const& m) {
  return evaluateRun(points, n, m, true);
}

// ------------------------------------------------------------------------------------------------
// TriangleAlgorithm

void TriangleAlgorithm::setTriangleFunc(TriangleFunc func, void* user) {
  m_func = func;
  m_user = user;
}

void TriangleAlgorithm::getUVs(MeshUV& a, MeshUV& b, MeshUV& c) const {
  a = m_fanUVs[0];
  b = m_fanUVs[1];
  c = m_fanUVs[2];
}

// e is twice the signed area of abc in x and y, negative when clockwise with y up: (0,0), (1,0),
// (0,1) gives +1. A zero area counts as counterclockwise. The verdict is stored as well as
// returned, since evaluateTriangle reads m_lastCulled.
bool TriangleAlgorithm::cullFace(zoLinear::PointFlt const& a, zoLinear::PointFlt const& b,
                                 zoLinear::PointFlt const& c) {
  float const e = (b.y - c.y) * (a.x - b.x) + (c.x - b.x) * (a.y - b.y);
  bool const clockwise = e < 0.0f;
  m_lastFrontFacing = clockwise == m_clockwiseFront;
  m_lastCulled = (m_cullFront && m_lastFrontFacing) || (m_cullBack && !m_lastFrontFacing);
  return m_lastCulled;
}

bool TriangleAlgorithm::evaluateTriangle(int i, int j, int k) {
  std::size_t const n = m_vertices.size();
  if (!inRange(i, n) || !inRange(j, n) || !inRange(k, n))
    return false;
  int const corners[3] = {i, j, k};
  if ((m_vertices[static_cast<std::size_t>(i)].outcode &
       m_vertices[static_cast<std::size_t>(j)].outcode &
       m_vertices[static_cast<std::size_t>(k)].outcode) != 0)
    return false;
  // Bit k of the mask stands for slot k of a polygon vertex: 15 covers x, y, z, w, and 0x180
  // covers slots 7 and 8, filled below with u and v.
  bool const withUVs = (m_mask & 0x80) != 0 && m_uvs;
  ClipPolygon polygon;
  polygon.count = 3;
  polygon.mask = m_mask;
  for (int c = 0; c < 3; ++c) {
    Vertex const& v = m_vertices[static_cast<std::size_t>(corners[c])];
    double* p = polygon.vertices[c];
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
    p[3] = v.w;
    if (withUVs) {
      p[7] = m_uvs[corners[c]].u;
      p[8] = m_uvs[corners[c]].v;
    }
  }
  if (clipTriangle(polygon, ClipBox()) == 0)
    return false;
  if (m_func) {
    // The clipped polygon is split around its vertex 0: a count of 5 gives (0,1,2), (0,2,3) and
    // (0,3,4). A false from the callback ends this fan and, through m_continue, the mesh loop too.
    // The UVs are stored before the call so that getUVs answers for the piece being handed out.
    for (int f = 2; f < polygon.count && m_continue; ++f) {
      double const* fan[3] = {polygon.vertices[0], polygon.vertices[f - 1], polygon.vertices[f]};
      if (withUVs)
        for (int c = 0; c < 3; ++c)
          m_fanUVs[c] = MeshUV(static_cast<float>(fan[c][7]), static_cast<float>(fan[c][8]));
      m_continue = m_func(m_user, toHPoint(fan[0]), toHPoint(fan[1]), toHPoint(fan[2]));
    }
  }
  return !m_lastCulled;
}

bool TriangleAlgorithm::evaluateMesh(CompactMesh const& mesh, zoLinear::ProjMatrixFlt const& m) {
  if (mesh.getNumVertices() <= 2)
    return false;
  int const cls = projectVertices(mesh, m, m_vertices, !m_func);
  if (cls == 0)
    return false;
  if (!m_func && cls == 2)
    return true;
  m_mask = 15;
  m_uvs = mesh.getUVs();
  if (m_uvs)
    m_mask |= 0x180;
  // A callback that stopped an earlier mesh left this false, which would keep the loop below from
  // starting.
  m_continue = true;
  m_triangle = 0;
  int const T = mesh.getNumTriangles();
  if (T <= 0)
    return false;
  int const* tri = mesh.getTrianglesRaw();
  BitVector const& selected = mesh.getSelectedTriangles();
  bool any = false;
  for (int t = 0; t < T && m_continue; ++t) {
    if (m_selectedOnly && !selected.test(t))
      continue;
    m_triangle = t;
    int const* c = tri + 3 * static_cast<std::size_t>(t);
    if (evaluateTriangle(c[0], c[1], c[2])) {
      any = true;
      // Without a callback the first visible triangle settles the answer.
      if (!m_func)
        break;
    }
  }
  return any;
}

} // namespace Clip
} // namespace zoGeom
