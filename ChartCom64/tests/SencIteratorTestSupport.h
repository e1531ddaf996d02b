// Small made-up features and SENCs for the SENC iterator and cells-in-area
// tests: areas over a rectangle (one closed edge round its corners) with an
// object class and attributes, and points, built from feature records the
// way the cell builder builds them; cells of such features, and a SENC whose
// state reads its cells from makers in memory instead of cell files.
#pragma once

#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <s57/model/Feature.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencState.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>

#include <pvc/GeoRect.h>

#include <plat/Process.h>

#include "../../Libraries/tests/s57/FeatureRecordImage.h"
#include "../../Libraries/tests/s57/SencStateTestSupport.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace senc_iterator_test {

constexpr uint16_t kMcovr = 302;
constexpr uint16_t kCatcov = 18;
constexpr uint16_t kDepare = 42;

// Runs senctool (the SENC side of the importer) in a process of its own:
// its exit status (-1 when it did not end in time) and its output.
inline int RunSencTool(const std::vector<std::string>& arguments, std::string& output) {
  plat::proc::StartInfo info;
  info.program = QV_SENCTOOL_PATH;
  info.arguments = arguments;
  info.captureOutput = true;
  plat::proc::CProcess tool = plat::proc::CProcess::Start(info);
  output = tool.ReadAllOutput();
  return tool.Wait(std::chrono::seconds(300)).value_or(-1);
}

// The same, false when it fails.
inline bool SencToolSucceeds(const std::vector<std::string>& arguments) {
  std::string output;
  return RunSencTool(arguments, output) == 0;
}

inline int32_t Deg(double d) { return static_cast<int32_t>(d * 1e7); }

// Degrees north, south, east, west.
inline pvc::CGeoRect Rect(double n, double s, double e, double w) { return {Deg(n), Deg(s), Deg(e), Deg(w)}; }

// The feature record of one feature pointing at vector 1 of a kind (rcnm),
// read back as the cell builder reads it; Build makes the feature of that
// record with the vectors the context is given.
class CFeatureOfRecord {
public:
  CFeatureOfRecord(uint8_t prim, uint16_t objl, uint32_t fidn, const s57::AttributeList& attf, uint8_t rcnm) {
    s57test::SFeatureSpec spec;
    spec.prim = prim;
    spec.objl = objl;
    spec.foid = s57::SFoid{550, fidn, 1};
    spec.attf = attf;
    if (rcnm != 0) spec.fspt = {{rcnm, 1, uint8_t(rcnm == 130 ? 1 : 255), uint8_t(rcnm == 130 ? 1 : 255), 255}};
    m_image.Add(spec);
    m_records = m_image.Records();
    context.record = m_records.at(0).get();
  }
  template <class T>
  vc::CRefPtr<s57::CFeature> Build() {
    return vc::CRefPtr<s57::CFeature>(new T(context));
  }
  s57::SFeatureBuildContext context;

private:
  s57test::CFeatureRecordImage m_image;
  std::vector<std::unique_ptr<s57::CDataRecord>> m_records;
};

// An area feature over the closed ring of positions (one edge from the
// first round the others back to it); no positions give an area without
// faces.
inline vc::CRefPtr<s57::CFeature> MakeRingArea(uint16_t objl, const s57::AttributeList& attf,
                                               const std::vector<pvc::CGeoPos>& ring, uint32_t fidn) {
  CFeatureOfRecord record(3, objl, fidn, attf, ring.empty() ? 0 : 130);
  s57::VectorMap<s57::CVector_Point> nodes;
  s57::VectorMap<s57::CVector_Edge> edges;
  s57::EdgeIdMap ids;
  if (!ring.empty()) {
    nodes[1] = new s57::CVector_Point(ring.front());
    auto* edge = new s57::CVector_Edge(std::vector<pvc::CGeoPos>(ring.begin() + 1, ring.end()), nodes[1].get(),
                                       nodes[1].get());
    edges[1] = edge;
    ids[edge] = 1;
  }
  record.context.edges = &edges;
  record.context.edgeIds = &ids;
  s57::AreaGeometryMap shared;
  record.context.areaGeometry = &shared;
  return record.Build<s57::CFeature_Area>();
}

// An area feature over the rectangle; an empty rectangle gives an area
// without faces.
inline vc::CRefPtr<s57::CFeature> MakeArea(uint16_t objl, const s57::AttributeList& attf, const pvc::CGeoRect& r,
                                           uint32_t fidn) {
  if (r.IsEmpty()) return MakeRingArea(objl, attf, {}, fidn);
  return MakeRingArea(objl, attf,
                      {pvc::CGeoPos(r.latN, r.lonW), pvc::CGeoPos(r.latN, r.lonE), pvc::CGeoPos(r.latS, r.lonE),
                       pvc::CGeoPos(r.latS, r.lonW)},
                      fidn);
}

inline vc::CRefPtr<s57::CFeature> MakeCoverage(const pvc::CGeoRect& r, uint32_t fidn, const char* catcov = "1") {
  return MakeArea(kMcovr, {{kCatcov, catcov}}, r, fidn);
}

inline vc::CRefPtr<s57::CFeature> MakePoint(uint16_t objl, const pvc::CGeoPos& pos, uint32_t fidn,
                                            const s57::AttributeList& attf = {}) {
  CFeatureOfRecord record(1, objl, fidn, attf, 110);
  s57::VectorMap<s57::CVector_Point> nodes;
  nodes[1] = new s57::CVector_Point(pos);
  record.context.isolatedNodes = &nodes;
  return record.Build<s57::CFeature_Point>();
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

using FeatureList = std::vector<vc::CRefPtr<s57::CFeature>>;

// A cell of the directory entry's band, scale and extent holding the
// features (each array entry holds a reference), with its index over the
// discrete ones.
inline std::unique_ptr<s57::CCell> MakeCell(const s57::CCellDirectoryEntry& entry, const FeatureList& discrete,
                                            const FeatureList& slaves = {}) {
  auto cell = std::make_unique<s57::CCell>();
  cell->SetProductAndUsage(entry.identifier.productAndUsage);
  cell->SetCompilationScale(static_cast<int32_t>(entry.compilationScale));
  cell->SetExtent(entry.extent);
  for (const auto& f : discrete) {
    f->AddRef();
    cell->DiscreteFeatures().push_back(f.get());
  }
  for (const auto& f : slaves) {
    f->AddRef();
    cell->SlaveFeatures().push_back(f.get());
  }
  cell->SpatialIndex().Build(cell->DiscreteFeatures(), entry.extent);
  return cell;
}

// A SENC in a private folder whose cells are made in memory: each version a
// cell has is made afresh whenever the state reads its file; a version it
// does not have fails to read, as a missing file does.
class CMadeUpSenc {
public:
  using CellMaker = std::function<std::unique_ptr<s57::CCell>(const s57::CCellDirectoryEntry&)>;
  using FeatureMaker = std::function<FeatureList()>;

  explicit CMadeUpSenc(const std::string& name) : senc(name) {}

  // A cell of made-up discrete features per version.
  void AddCell(const s57::CCellDirectoryEntry& entry, const std::map<int, FeatureMaker>& versions) {
    std::map<int, CellMaker> cells;
    for (const auto& [kind, make] : versions)
      cells[kind] = [make](const s57::CCellDirectoryEntry& e) { return MakeCell(e, make()); };
    AddCellMakers(entry, cells);
  }
  void AddCellMakers(const s57::CCellDirectoryEntry& entry, const std::map<int, CellMaker>& versions) {
    senc.Add(entry);
    for (const auto& [kind, make] : versions) m_files[Path(entry.identifier, kind)] = {entry, make};
  }

  // A state filled from the directory (SaveDirectory first).
  std::shared_ptr<s57::CSencState> NewState() {
    return std::make_shared<s57::CSencState>(senc.Folder(), L"", 0, s57::CSencState::MemoryStatusSource{}, Reader());
  }
  // What reads the cells of this SENC (for a SENC object opened on it).
  s57::CSencState::CellReader Reader() {
    return [this](const file::CFileName& path) { return Read(path); };
  }

  // How often the state read that version of the cell.
  int Reads(const s57::SCellIdentifier& id, int kind) const {
    const auto it = m_reads.find(Path(id, kind));
    return it == m_reads.end() ? 0 : it->second;
  }

  sencstatetest::CTestSenc senc;

private:
  std::wstring Path(const s57::SCellIdentifier& id, int kind) const {
    switch (kind) {
    case s57::CellVersion_Previous: return s57::GetSencPreviousFileName(senc.Folder(), id).AsString();
    case s57::CellVersion_Coverage: return s57::GetSencCoverageFileName(senc.Folder(), id).AsString();
    default: return s57::GetSencCurrentFileName(senc.Folder(), id).AsString();
    }
  }

  std::unique_ptr<s57::CCell> Read(const file::CFileName& path) {
    ++m_reads[path.AsString()];
    const auto it = m_files.find(path.AsString());
    if (it == m_files.end()) throw env::CExceptionUser(L"Unable to open file", path.AsString(), L"Test", 1);
    return it->second.second(it->second.first);
  }

  std::map<std::wstring, std::pair<s57::CCellDirectoryEntry, CellMaker>> m_files;
  std::map<std::wstring, int> m_reads;
};

} // namespace senc_iterator_test
