// S57FeatureQuery lists the features of one cell of an S57Manager's SENC
// that pass its filters: an area, feature identifiers and object classes,
// each of the last two to include or to exclude (a feature passes through
// its own identifier or class or that of a slave at any depth). Construct
// binds the query once to a manager and a cell; Results walks the SENC anew
// on every call and hands out a new S57FeatureIdentifiers collection of the
// features found, ordered by FOID, each naming the query's cell.
// S57ObjectClassCollection is the client's list of object classes that
// SetObjectFilter takes.
#pragma once

#include "com/Atlx.h"
#include "com/Collections.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>
#include <pvc/GeoRect.h>
#include <s57/store/CellIdentifier.h>

#include "senc/FilterFeature.h"
#include "senc/SencIteratorLookup.h"

#include <memory>
#include <set>

namespace s57 {
class CSenc;
}

namespace chartcom {

class CS57ObjectClassCollection
    : public atlx::CCoCollectionClassIDL<CS57ObjectClassCollection, IS57ObjectClassCollection,
                                         IID_IS57ObjectClassCollection, CLSID_S57ObjectClassCollection,
                                         IS57ObjectClass> {
public:
    // Only object classes of this server.
    plat::com::HRESULT Add(IS57ObjectClass* item) override;

    // The members' codes.
    s57::ObjectClassSet GetCodes() const;
};

// What a query searches: the area, the cell and the two feature filters.
struct SS57QueryFilter {
    pvc::CGeoRect area = pvc::CGeoRect::WholeWorld();
    s57::CCellIdentity cell;
    s57::CFilterFeature features;
};

// The identifiers of the features of the filter's cell in the SENC's
// current state that lie in the area and pass both feature filters: the
// discrete features the SENC's spatial iteration over the area yields and
// the cell's slave features whose geometry meets the area. A SENC without
// the cell, a closed SENC or a cell version that cannot be read yields none.
std::set<s57::CFeatureIdentity> FindQueryFeatures(const s57::CSenc& senc, const SS57QueryFilter& filter);

class CS57FeatureQuery
    : public atlx::CCoClassIDLErrorSupport<CS57FeatureQuery, IS57FeatureQuery, IID_IS57FeatureQuery,
                                           CLSID_S57FeatureQuery> {
public:
    // E_INVALIDARG for a null, foreign or non-server argument; E_FAIL with
    // "Query has already been initialized" the second time.
    plat::com::HRESULT Construct(IS57Manager* manager, IS57CellIdentifier* cellId) override;
    // The rectangle as given, north below south included.
    plat::com::HRESULT SetAreaFilter(IGeoRect* rect) override;
    // The FOIDs of the identifiers; their cells are not looked at.
    plat::com::HRESULT SetFeatureFilter(IS57FeatureIdentifiers* featureIds, plat::com::VARIANT_BOOL bInclude) override;
    plat::com::HRESULT SetObjectFilter(IS57ObjectClassCollection* objectClasses,
                                       plat::com::VARIANT_BOOL bInclude) override;
    plat::com::HRESULT get_Results(IS57FeatureIdentifiers** pVal) override;

    // Null before Construct (tests).
    const SS57QueryFilter* Filter() const { return m_filter.get(); }

private:
    // E_FAIL with "Query has not been initialized" without a filter.
    plat::com::HRESULT NotInitialised() const;

    plat::com::CComPtr<IS57Manager> m_manager;
    std::shared_ptr<SS57QueryFilter> m_filter;
};

} // namespace chartcom
