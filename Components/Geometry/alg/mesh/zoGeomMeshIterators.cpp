// Iterators over a mesh's primitives without copying them: index triples, 16-bit triangle
// strips, lines and line strips. Stepping is O(1); seeking a strip triangle is a bisection over
// the strips, O(log strips), on the sequence's strip-start table.
// Triangle t of strip k has its last corner at t + 2k + 2 when every strip has at least two
// indices, which is what the bisection relies on; the strip iterator therefore checks once, at
// construction, that the strips tile the index list, and walks nothing otherwise. The start
// table is the sequence's own, filled once under its lock, so clones may seek concurrently.
#include "Geometry/alg/mesh/zoGeomMeshIterators.h"

#include <algorithm>

#include "Geometry/defs/zoGeomCompactMesh.h"
#include "Geometry/defs/zoGeomMeshSequence.h"

namespace zoGeom {

// ------------------------------------------------------------------------------------------------
// RawTriIterator

RawTriIterator::RawTriIterator(int numTri, int const* triangles)
    : m_triangleList(numTri > 0 ? triangles : nullptr),
      m_numTriangles(numTri > 0 && triangles ? numTri : 0) {}

zo::Reference<RawTriIterator> RawTriIterator::clone() const {
  return zo::Reference<RawTriIterator>(new RawTriIterator(*this));
}

// ------------------------------------------------------------------------------------------------
// ShortTriStripIterator

ShortTriStripIterator::ShortTriStripIterator(MeshSequenceShort const& sequence)
    : m_sequence(&sequence) {
  int const numStrips = sequence.getNumStrips();
  int const numIndices = sequence.getNumIndices();
  int const* lengths = sequence.getLengths();
  bool tiled = numStrips > 0;
  long long sum = 0;
  for (int s = 0; tiled && s < numStrips; ++s) {
    tiled = lengths[s] >= 2;
    sum += lengths[s];
  }
  if (tiled && sum == numIndices) {
    m_stripIndices = sequence.getIndices();
    m_stripLengths = lengths;
    m_numStrips = numStrips;
    m_numIndices = numIndices;
    enterStrip(0, 0);
  } else {
    finish();
  }
}

void ShortTriStripIterator::seek(int t) {
  int const* starts = m_numStrips > 0 ? m_sequence->getStripStarts() : nullptr;
  if (t < 0 || t >= numTri() || !starts) {
    finish();
    return;
  }
  int lo = 0, hi = m_numStrips - 1;
  while (lo <= hi) {
    int const mid = lo + (hi - lo) / 2;
    long long const c = static_cast<long long>(t) + 2LL * mid + 2;
    long long const start = starts[mid];
    long long const end = start + m_stripLengths[mid];
    if (c < start + 2) {
      hi = mid - 1;
    } else if (c < end) {
      m_strip = mid;
      m_position = static_cast<int>(c);
      m_stripEnd = static_cast<int>(end);
      m_oddTriangle = ((c - start) & 1) != 0;
      return;
    } else {
      lo = mid + 1;
    }
  }
  finish();
}

zo::Reference<ShortTriStripIterator> ShortTriStripIterator::clone() const {
  return zo::Reference<ShortTriStripIterator>(new ShortTriStripIterator(*this));
}

// ------------------------------------------------------------------------------------------------
// LineVertexIterator

LineVertexIterator::LineVertexIterator(CompactMesh const& mesh)
    : m_mesh(&mesh), m_lineList(mesh.getLinesRaw()), m_numLines(mesh.getNumLines()) {
  if (m_numLines > 0)
    m_previous = m_lineList[2 * m_numLines - 1];
}

LineVertexIterator::~LineVertexIterator() = default;

int LineVertexIterator::index() const {
  return valid() ? m_lineList[2 * m_line + m_secondEnd] : -1;
}

void LineVertexIterator::next() {
  if (!valid())
    return;
  m_previous = index();
  if (m_secondEnd) {
    ++m_line;
    m_secondEnd = 0;
  } else {
    m_secondEnd = 1;
  }
}

bool LineVertexIterator::connected() const {
  if (!valid())
    return false;
  return m_secondEnd == 1 || m_lineList[2 * m_line] == m_previous;
}

// ------------------------------------------------------------------------------------------------
// LineStripVertexIterator

LineStripVertexIterator::LineStripVertexIterator(CompactMesh const& mesh)
    : m_mesh(&mesh), m_stripPoints(mesh.getLineStripPoints()),
      m_stripLengths(mesh.getLineStripLengths()), m_numPoints(mesh.getNumLineStripPoints()),
      m_numStrips(mesh.getNumLineStrips()) {
  start();
}

LineStripVertexIterator::~LineStripVertexIterator() = default;

int LineStripVertexIterator::lastPoint() const {
  MeshSequence const& strips = m_mesh->getLineStrips();
  for (int s = m_numStrips - 1; s >= 0; --s) {
    int const begin = strips.getRowStart(s);
    int const length = std::min(std::max(0, m_stripLengths[s]), m_numPoints - begin);
    if (length > 0)
      return m_stripPoints[begin + length - 1];
  }
  return 0;
}

void LineStripVertexIterator::start() {
  m_previous = lastPoint();
  enterStrip(0, 0);
}

void LineStripVertexIterator::enterStrip(int s, int offset) {
  for (; s < m_numStrips; ++s) {
    int const length = std::min(std::max(0, m_stripLengths[s]), m_numPoints - offset);
    if (length > 0) {
      m_strip = s;
      m_offset = offset;
      m_stripStart = m_stripPoints + offset;
      m_stripLength = length;
      m_position = 0;
      return;
    }
    offset += length;
  }
  m_strip = m_numStrips;
  m_offset = offset;
  m_stripStart = nullptr;
  m_stripLength = 0;
  m_position = 0;
}

int LineStripVertexIterator::index() const { return valid() ? m_stripStart[m_position] : -1; }

void LineStripVertexIterator::next() {
  if (!valid())
    return;
  if (m_position + 1 < m_stripLength) {
    m_previous = m_stripStart[m_position];
    ++m_position;
  } else {
    nextStrip();
  }
}

void LineStripVertexIterator::nextStrip() {
  if (!valid())
    return;
  m_previous = m_stripStart[m_stripLength - 1];
  enterStrip(m_strip + 1, m_offset + m_stripLength);
}

bool LineStripVertexIterator::connected() const {
  if (!valid())
    return false;
  return m_position != 0 || m_stripStart[0] == m_previous;
}

} // namespace zoGeom
