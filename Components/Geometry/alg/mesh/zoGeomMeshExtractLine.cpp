// Line meshes from curves and index rows on a compact mesh, and closed curves from index rows.
// Each is linear in the points taken (plus one map of the source's vertices for the rows).

#include "Geometry/alg/mesh/zoGeomMeshExtractLine.h"

#include <cstring>

#include "Geometry/defs/zoGeomAdjacency.h"
#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshCurve.h"
#include "Geometry/defs/zoGeomMeshSequence.h"

namespace zoGeom {

namespace {

// Gives the line mesh its strips and the segments they make.
void setStrips(CompactMesh& line, int const* lengths, int numStrips, int const* points,
               int numPoints, bool closed) {
  // Expects every length to be at least 1 and the lengths to add up to numPoints; the callers
  // check this first.
  MeshSequence& strips = line.getLineStrips();
  strips.resize(numPoints, numStrips);
  if (numStrips > 0)
    std::memcpy(strips.getLengths(), lengths, sizeof(int) * std::size_t(numStrips));
  if (numPoints > 0)
    std::memcpy(strips.getPoints(), points, sizeof(int) * std::size_t(numPoints));
  // The lengths were written straight into the array, so row starts from before must not outlive
  // them.
  strips.clearRowStarts();
  // A strip of n points makes n - 1 segments, or n when closed. Lengths {3, 2} give 5 - 2 = 3 open
  // segments or 5 closed ones, exactly as many as the loop below writes.
  line.resizeLineArray(closed ? numPoints : numPoints - numStrips);
  MeshLine* segments = line.getLines();
  int at = 0, s = 0;
  for (int r = 0; r < numStrips; ++r) {
    int const* p = points + at;
    int const n = lengths[r];
    for (int l = 1; l < n; ++l)
      segments[s++].set(p[l - 1], p[l]);
    // A closed strip of one point yields a segment from that point to itself, and one of two
    // points runs its segment there and back.
    if (closed)
      segments[s++].set(p[n - 1], p[0]);
    at += n;
  }
}

// Points [0, n) of a row that lies within the point array and names mesh vertices; false otherwise.
bool validRow(MeshSequence const& sequence, int row, int numVertices, int const*& points, int& n) {
  // The row number is checked before the sequence is asked for that row's length and start.
  if (row < 0 || row >= sequence.getNumRows())
    return false;
  n = sequence.getRowLength(row);
  int const start = sequence.getRowStart(row);
  // Subtracting the start avoids an addition that could overflow: with 10 points and a start of 7,
  // at most 3 may follow.
  if (n <= 0 || n > sequence.getNumPoints() - start)
    return false;
  points = sequence.getPoints() + start;
  for (int i = 0; i < n; ++i)
    if (points[i] < 0 || points[i] >= numVertices)
      return false;
  return true;
}

// A line mesh over the source vertices the points use, numbered at their first visit; the points
// are rewritten with the new numbers.
zo::Reference<CompactMesh> lineMesh(CompactMesh const& mesh, zo::vector<int>& points,
                                    int const* lengths, int numStrips, bool closed) {
  // Indexed directly by the points, so each must already be known to lie in the mesh's vertex
  // range.
  zo::vector<int> newOf(std::size_t(mesh.getNumVertices()), -1);
  zo::vector<int> oldOf;
  // Points {8, 3, 8, 5} become {0, 1, 0, 2} with oldOf {8, 3, 5}, so a vertex visited again keeps
  // its first number.
  for (int& p : points) {
    int& k = newOf[std::size_t(p)];
    if (k < 0) {
      k = static_cast<int>(oldOf.size());
      oldOf.push_back(p);
    }
    p = k;
  }
  // Created only now because the number of distinct vertices is known once all points are
  // renumbered.
  zo::Reference<CompactMesh> line(new CompactMesh(static_cast<int>(oldOf.size())));
  MeshVertex const* from = mesh.getVertices();
  MeshVertex* to = line->getVertices();
  for (std::size_t i = 0; i < oldOf.size(); ++i)
    to[i] = from[oldOf[i]];
  setStrips(*line, lengths, numStrips, points.data(), static_cast<int>(points.size()), closed);
  return line;
}

} // namespace

zo::Reference<CompactMesh> meshExtractLine(CompactMesh const& mesh, MeshCurve const& curve) {
  int const n = curve.size();
  int const nt = mesh.getNumTriangles();
  int const nv = mesh.getNumVertices();
  int const* tris = mesh.getTrianglesRaw();
  if (n == 0)
    return nullptr;
  // All coordinates are checked before anything is built, since evaluate() gets bare arrays
  // without their sizes. All three corners must be valid, even one with zero weight.
  for (MeshCoord const& c : curve.getCoords()) {
    int const t = c.getTriangle();
    if (t < 0 || t >= nt)
      return nullptr;
    for (int k = 0; k < 3; ++k)
      if (tris[3 * t + k] < 0 || tris[3 * t + k] >= nv)
        return nullptr;
  }
  zo::Reference<CompactMesh> line(new CompactMesh(n));
  MeshVertex* to = line->getVertices();
  float const* positions = mesh.getVerticesRaw();
  zo::vector<int> points(static_cast<std::size_t>(n));
  // Each coordinate gets a vertex of its own, even where two coincide, so the strip is simply 0 ..
  // n-1.
  for (int i = 0; i < n; ++i) {
    zoLinear::Point const p = curve[i].evaluate(positions, tris);
    to[i] = MeshVertex(float(p.x), float(p.y), float(p.z));
    points[std::size_t(i)] = i;
  }
  setStrips(*line, &n, 1, points.data(), n, curve.isClosed());
  return line;
}

zo::Reference<CompactMesh> meshExtractLine(CompactMesh const& mesh, MeshSequence const& sequence,
                                           int row, bool closed) {
  int const* rowPoints = nullptr;
  int n = 0;
  if (!validRow(sequence, row, mesh.getNumVertices(), rowPoints, n))
    return nullptr;
  // A copy, because lineMesh rewrites the points in place and the sequence is read-only.
  zo::vector<int> points(rowPoints, rowPoints + n);
  return lineMesh(mesh, points, &n, 1, closed);
}

zo::Reference<CompactMesh> meshExtractLines(CompactMesh const& mesh, MeshSequence const& sequence,
                                            bool closed) {
  int const numRows = sequence.getNumRows();
  int const numPoints = sequence.getNumPoints();
  int const nv = mesh.getNumVertices();
  int const* lengths = sequence.getLengths();
  // Summed in 64 bits so that large lengths cannot wrap around to a total that happens to match.
  long long total = 0;
  for (int r = 0; r < numRows; ++r) {
    // An empty row would make the open segment count one too small and, when closed, have
    // setStrips read before the row's first point.
    if (lengths[r] <= 0)
      return nullptr;
    total += lengths[r];
  }
  if (total != numPoints)
    return nullptr;
  int const* p = sequence.getPoints();
  for (int i = 0; i < numPoints; ++i)
    if (p[i] < 0 || p[i] >= nv)
      return nullptr;
  zo::vector<int> points(p, p + numPoints);
  // All rows share one renumbering, so a vertex where two rows meet appears once in the line mesh
  // and joins them.
  return lineMesh(mesh, points, lengths, numRows, closed);
}

zo::Reference<MeshCurve> meshConvertLine(CompactMesh const& mesh, MeshAdjTris const& adjacency,
                                         MeshSequence const& sequence, int row) {
  int const* points = nullptr;
  int n = 0;
  if (!validRow(sequence, row, mesh.getNumVertices(), points, n))
    return nullptr;
  int const nt = mesh.getNumTriangles();
  int const* tris = mesh.getTrianglesRaw();
  zo::vector<MeshCoord> coords;
  coords.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    int const v = points[i];
    int const* around = nullptr;
    // The row length is tested first, so around[0] is read only when there is an entry. v was
    // checked against the mesh alone, so the adjacency must cover the same vertices.
    if (adjacency.getRow(v, around) == 0 || around[0] < 0 || around[0] >= nt)
      return nullptr;
    int const t = around[0];
    int const* c = tris + 3 * t;
    // The weight goes to the corner that holds v: for v = 7 and triangle (2, 7, 9) the coordinate
    // is (0, 1, 0) on t, which evaluates to the vertex itself.
    if (c[0] == v)
      coords.emplace_back(1.0, 0.0, 0.0, t);
    else if (c[1] == v)
      coords.emplace_back(0.0, 1.0, 0.0, t);
    else if (c[2] == v)
      coords.emplace_back(0.0, 0.0, 1.0, t);
    else
      return nullptr;
  }
  // The curve is always closed. Neighbouring coordinates may sit on triangles that share no edge,
  // as each point picks its triangle independently.
  return zo::Reference<MeshCurve>(new MeshCurve(std::move(coords), true));
}

} // namespace zoGeom
