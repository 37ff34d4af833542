#pragma once

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearRange.h"
#include "Base/zoString/zoStringCString.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

class GridMesh;
class MeshAttributes;

// Chord-length parameterization of a grid of C columns (u) and R rows (v): every row and every
// column is measured by the lengths of its edges, and parameter values are mapped between the
// uniform range and the chord-length unit square in both directions.
// An object is empty until measured; measuring again replaces the tables. The mappings need a
// measured grid of at least two rows and two columns and do nothing otherwise.
class ZO_GEOMALG_API ChordLengthParameterization {
public:
  // "ChordLengthUVs": the conventional name of the attribute holding chord-length UVs.
  static zoString::CString const attrName;

  ChordLengthParameterization();
  ~ChordLengthParameterization();

  // Records the grid's size and the range (read as float) and builds both tables: the u table
  // holds, for row i and column j, the length of row i up to column j over the row's length,
  // the v table the same along columns. A row or column shorter than epsilonTolFlt keeps its
  // raw cumulative lengths. A grid holding fewer than C x R vertices leaves the object empty.
  // O(C R).
  void measureChordLengths(GridMesh const& grid, zoLinear::Range2d const& range);

  // Maps each (u, v) element of in to chord-length coordinates in out, element by element:
  // inside the range by bilinear interpolation of the tables in the cell holding it, outside it
  // (and for NaN) linearly, ((u - u low) / du, (v - v low) / dv); a range of zero width or
  // height copies. in and out may be one attribute. Nothing happens unless both are
  // two-dimensional with storage and out holds at least as many elements as in.
  void createChordLengthMapping(MeshAttributes const& in, MeshAttributes& out) const;

  // For a raster of width x height samples with the given margin (as MeshScanConverter places
  // them over the unit square), writes into target element column + row * width the (u, v)
  // whose chord-length image is that sample; samples no cell covers are not written. Nothing
  // happens unless target is two-dimensional with storage and holds width x height elements.
  // Cost: the grid's cells plus the samples they cover.
  void invertChordLengthMapping(int width, int height, float margin, MeshAttributes& target);

  // The writer of one sample of invertChordLengthMapping: w1 and w2 are the barycentric weights
  // of the second and third corner of the triangle being scanned. Does nothing outside that
  // call or outside the raster.
  void pointSampler(int column, int row, float w1, float w2);
  // pointSampler of the object self, in the form MeshScanConverter calls.
  static void pointSamplerCB(void* self, int column, int row, float w1, float w2);

private:
  int m_columns = 0;
  int m_rows = 0;
  float m_uLow = 0, m_uHigh = 0, m_vLow = 0, m_vHigh = 0;
  // Entry j + i C: column j within row i.
  zo::vector<float> m_u;
  // Entry j + i R: row j within column i (stored column by column).
  zo::vector<float> m_v;
  // Set during invertChordLengthMapping only.
  MeshAttributes* m_target = nullptr;
  int m_width = 0;
  // The (u, v) parameters of the three corners of the triangle being scanned.
  float m_a0 = 0, m_b0 = 0, m_a1 = 0, m_b1 = 0, m_a2 = 0, m_b2 = 0;
};

// The length of the longest row polyline into maxU and of the longest column polyline into
// maxV (float sums of the edge lengths); both 0 for a grid of one vertex, and for a grid
// holding fewer than C x R vertices. O(C R).
ZO_GEOMALG_API void measureMaximumChordLengths(GridMesh const& grid, float& maxU, float& maxV);

// Allocates the two-component attribute name (replacing one of another dimension) and fills
// element j + i C with evenly spaced (u, v) over the range brought inward to float (each bound
// moved one float step inward when float cannot hold it) and inset on every side by margin
// grid cells. Sends one MeshModification::Data notice marking the attribute. Nothing happens
// for a grid of fewer than two rows or columns, one holding fewer than C x R vertices, or a name
// that cannot take a two-component attribute. O(C R).
ZO_GEOMALG_API void createUniformParameterization(GridMesh& grid, zoString::CString const& name,
                                                  zoLinear::Range2d const& range, double margin);

} // namespace zoGeom
