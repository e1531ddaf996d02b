// The vectors and features of a sample cell made from its records the way
// the cell builder makes them: nodes, soundings and edges by record
// identifier, then every feature by its geometry kind (features with FFPT
// pointers after the ones they name), rings shared by edge key.
#pragma once

#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/model/Feature.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

#include <iso8211/Iso8211.h>
#include <pvc/Distance.h>

#include <qvtest/s57/RecordingLogger.h>
#include <qvtest/s57/SampleCellRecords.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace s57test {

// Reads a cell's records and turns them into objects in the order they depend on each other: nodes
// and soundings, then edges, which look up the connected nodes, then features. Each feature is
// built from one shared context that points at the maps in this struct, so it sees whatever has
// been made before it. The records are declared first and so are destroyed last, after the objects
// built from them. MakeCellFeatures fills everything in one call; ByRcid then finds a feature
// through the two parallel lists.
struct SCellFeatures {
    std::unique_ptr<SCellRecords> records;
    s57::VectorMap<s57::CVector_Point> isolatedNodes, connectedNodes;
    s57::VectorMap<s57::CVector_Sounding> soundings;
    s57::VectorMap<s57::CVector_Edge> edges;
    s57::EdgeIdMap edgeIds;
    s57::EdgeByIdMap edgesById;
    s57::AreaGeometryMap areaGeometry;
    s57::FeatureLongNameMap byLongName;
    // Every feature in the order made, with the record it came from.
    std::vector<vc::CRefPtr<s57::CFeature>> features;
    // Runs parallel to features: index i in both lists is the same feature, so always append to
    // the two together. The pointers are borrowed from records.
    std::vector<const CDataRecord*> featureRecords;
    // The features some other feature lists as a slave.
    std::set<const s57::CFeature*> slaves;

    // The feature made from the record with this FRID RCID.
    s57::CFeature* ByRcid(uint32_t rcid) const
    {
        // The tag has to be given, because Rcid looks in VRID by default and a feature record
        // carries its identifier in FRID.
        for (size_t i = 0; i < features.size(); ++i)
            if (Rcid(*featureRecords[i], "FRID") == rcid)
                return features[i].get();
        return nullptr;
    }
};

// 0 none, 1 point, 2 line, 3 area, 4 sounding (PRIM 1 with OBJL 129).
inline int SampleGeometryKind(const CDataRecord& r)
{
    uint8_t prim = 0;
    uint16_t objl = 0;
    r.GetByte(prim, "FRID", 0, "PRIM", 0);
    r.GetUInt16(objl, "FRID", 0, "OBJL", 0);
    // PRIM 255 is the S-57 code for an object without geometry, folded here into kind 0.
    if (prim == 255)
        return 0;
    // The object class splits the point primitive: PRIM 1 with OBJL 129 gives 4, PRIM 1 with any
    // other OBJL gives 1.
    if (prim == 1 && objl == 129)
        return 4;
    return prim;
}

inline s57::CFeature* MakeSampleFeature(const s57::SFeatureBuildContext& context)
{
    // Kind 0 and any unexpected PRIM, such as 7, reach the default and become a feature without
    // geometry. The result is a raw new object that the caller has to take over.
    switch (SampleGeometryKind(*context.record)) {
    case 1:
        return new s57::CFeature_Point(context);
    case 2:
        return new s57::CFeature_Line(context);
    case 3:
        return new s57::CFeature_Area(context);
    case 4:
        return new s57::CFeature_Sounding(context);
    default:
        return new s57::CFeature_NoGeo(context);
    }
}

inline std::unique_ptr<SCellFeatures> MakeCellFeatures(const std::filesystem::path& path)
{
    auto cell = std::make_unique<SCellFeatures>();
    cell->records = ReadCell(path);
    const SCellRecords& rec = *cell->records;
    for (const auto& v : rec.vectors) {
        const uint8_t rcnm = Rcnm(*v);
        // Soundings and isolated nodes share RCNM 110, so the SG3D test has to come first or
        // soundings would end up as plain points.
        if (rcnm == 110 && HasField(*v, "SG3D"))
            cell->soundings[Rcid(*v)] = new s57::CVector_Sounding(*v, rec.comf, rec.somf);
        else if (rcnm == 110)
            cell->isolatedNodes[Rcid(*v)] = new s57::CVector_Point(*v, rec.comf);
        else if (rcnm == 120)
            cell->connectedNodes[Rcid(*v)] = new s57::CVector_Point(*v, rec.comf);
    }
    // Edges take their end nodes from this map of borrowed pointers, so it can be filled only once
    // all connected nodes exist. That is why the edges need a second pass over the vectors.
    std::map<uint32_t, s57::CVector_Point*> nodes;
    for (const auto& [rcid, node] : cell->connectedNodes)
        nodes[rcid] = node.get();
    // The log and the statistics are local: edge construction needs somewhere to report, and what
    // it reports is dropped on return.
    CRecordingLogger log;
    s57::SEdgeStatistics stats;
    const auto settings = s57::CCellUpdateLogAndCheckSettings::Defaults();
    for (const auto& v : rec.vectors)
        if (Rcnm(*v) == 130) {
            auto* edge = new s57::CVector_Edge(*v, 0, rec.comf, pvc::CDistance::Metres(0), nodes, log, stats, settings,
                                               L"");
            cell->edges[Rcid(*v)] = edge;
            // The edge is entered in both directions, pointer to identifier and identifier to
            // pointer; the two maps must stay in step with edges.
            cell->edgeIds[edge] = Rcid(*v);
            cell->edgesById[Rcid(*v)] = edge;
        }

    s57::SFeatureBuildContext context;
    // The context holds addresses, not copies. byLongName is still empty here and grows during the
    // loop below, which is how a later feature can find an earlier one.
    context.features = &cell->byLongName;
    context.isolatedNodes = &cell->isolatedNodes;
    context.connectedNodes = &cell->connectedNodes;
    context.soundings = &cell->soundings;
    context.edges = &cell->edges;
    context.edgeIds = &cell->edgeIds;
    context.edgesById = &cell->edgesById;
    context.areaGeometry = &cell->areaGeometry;

    std::vector<const CDataRecord*> pending;
    for (const auto& f : rec.features)
        pending.push_back(f.get());
    // Records whose FFPT long names all name features made already (or name
    // none of the cell's records) go first.
    std::set<s57::LongName> cellNames;
    for (const auto& f : rec.features) {
        const uint8_t* p = nullptr;
        uint32_t n = 0;
        int kind = 0;
        if (f->GetSubfieldData(p, n, kind, "FOID", 0, "AGEN", 0) == iso8211::kStatusValid) {
            uint16_t agen = 0, fids = 0;
            uint32_t fidn = 0;
            f->GetUInt16(agen, "FOID", 0, "AGEN", 0);
            f->GetUInt32(fidn, "FOID", 0, "FIDN", 0);
            f->GetUInt16(fids, "FOID", 0, "FIDS", 0);
            cellNames.insert(s57::MakeLongName(s57::SFoid{agen, fidn, fids}));
        }
    }
    // Each pass makes the features that are ready and defers the rest. With records A, B, C where
    // A names B and B names C, pass one makes C, pass two makes B and pass three makes A.
    while (!pending.empty()) {
        std::vector<const CDataRecord*> later;
        for (const CDataRecord* r : pending) {
            bool ready = true;
            for (s57::CFieldIterator it(*r, "FFPT"); it.Next();) {
                const uint8_t* p = nullptr;
                uint32_t n = 0;
                int kind = 0;
                // A pointer that cannot be read or is not 8 bytes long does not hold its feature
                // back.
                if (it.GetSubfieldData(p, n, kind, "LNAM") != iso8211::kStatusValid || n != 8)
                    continue;
                const s57::LongName name = s57::LongNameFromBytes(p);
                // Only a name that belongs to this cell is worth waiting for; one from elsewhere
                // would never appear in byLongName.
                if (cellNames.count(name) && !cell->byLongName.count(name))
                    ready = false;
            }
            if (!ready) {
                later.push_back(r);
                continue;
            }
            context.record = r;
            s57::CFeature* feature = MakeSampleFeature(context);
            cell->features.emplace_back(feature);
            cell->featureRecords.push_back(r);
            cell->byLongName.emplace(s57::MakeLongName(feature->Foid()), feature);
            for (s57::CFeature::CSlaveIterator it(*feature); it.Next();)
                cell->slaves.insert(it.Current());
        }
        // Equal sizes mean the pass made nothing, so another pass would end the same way. Emptying
        // the list afterwards is what ends the outer loop.
        if (later.size() == pending.size()) { // pointers in a cycle: make the rest as they come
            for (const CDataRecord* r : later) {
                context.record = r;
                s57::CFeature* feature = MakeSampleFeature(context);
                cell->features.emplace_back(feature);
                cell->featureRecords.push_back(r);
                cell->byLongName.emplace(s57::MakeLongName(feature->Foid()), feature);
            }
            later.clear();
        }
        pending.swap(later);
    }
    return cell;
}

} // namespace s57test
