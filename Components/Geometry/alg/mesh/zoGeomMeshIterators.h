#pragma once

#include <cstdint>

#include "Base/zo/zoReference.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class CompactMesh;
class MeshSequenceShort;

// Iterators borrow the arrays of their mesh or sequence: the source must outlive them and must
// not be resized while they are in use. One thread per iterator; clones may run on other threads.

// Walks a plain array of index triples. Positionable and clonable, so that workers can each take
// a block of the triangles.
class ZO_GEOMALG_API RawTriIterator : public zo::ReferenceCount {
public:
  // triangles: numTri index triples, not copied. A negative count or a null array gives an
  // iterator over no triangles.
  RawTriIterator(int numTri, int const* triangles);

  int numTri() const { return m_numTriangles; }
  // Positions on triangle t; outside [0, numTri()) the walk is over.
  void seek(int t) { m_current = t; }
  zo::Reference<RawTriIterator> clone() const;
  // Yields the current triangle and moves on. Past the end it returns false, sets the outputs
  // to -1 and stays put.
  bool nextTriangle(int& a, int& b, int& c) {
    if (m_current < 0 || m_current >= m_numTriangles) {
      a = b = c = -1;
      return false;
    }
    int const* t = m_triangleList + 3 * static_cast<long long>(m_current);
    a = t[0];
    b = t[1];
    c = t[2];
    ++m_current;
    return true;
  }

private:
  int const* m_triangleList;
  int m_numTriangles;
  int m_current = 0;
};

// Walks the triangles of the triangle strips of a 16-bit sequence. Triangle k of a strip holds
// the strip's indices k, k + 1, k + 2, its first two swapped for odd k so that all keep the
// winding of the strip's first triangle. Strips are numbered one after another, so there are
// indices - 2 x strips triangles. Positionable and clonable; seek is safe on clones over one
// sequence from several threads at once (the sequence fills its strip-start table once).
// A sequence whose strips do not tile its index list (a length below 2, or lengths not summing
// to the index count) is not walked: the iterator has no triangles.
class ZO_GEOMALG_API ShortTriStripIterator : public zo::ReferenceCount {
public:
  // Positioned on the first triangle. O(strips), to check the strips.
  explicit ShortTriStripIterator(MeshSequenceShort const& sequence);

  int numTri() const { return m_numIndices - 2 * m_numStrips; }
  // Positions on triangle t, O(log strips); outside [0, numTri()) the walk is over.
  void seek(int t);
  zo::Reference<ShortTriStripIterator> clone() const;
  // Yields the current triangle and moves on, past strips of two indices. Past the end it
  // returns false, sets the outputs to -1 and stays put. Strips stitched with repeated indices
  // yield degenerate triangles, which the caller skips.
  bool nextTriangle(int& a, int& b, int& c) {
    if (m_position >= m_stripEnd) {
      a = b = c = -1;
      return false;
    }
    // For all the compiler knows the outputs alias the members: read the state first.
    int const i = m_position;
    bool const odd = m_oddTriangle;
    int const i0 = m_stripIndices[odd ? i - 1 : i - 2];
    int const i1 = m_stripIndices[odd ? i - 2 : i - 1];
    int const i2 = m_stripIndices[i];
    if (i + 1 == m_stripEnd) {
      enterStrip(m_strip + 1, m_stripEnd);
    } else {
      m_position = i + 1;
      m_oddTriangle = !odd;
    }
    a = i0;
    b = i1;
    c = i2;
    return true;
  }

private:
  // Enters strip s, whose indices start at start, on its first triangle, passing over strips
  // with no triangle; past the last strip the walk is over.
  void enterStrip(int s, int start) {
    while (s < m_numStrips && m_stripLengths[s] < 3) {
      start += m_stripLengths[s];
      ++s;
    }
    if (s >= m_numStrips) {
      finish();
      return;
    }
    m_strip = s;
    m_position = start + 2;
    m_stripEnd = start + m_stripLengths[s];
    m_oddTriangle = false;
  }
  void finish() {
    m_strip = m_numStrips;
    m_position = m_stripEnd = m_numIndices;
    m_oddTriangle = false;
  }

  MeshSequenceShort const* m_sequence;
  std::uint16_t const* m_stripIndices = nullptr;
  int const* m_stripLengths = nullptr;
  int m_numStrips = 0;
  int m_numIndices = 0;
  int m_strip = 0;
  // One past the current strip's last index.
  int m_stripEnd = 0;
  // The current triangle's last corner; the walk is over when it reaches m_stripEnd.
  int m_position = 0;
  bool m_oddTriangle = false;
};

// Walks the vertices of a mesh's lines, two per line, telling at each whether it continues the
// polyline drawn so far.
class ZO_GEOMALG_API LineVertexIterator {
public:
  explicit LineVertexIterator(CompactMesh const& mesh);
  ~LineVertexIterator();

  bool valid() const { return m_line < m_numLines; }
  // The current vertex; -1 when not valid().
  int index() const;
  // Records the current vertex as the previous one and moves on; nothing when not valid().
  void next();
  // True at a line's second vertex, and at a first vertex that equals the previous one (for the
  // first line: the last line's second vertex, so a closed loop of lines is connected
  // throughout). False when not valid().
  bool connected() const;

private:
  CompactMesh const* m_mesh;
  int const* m_lineList;
  int m_numLines;
  int m_line = 0;
  int m_secondEnd = 0;
  int m_previous = 0;
};

// Walks the points of a mesh's line strips, every point of every strip once, in order, telling
// at each whether it continues the polyline drawn so far. Strips without points are passed over;
// a strip whose length runs past the point list is cut short there.
class ZO_GEOMALG_API LineStripVertexIterator {
public:
  explicit LineStripVertexIterator(CompactMesh const& mesh);
  ~LineStripVertexIterator();

  // Back to the first point of the first strip; the previous point becomes the last point of the
  // last strip, as at construction.
  void start();
  bool valid() const { return m_strip < m_numStrips; }
  // The current point; -1 when not valid().
  int index() const;
  // To the next point, or after a strip's last point to the next strip.
  void next();
  // To the first point of the next strip. The last point of the strip left becomes the previous
  // point, so connected() at a strip's start tells whether it continues the strip before.
  void nextStrip();
  // True inside a strip; at a strip's first point, true when it equals the previous point.
  bool connected() const;

private:
  // Enters strip s starting at offset, passing over strips without points.
  void enterStrip(int s, int offset);
  // The last point of the last strip with points; 0 when there is none.
  int lastPoint() const;

  CompactMesh const* m_mesh;
  int const* m_stripPoints;
  int const* m_stripLengths;
  int const* m_stripStart = nullptr;
  int m_numPoints;
  int m_numStrips;
  int m_strip = 0;
  int m_offset = 0;
  int m_stripLength = 0;
  int m_position = 0;
  int m_previous = 0;
};

} // namespace zoGeom
