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

  int numTri() const { return numTriangles; }
  // Positions on triangle t; outside [0, numTri()) the walk is over.
  void seek(int t) { current = t; }
  zo::Reference<RawTriIterator> clone() const;
  // Yields the current triangle and moves on. Past the end it returns false, sets the outputs
  // to -1 and stays put.
  bool nextTriangle(int& a, int& b, int& c) {
    if (current < 0 || current >= numTriangles) {
      a = b = c = -1;
      return false;
    }
    int const* t = triangleList + 3 * static_cast<long long>(current);
    a = t[0];
    b = t[1];
    c = t[2];
    ++current;
    return true;
  }

private:
  int const* triangleList;
  int numTriangles;
  int current = 0;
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

  int numTri() const { return numIndices - 2 * numStrips; }
  // Positions on triangle t, O(log strips); outside [0, numTri()) the walk is over.
  void seek(int t);
  zo::Reference<ShortTriStripIterator> clone() const;
  // Yields the current triangle and moves on, past strips of two indices. Past the end it
  // returns false, sets the outputs to -1 and stays put. Strips stitched with repeated indices
  // yield degenerate triangles, which the caller skips.
  bool nextTriangle(int& a, int& b, int& c) {
    if (position >= stripEnd) {
      a = b = c = -1;
      return false;
    }
    // For all the compiler knows the outputs alias the members: read the state first.
    int const i = position;
    bool const odd = oddTriangle;
    int const i0 = stripIndices[odd ? i - 1 : i - 2];
    int const i1 = stripIndices[odd ? i - 2 : i - 1];
    int const i2 = stripIndices[i];
    if (i + 1 == stripEnd) {
      enterStrip(strip + 1, stripEnd);
    } else {
      position = i + 1;
      oddTriangle = !odd;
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
    while (s < numStrips && stripLengths[s] < 3) {
      start += stripLengths[s];
      ++s;
    }
    if (s >= numStrips) {
      finish();
      return;
    }
    strip = s;
    position = start + 2;
    stripEnd = start + stripLengths[s];
    oddTriangle = false;
  }
  void finish() {
    strip = numStrips;
    position = stripEnd = numIndices;
    oddTriangle = false;
  }

  MeshSequenceShort const* sequence;
  std::uint16_t const* stripIndices = nullptr;
  int const* stripLengths = nullptr;
  int numStrips = 0;
  int numIndices = 0;
  int strip = 0;
  // One past the current strip's last index.
  int stripEnd = 0;
  // The current triangle's last corner; the walk is over when it reaches stripEnd.
  int position = 0;
  bool oddTriangle = false;
};

// Walks the vertices of a mesh's lines, two per line, telling at each whether it continues the
// polyline drawn so far.
class ZO_GEOMALG_API LineVertexIterator {
public:
  explicit LineVertexIterator(CompactMesh const& mesh);
  ~LineVertexIterator();

  bool valid() const { return line < numLines; }
  // The current vertex; -1 when not valid().
  int index() const;
  // Records the current vertex as the previous one and moves on; nothing when not valid().
  void next();
  // True at a line's second vertex, and at a first vertex that equals the previous one (for the
  // first line: the last line's second vertex, so a closed loop of lines is connected
  // throughout). False when not valid().
  bool connected() const;

private:
  [[maybe_unused]] CompactMesh const* mesh; // the mesh walked; its lines are read at construction
  int const* lineList;
  int numLines;
  int line = 0;
  int secondEnd = 0;
  int previous = 0;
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
  bool valid() const { return strip < numStrips; }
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
  void enterStrip(int s, int at);
  // The last point of the last strip with points; 0 when there is none.
  int lastPoint() const;

  CompactMesh const* mesh;
  int const* stripPoints;
  int const* stripLengths;
  int const* stripStart = nullptr;
  int numPoints;
  int numStrips;
  int strip = 0;
  int offset = 0;
  int stripLength = 0;
  int position = 0;
  int previous = 0;
};

} // namespace zoGeom
