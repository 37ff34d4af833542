#pragma once

// Boundary line topology: where closed boundary polylines run alongside each other.
//
// Input: a CompactMesh whose line strips are closed boundaries (boundary i is line strip i, its
// points the strip's vertex indices in order, the last point joined to the first), every vertex
// on exactly one strip, the strip total equal to the vertex count, and getLines() holding the
// strips' segments, closing segments included. Only getLines() is searched for proximity.
//
// compute(tol) finds every stretch of a boundary within tol of another boundary and pairs it
// with the stretch facing it back (its twin). Each surviving stretch is one Edge; twins are two
// Edges, one per boundary. Consecutive edges of a boundary meet in shared Vertex objects where
// their ends nearly meet, every edge end is a Point (boundary, index along it), and the
// orientation bits say which boundaries to reverse so that every twin pair runs in opposite
// directions. A pair covering two whole boundaries is circular: one Point (index 0) per edge,
// no vertices.
//
// Method, in six stages: a line proximity search over the mesh's leaf-32 octree; per boundary,
// regions grown from each point's nearest point on every other close boundary; mutual twin
// pairing with a direction vote; ranking by how closely twins follow each other, a greedy claim
// of boundary stretches in rank order (pairs shorter than 2 tol dropped), edge and vertex
// creation with joining of nearly meeting ends; placement of the edge ends and vertex positions;
// a breadth-first two-colouring of boundaries for the orientation bits.
// Cost: the proximity search, then about one pass over the close lines of each point.
// Single-threaded.
//
// Reading the result (as boundary stitching does): construct, compute, then walk the edges with
// EdgeIterator (every edge once, so each twin pair is met twice), and read getOrientation().
// Edges, vertices and points are reference counted, but Edge and Vertex point at their region:
// their queries are valid only while the TopologyAlg that made them lives, and only until its
// next compute. The mesh must not change meanwhile.

#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
#include "Base/zoLinear/zoLinear.h"
#include "Base/zoUtil/zoUtilCircularRange.h"
#include "Geometry/alg/zoGeomAlgExport.h"
#include "Geometry/defs/zoGeomBitVector.h"

namespace zoGeom {

class CompactMesh;

class ZO_GEOMALG_API MeshLineTopology {
public:
  struct ProximityRegion;
  struct Edge;
  struct Vertex;
  // Defined in the source file only.
  class TopologyImpl;

  // Where an edge end lies: point index along a boundary.
  struct ZO_GEOMALG_API Point : public zo::ReferenceCount {
    Point() = default;
    ~Point() override = default;

    int boundary = -1;
    int index = -1;
  };

  // One side of a twin pair: a stretch of one boundary.
  struct ZO_GEOMALG_API Edge : public zo::ReferenceCount {
    explicit Edge(ProximityRegion* r) : region(r) {}
    ~Edge() override = default;

    int getBoundary();
    bool isCircular();
    bool isLinear();
    // The twin runs the same way along its boundary as this edge along its own.
    bool isTwinReversed();
    zo::Reference<Edge> getTwin();
    // The neighbouring edges around this edge's boundary; the edge itself when it is alone.
    zo::Reference<Edge> getNextOnBoundary();
    zo::Reference<Edge> getPrevOnBoundary();
    zo::Reference<Point> getFirstPoint() { return firstPoint; }
    zo::Reference<Point> getSecondPoint() { return secondPoint; }
    // Null for a circular edge.
    zo::Reference<Vertex> getFirstVertex();
    zo::Reference<Vertex> getSecondVertex();

    ProximityRegion* region; // not owned
    zo::Reference<Point> firstPoint;
    // For a circular edge the same object as firstPoint.
    zo::Reference<Point> secondPoint;
  };

  // Where edge ends meet; shared by every edge end that meets there.
  struct ZO_GEOMALG_API Vertex : public zo::ReferenceCount {
    explicit Vertex(ProximityRegion* r) : region(r) {}
    ~Vertex() override = default;

    zoLinear::Point getPosition() const { return position; }
    // Half the number of edge ends meeting here.
    int getDegree() const { return edgePointCount / 2; }
    zo::Reference<Edge> getFirstEdge();
    // Adds p to the running mean of position.
    void addVertexPoint(zoLinear::Point const& p);
    // Counts an edge end, then adds p to the running mean.
    void addEdgePoint(zoLinear::Point const& p);

    ProximityRegion* region; // the region whose end created the vertex; not owned
    int edgePointCount = 0;
    int pointCount = 0;
    zoLinear::Point position;
  };

  // A stretch (domain) of one boundary near one other boundary, with the points of that other
  // boundary it faces (ranges). Held by value in node-stable lists, so pointers to it stay valid.
  struct ZO_GEOMALG_API ProximityRegion {
    ProximityRegion(int b, zoUtil::CircularRange const& d, int other,
                    zoUtil::CircularRange const& r)
        : boundary(b), otherBoundary(other), domain(d), ranges(1, r) {}

    int boundary;
    int otherBoundary;
    zoUtil::CircularRange domain;             // size: point count of boundary
    zo::vector<zoUtil::CircularRange> ranges; // disjoint; size: point count of otherBoundary
    bool circular = false;
    bool scored = false;
    double score = 0.0;              // lower is better
    ProximityRegion* next = nullptr; // ring of the regions of boundary
    ProximityRegion* prev = nullptr;
    zo::Reference<Edge> edge;
    zo::Reference<Vertex> firstVertex;  // at the domain's start; null when circular
    zo::Reference<Vertex> secondVertex; // at the domain's end; null when circular
    bool twinReversed = false;
    bool paired = false;
    ProximityRegion* twin = nullptr;
  };

  class ZO_GEOMALG_API TopologyAlg {
  public:
    explicit TopologyAlg(CompactMesh const& mesh);
    ~TopologyAlg();
    TopologyAlg(TopologyAlg const&) = delete;
    TopologyAlg& operator=(TopologyAlg const&) = delete;

    // Runs the whole computation from a clean state, so a second call gives what the first
    // gave (and invalidates what the first handed out). False when the twins cannot be oriented
    // consistently (orientation partly filled), and, with no regions, when the mesh breaks the
    // input contract or tol is infinite. True otherwise, also when no boundary is near another.
    bool compute(double tol);

    // Bit i set: boundary i must be reversed. Sized to the boundary count by compute.
    BitVector const& getOrientation() const;
    int getNumBoundaries() const;
    // Edges (both of every twin pair) and distinct vertices of the last compute; 0 before.
    int getNumEdges();
    int getNumVertices();
    // The edge of the first region of boundary b; null when there is none, b is out of range
    // or compute has not run.
    zo::Reference<Edge> getFirstEdgeOnBoundary(int b);

  private:
    TopologyImpl* m_impl;
    bool m_owns;
  };

  // Visits every edge once, boundary by boundary, around each boundary's ring.
  // Valid while boundary < numBoundaries; the current edge is `edge`.
  struct ZO_GEOMALG_API EdgeIterator {
    explicit EdgeIterator(TopologyAlg& a);
    void next();
    bool isValid() const { return boundary < numBoundaries; }

    TopologyAlg* alg;
    int numBoundaries;
    int boundary;
    zo::Reference<Edge> firstEdge;
    zo::Reference<Edge> edge;

  private:
    void findFrom(int b);
  };
};

} // namespace zoGeom
