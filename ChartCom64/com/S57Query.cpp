/*
 * Finds which features of one chart cell pass a client's area, identifier and class filters. The
 * COM methods resolve the interfaces they are given to this server's own objects and copy plain
 * values into one filter record. FindQueryFeatures turns that record into a cell query, walks the
 * SENC's state with it and then tests the cell's slave features separately. Construct has to come
 * first, since it makes the record that the filter setters and the results getter work on.
 */
#include "com/S57Query.h"

#include "com/GeoRect.h"
#include "com/ReportComError.h"
#include "com/S57Features.h"
#include "com/S57Manager.h"
#include "com/S57Values.h"

#include <s57/model/Feature.h>
#include <s57/model/FeatureSpatialIndex.h>

#include "senc/CellQuery.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kS57QueryUnit = L"S57Query.cpp";
constexpr int kS57QueryLineResults = 161;

constexpr const wchar_t* kQueryAlreadyInitialised = L"Query has already been initialized";
constexpr const wchar_t* kQueryNotInitialised = L"Query has not been initialized";

HRESULT ReportQueryError(const wchar_t* text)
{
    return ReportComError(CLSID_S57FeatureQuery, std::wstring(text), IID_IS57FeatureQuery, E_FAIL);
}

} // namespace

// --- S57ObjectClassCollection

HRESULT CS57ObjectClassCollection::Add(IS57ObjectClass* item)
{
    // Refuses what GetCodes could not read: an item that does not resolve to this server's class
    // would be passed over there without notice.
    if (!atlx::Resolve<CS57ObjectClass>(item))
        return E_INVALIDARG;
    return ICollectionModify::Add(item);
}

// The result is a set, so a class that the client added twice gives one code.
s57::ObjectClassSet CS57ObjectClassCollection::GetCodes() const
{
    s57::ObjectClassSet codes;
    for (IS57ObjectClass* item : m_items)
        if (const CS57ObjectClass* objectClass = atlx::Resolve<CS57ObjectClass>(item))
            codes.insert(static_cast<int32_t>(objectClass->Value()));
    return codes;
}

// --- the search

std::set<s57::CFeatureIdentity> FindQueryFeatures(const s57::CSenc& senc, const SS57QueryFilter& filter)
{
    // The query takes the addresses of this set, of the identifier map and of the filter's class
    // set, so all three must stay alive until the walk and the slave tests are done.
    const s57::CellIdentifierSet cells{filter.cell};
    // The FOIDs are filed under the query's own cell, whichever cell the client's identifiers
    // named.
    const s57::FeatureFilterMap identifiers{{filter.cell, filter.features.FeatureIdentifiers()}};
    // One band, the cell's own, and only that cell of it; every feature the
    // cell's spatial index gives for the area (mode 0: the full class).
    s57::CCellQuery query;
    query.mode = 0;
    query.area = filter.area;
    query.bands = {{filter.cell.productAndUsage, 0}};
    query.cellFilter = &cells;
    query.cellFilterInclusive = true;
    query.featureFilter = &identifiers;
    query.featureFilterInclusive = filter.features.IncludeFeatures();
    query.objectFilter = &filter.features.ObjectClasses();
    query.objectFilterInclusive = filter.features.IncludeObjects();

    // A set, so a feature reached by both the index loop and the slave loop is listed once.
    std::set<s57::CFeatureIdentity> found;
    const auto take = [&](const s57::CFeature& feature) {
        found.insert(s57::CFeatureIdentity{filter.cell, feature.Foid()});
    };
    // One state serves the whole search. The slave lookup below must use the same one as the walk,
    // because asking the SENC again could give a state in which the cell has changed.
    const std::shared_ptr<s57::CSencState> state = senc.GetState();
    s57::CSencSpatialIterator walk(state, query);
    while (walk.Next())
        for (s57::CSpatialIterator_Cells& cell = walk.Cells(); cell.Next();) {
            // The take function stamps each feature with the filter's cell, so a feature of
            // another cell would be listed under the wrong identity if it got past this test.
            if (!(cell.Current().identifier == filter.cell))
                continue;
            for (s57::CSpatialIterator_Features& features = cell.Features(); features.Next();)
                if (const s57::CFeature* feature = features.Current())
                    take(*feature);
            // The cell's spatial index holds its discrete features only; the
            // slaves (the lights, top marks and day marks of beacons and
            // buoys) are features of the cell too and meet the area as the
            // index's features do (their geometry, a light's range, their own
            // slaves). The version is the one the walk has just read, still
            // pinned by it; a version that could not be read has none.
            const s57::CCellAccess* slot = state->FindCellAccess(filter.cell);
            const s57::CCell* loaded = slot ? slot->GetLoadedCell(s57::CellVersion_Current) : nullptr;
            if (!loaded)
                continue;
            // The slaves do not come from the walk, so the area and the filters are applied to
            // them here, with the same query object. Both tests must pass.
            for (const s57::CFeature* slave : loaded->GetSlaveFeatures())
                if (slave && s57::CFeatureSpatialIndex::FeatureTouchesRect(*slave, filter.area) &&
                    s57::PassesQueryFilters(query, filter.cell, *slave))
                    take(*slave);
        }
    return found;
}

// --- S57FeatureQuery

HRESULT CS57FeatureQuery::NotInitialised() const { return ReportQueryError(kQueryNotInitialised); }

// The filter record doubles as the mark that the query is bound. It is stored only after both
// arguments have been accepted, so a refused call leaves the query unbound and Construct can be
// called again. Null arguments are tested first and give E_INVALIDARG even on a bound query.
HRESULT CS57FeatureQuery::Construct(IS57Manager* manager, IS57CellIdentifier* cellId)
{
    if (!manager || !cellId)
        return E_INVALIDARG;
    if (m_filter)
        return ReportQueryError(kQueryAlreadyInitialised);
    const CS57CellIdentifier* cell = atlx::Resolve<CS57CellIdentifier>(cellId);
    if (!atlx::Resolve<CS57Manager>(manager) || !cell)
        return E_INVALIDARG;
    m_manager = CComPtr<IS57Manager>(manager);
    auto filter = std::make_shared<SS57QueryFilter>();
    // The identity is copied, so constructing the client's cell object anew with another name does
    // not move the query to another cell.
    filter->cell = cell->Value();
    m_filter = std::move(filter);
    return S_OK;
}

HRESULT CS57FeatureQuery::SetAreaFilter(IGeoRect* rect)
{
    if (!rect)
        return E_INVALIDARG;
    if (!m_filter)
        return NotInitialised();
    CGeoRect* area = atlx::Resolve<CGeoRect>(rect);
    if (!area)
        return E_INVALIDARG;
    // The four edges are copied, so a later change to the client's rectangle has no effect until
    // it is set again. FromAngles takes them as north, south, east, west.
    double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
    area->get_LatN(&north);
    area->get_LatS(&south);
    area->get_LonE(&east);
    area->get_LonW(&west);
    m_filter->area = pvc::CGeoRect::FromAngles(north, south, east, west);
    return S_OK;
}

HRESULT CS57FeatureQuery::SetFeatureFilter(IS57FeatureIdentifiers* featureIds, VARIANT_BOOL bInclude)
{
    if (!featureIds)
        return E_INVALIDARG;
    if (!m_filter)
        return NotInitialised();
    const CS57FeatureIdentifiers* collection = atlx::Resolve<CS57FeatureIdentifiers>(featureIds);
    if (!collection)
        return E_INVALIDARG;
    s57::FeatureIdentifierSet foids;
    for (const s57::CFeatureIdentity& id : collection->GetValues())
        foids.insert(id.foid);
    // Any value but VARIANT_FALSE (0) includes, so a plain 1 works as VARIANT_TRUE (-1) does.
    m_filter->features.SetFeatureFilter(foids, bInclude != VARIANT_FALSE);
    return S_OK;
}

HRESULT CS57FeatureQuery::SetObjectFilter(IS57ObjectClassCollection* objectClasses, VARIANT_BOOL bInclude)
{
    if (!objectClasses)
        return E_INVALIDARG;
    if (!m_filter)
        return NotInitialised();
    const CS57ObjectClassCollection* collection = atlx::Resolve<CS57ObjectClassCollection>(objectClasses);
    if (!collection)
        return E_INVALIDARG;
    // The codes are read out now: classes added to the collection afterwards count only once the
    // filter is set again.
    m_filter->features.SetObjectFilter(collection->GetCodes(), bInclude != VARIANT_FALSE);
    return S_OK;
}

HRESULT CS57FeatureQuery::get_Results(IS57FeatureIdentifiers** pVal)
{
    // The state is tested before the pointer, so an unbound query reports that it is not
    // initialised even for a null pVal, and leaves the caller's variable unwritten.
    if (!m_filter)
        return NotInitialised();
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    const CS57Manager* manager = atlx::Resolve<CS57Manager>(m_manager.Get());
    if (!manager)
        return E_FAIL;
    // The search allocates and walks the SENC, and a C++ exception must not cross a COM boundary,
    // so all of it runs inside the guard.
    return GuardedComMethod(CLSID_S57FeatureQuery, IID_IS57FeatureQuery, kS57QueryUnit, kS57QueryLineResults,
                            ComErrorText::Problem, E_FAIL, [&] {
                                return CS57FeatureIdentifiers::CreateFromSet(
                                    FindQueryFeatures(*manager->Senc(), *m_filter), pVal);
                            });
}

} // namespace chartcom
