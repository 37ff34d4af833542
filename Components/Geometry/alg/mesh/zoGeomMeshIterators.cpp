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
    : triangleList(numTri > 0 ? triangles : nullptr),
      numTriangles(numTri > 0 && triangles ? numTri : 0) {}

zo::Reference<RawTriIterator> RawTriIterator::clone() const {
  return zo::Reference<RawTriIterator>(new RawTriIterator(*this));
}

// ------------------------------------------------------------------------------------------------
// ShortTriStripIterator

ShortTriStripIterator::ShortTriStripIterator(MeshSequenceShort const& seq) : sequence(&seq) {
  int const stripCount = seq.getNumStrips();
  int const indexCount = seq.getNumIndices();
  int const* lengths = seq.getLengths();
  bool tiled = stripCount > 0;
  long long sum = 0;
  for (int s = 0; tiled && s < stripCount; ++s) {
    tiled = lengths[s] >= 2;
    sum += lengths[s];
  }
  if (tiled && sum == indexCount) {
    stripIndices = seq.getIndices();
    stripLengths = lengths;
    numStrips = stripCount;
    numIndices = indexCount;
    enterStrip(0, 0);
  } else {
    finish();
  }
}

void ShortTriStripIterator::seek(int t) {
  int const* starts = numStrips > 0 ? sequence->getStripStarts() : nullptr;
  if (t < 0 || t >= numTri() || !starts) {
    finish();
    return;
  }
  int lo = 0, hi = numStrips - 1;
  while (lo <= hi) {
    int const mid = lo + (hi - lo) / 2;
    long long const c = static_cast<long long>(t) + 2LL * mid + 2;
    long long const start = starts[mid];
    long long const end = start + stripLengths[mid];
    if (c < start + 2) {
      hi = mid - 1;
    } else if (c < end) {
      strip = mid;
      position = static_cast<int>(c);
      stripEnd = static_cast<int>(end);
      oddTriangle = ((c - start) & 1) != 0;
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

LineVertexIterator::LineVertexIterator(CompactMesh const& source)
    : mesh(&source), lineList(source.getLinesRaw()), numLines(source.getNumLines()) {
  if (numLines > 0)
    previous = lineList[2 * numLines - 1];
}

LineVertexIterator::~LineVertexIterator() = default;

int LineVertexIterator::index() const { return valid() ? lineList[2 * line + secondEnd] : -1; }

void LineVertexIterator::next() {
  if (!valid())
    return;
  previous = index();
  if (secondEnd) {
    ++line;
    secondEnd = 0;
  } else {
    secondEnd = 1;
  }
}

bool LineVertexIterator::connected() const {
  if (!valid())
    return false;
  return secondEnd == 1 || lineList[2 * line] == previous;
}

// ------------------------------------------------------------------------------------------------
// LineStripVertexIterator

LineStripVertexIterator::LineStripVertexIterator(CompactMesh const& source)
    : mesh(&source), stripPoints(source.getLineStripPoints()),
      stripLengths(source.getLineStripLengths()), numPoints(source.getNumLineStripPoints()),
      numStrips(source.getNumLineStrips()) {
  start();
}

LineStripVertexIterator::~LineStripVertexIterator() = default;

int LineStripVertexIterator::lastPoint() const {
  MeshSequence const& strips = mesh->getLineStrips();
  for (int s = numStrips - 1; s >= 0; --s) {
    int const begin = strips.getRowStart(s);
    int const length = std::min(std::max(0, stripLengths[s]), numPoints - begin);
    if (length > 0)
      return stripPoints[begin + length - 1];
  }
  return 0;
}

void LineStripVertexIterator::start() {
  previous = lastPoint();
  enterStrip(0, 0);
}

void LineStripVertexIterator::enterStrip(int s, int at) {
  for (; s < numStrips; ++s) {
    int const length = std::min(std::max(0, stripLengths[s]), numPoints - at);
    if (length > 0) {
      strip = s;
      offset = at;
      stripStart = stripPoints + at;
      stripLength = length;
      position = 0;
      return;
    }
    at += length;
  }
  strip = numStrips;
  offset = at;
  stripStart = nullptr;
  stripLength = 0;
  position = 0;
}

int LineStripVertexIterator::index() const { return valid() ? stripStart[position] : -1; }

void LineStripVertexIterator::next() {
  if (!valid())
    return;
  if (position + 1 < stripLength) {
    previous = stripStart[position];
    ++position;
  } else {
    nextStrip();
  }
}

void LineStripVertexIterator::nextStrip() {
  if (!valid())
    return;
  previous = stripStart[stripLength - 1];
  enterStrip(strip + 1, offset + stripLength);
}

bool LineStripVertexIterator::connected() const {
  if (!valid())
    return false;
  return position != 0 || stripStart[0] == previous;
}

} // namespace zoGeom
