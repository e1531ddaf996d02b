// Small made-up features for the SENC iterator and cells-in-area tests:
// areas over a rectangle (one closed edge round its corners) with an object
// class and attributes, and points, built from feature records the way the
// cell builder builds them.
#pragma once

#include <s57/Feature.h>
#include <s57/Vector_Edge.h>
#include <s57/Vector_Point.h>

#include <pvc/GeoRect.h>

#include "../../Libraries/tests/s57/FeatureRecordImage.h"

#include <cstdint>
#include <vector>

namespace senc_iterator_test {

constexpr uint16_t kMcovr = 302;
constexpr uint16_t kCatcov = 18;
constexpr uint16_t kDepare = 42;

inline int32_t Deg(double d) { return static_cast<int32_t>(d * 1e7); }

// Degrees north, south, east, west.
inline pvc::CGeoRect Rect(double n, double s, double e, double w) { return {Deg(n), Deg(s), Deg(e), Deg(w)}; }

// An area feature over the rectangle; an empty rectangle gives an area
// without faces.
inline vc::CRefPtr<s57::CFeature> MakeArea(uint16_t objl, const s57::AttributeList& attf, const pvc::CGeoRect& r,
                                           uint32_t fidn) {
  s57test::CFeatureRecordImage image;
  s57test::SFeatureSpec spec;
  spec.prim = 3;
  spec.objl = objl;
  spec.foid = s57::SFoid{550, fidn, 1};
  spec.attf = attf;
  s57::VectorMap<s57::CVector_Point> nodes;
  s57::VectorMap<s57::CVector_Edge> edges;
  s57::EdgeIdMap ids;
  if (!r.IsEmpty()) {
    nodes[1] = new s57::CVector_Point(pvc::CGeoPos(r.latN, r.lonW));
    auto* edge = new s57::CVector_Edge(
        {pvc::CGeoPos(r.latN, r.lonE), pvc::CGeoPos(r.latS, r.lonE), pvc::CGeoPos(r.latS, r.lonW)}, nodes[1].get(),
        nodes[1].get());
    edges[1] = edge;
    ids[edge] = 1;
    spec.fspt = {{130, 1, 1, 1, 255}};
  }
  image.Add(spec);
  const auto records = image.Records();
  s57::SFeatureBuildContext context;
  context.record = records.at(0).get();
  context.edges = &edges;
  context.edgeIds = &ids;
  s57::AreaGeometryMap shared;
  context.areaGeometry = &shared;
  return vc::CRefPtr<s57::CFeature>(new s57::CFeature_Area(context));
}

inline vc::CRefPtr<s57::CFeature> MakeCoverage(const pvc::CGeoRect& r, uint32_t fidn, const char* catcov = "1") {
  return MakeArea(kMcovr, {{kCatcov, catcov}}, r, fidn);
}

inline vc::CRefPtr<s57::CFeature> MakePoint(uint16_t objl, const pvc::CGeoPos& pos, uint32_t fidn) {
  s57test::CFeatureRecordImage image;
  s57test::SFeatureSpec spec;
  spec.prim = 1;
  spec.objl = objl;
  spec.foid = s57::SFoid{550, fidn, 1};
  spec.fspt = {{110, 1, 255, 255, 255}};
  image.Add(spec);
  const auto records = image.Records();
  s57::VectorMap<s57::CVector_Point> nodes;
  nodes[1] = new s57::CVector_Point(pos);
  s57::SFeatureBuildContext context;
  context.record = records.at(0).get();
  context.isolatedNodes = &nodes;
  return vc::CRefPtr<s57::CFeature>(new s57::CFeature_Point(context));
}

// Walks a list of features as a feature iterator does.
class CListFeatures : public s57::CSpatialIterator_Features {
public:
  explicit CListFeatures(std::vector<s57::CFeature*> features) : m_features(std::move(features)) {}
  bool Next() override {
    if (m_next >= m_features.size()) return false;
    m_current = m_features[m_next++];
    return true;
  }
  s57::CFeature* Current() const override { return m_current; }
  // How many features the walk has been given.
  size_t Visited() const { return m_next; }

private:
  std::vector<s57::CFeature*> m_features;
  size_t m_next = 0;
  s57::CFeature* m_current = nullptr;
};

} // namespace senc_iterator_test
