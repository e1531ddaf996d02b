// Small SENCs for the route-check tests: areas over any closed ring, lines
// along a polyline and soundings, built from feature records the way the
// cell builder builds them; cells of such features written as cell files
// with their directory, and a leg given in degrees.
#pragma once

#include "senc/Senc.h"

#include <s57/model/Cell.h>
#include <s57/model/Feature.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>

#include <geo/GeoLine_GreatCircle.h>
#include <geo/GeoLine_Rhumb.h>
#include <pvc/GeoPoint.h>

#include "../../Libraries/tests/s57/VectorRecordImage.h"
#include "SencIteratorTestSupport.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace route_check_test {

using senc_iterator_test::Deg;
using senc_iterator_test::FeatureList;

// Latitude, longitude in degrees.
struct SDeg {
  double lat;
  double lon;
};

inline pvc::CGeoPos Pos(const SDeg& d) { return pvc::CGeoPos(Deg(d.lat), Deg(d.lon)); }

// Metres north and east of a point as degrees (one minute of arc a
// nautical mile; enough for placing test features).
inline SDeg Offset(const SDeg& from, double north, double east) {
  const double perDegree = 60.0 * 1852.0;
  return {from.lat + north / perDegree, from.lon + east / (perDegree * std::cos(from.lat * M_PI / 180.0))};
}

inline std::shared_ptr<const geo::CGeoLine> Leg(const SDeg& a, const SDeg& b, bool rhumb = false) {
  const pvc::CGeoPoint p(a.lat, a.lon), q(b.lat, b.lon);
  if (rhumb) return std::make_shared<geo::CGeoLine_Rhumb>(p, q);
  return std::make_shared<geo::CGeoLine_GreatCircle>(p, q);
}

// An area feature over the closed ring.
inline vc::CRefPtr<s57::CFeature> MakeRingArea(uint16_t objl, const s57::AttributeList& attf,
                                               const std::vector<SDeg>& ring, uint32_t fidn) {
  std::vector<pvc::CGeoPos> positions;
  for (const SDeg& d : ring) positions.push_back(Pos(d));
  return senc_iterator_test::MakeRingArea(objl, attf, positions, fidn);
}

// An area over the rectangle north, south, east, west in degrees.
inline vc::CRefPtr<s57::CFeature> MakeBoxArea(uint16_t objl, const s57::AttributeList& attf, double n, double s,
                                              double e, double w, uint32_t fidn) {
  return MakeRingArea(objl, attf, {{n, w}, {n, e}, {s, e}, {s, w}}, fidn);
}

inline vc::CRefPtr<s57::CFeature> MakeBoxCoverage(double n, double s, double e, double w, uint32_t fidn) {
  return MakeBoxArea(senc_iterator_test::kMcovr, {{senc_iterator_test::kCatcov, "1"}}, n, s, e, w, fidn);
}

// A line feature along the positions (one edge).
inline vc::CRefPtr<s57::CFeature> MakeLine(uint16_t objl, const std::vector<SDeg>& positions, uint32_t fidn) {
  senc_iterator_test::CFeatureOfRecord record(2, objl, fidn, {}, 130);
  s57::VectorMap<s57::CVector_Point> nodes;
  s57::VectorMap<s57::CVector_Edge> edges;
  s57::EdgeIdMap ids;
  nodes[1] = new s57::CVector_Point(Pos(positions.front()));
  nodes[2] = new s57::CVector_Point(Pos(positions.back()));
  std::vector<pvc::CGeoPos> interior;
  for (size_t i = 1; i + 1 < positions.size(); ++i) interior.push_back(Pos(positions[i]));
  auto* edge = new s57::CVector_Edge(std::move(interior), nodes[1].get(), nodes[2].get());
  edges[1] = edge;
  ids[edge] = 1;
  record.context.edges = &edges;
  record.context.edgeIds = &ids;
  return record.Build<s57::CFeature_Line>();
}

// A sounding feature (SOUNDG) of soundings at the positions with the depths.
inline vc::CRefPtr<s57::CFeature> MakeSounding(const std::vector<SDeg>& positions, const std::vector<double>& depths,
                                               uint32_t fidn, const s57::AttributeList& attf = {}) {
  auto sg3d = std::make_unique<s57::CBaseFile::CSG3D>();
  for (uint32_t g = 0; g < positions.size(); ++g) {
    sg3d->SetDword(g, 0, static_cast<uint32_t>(Deg(positions[g].lat)));
    sg3d->SetDword(g, 1, static_cast<uint32_t>(Deg(positions[g].lon)));
    sg3d->SetDword(g, 2, static_cast<uint32_t>(std::lround(depths[g] * 10.0)));
  }
  s57test::CVectorRecordImage vectors;
  vectors.Add(110, 1, s57test::Fields(std::move(sg3d)));
  const auto vectorRecords = vectors.Records();
  s57::VectorMap<s57::CVector_Sounding> soundings;
  soundings[1] = new s57::CVector_Sounding(*vectorRecords.at(0), 10000000, 10);
  senc_iterator_test::CFeatureOfRecord record(1, 129, fidn, attf, 110);
  record.context.soundings = &soundings;
  return record.Build<s57::CFeature_Sounding>();
}

// A SENC of made-up cells written as cell files with their directory.
class CWrittenSenc {
public:
  explicit CWrittenSenc(const std::string& name) : m_senc(name) {}

  // A cell of the band (0x0104 approach, ...) over the extent with the
  // features.
  void AddCell(const std::wstring& name, uint16_t productAndUsage, uint32_t scale, double n, double s, double e,
               double w, const FeatureList& features) {
    const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(name, productAndUsage, n, s, e, w, scale);
    const auto cell = senc_iterator_test::MakeCell(entry, features);
    m_senc.CellFolder(entry.identifier);
    cell->WriteFile(s57::GetSencCurrentFileName(m_senc.Folder(), entry.identifier).AsString(), false);
    m_senc.Add(entry);
  }

  // Saves the directory and opens the SENC.
  s57::CSenc& Open() {
    m_senc.SaveDirectory();
    m_opened.Open(m_senc.Folder(), false);
    return m_opened;
  }

  sencstatetest::CTestSenc& Store() { return m_senc; }

private:
  sencstatetest::CTestSenc m_senc;
  s57::CSenc m_opened;
};

} // namespace route_check_test
