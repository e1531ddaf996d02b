// The S-57 feature objects the SDK hands out: the feature identifier (cell
// and FOID) with its text form and its collection, a feature's details
// (object class, attribute values as stored, slave identifiers) and the four
// geometry forms that add a point, a line's vertices, an area's faces or a
// sounding's depths, with the value collections of faces, depth points and
// attribute values. Every object holds copies taken from the SENC when it is
// made, so it outlives the SENC, the manager and any change of the store.
#pragma once

#include "com/Atlx.h"
#include "com/Collections.h"
#include "com/S57Values.h"

#include <ChartCom64.h>

#include <pvc/GeoPoint.h>
#include <s57/store/CellIdentifier.h>

#include "senc/SencIteratorLookup.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace s57 {
class CFeature;
class CFeature_Area;
class CFeature_Line;
class CFeature_Point;
class CFeature_Sounding;
} // namespace s57

namespace chartcom {

// The identifier's text: "<cell>-<product>-<agency> <FIDN> <FIDS>", FIDN in
// at least 10 digits and FIDS in at least 5, zero-padded; the empty text for
// an identifier without a cell name.
std::wstring FeatureIdentityToText(const s57::CFeatureIdentity& id);
// Reads that text: the text cut at runs of "-" into three trimmed pieces,
// the last cut at runs of blanks into three numbers; another count of pieces
// gives the empty identifier. The cell name is upper-cased and its usage
// taken from it. A piece that is not a number of its width throws
// env::CExceptionUser "Invalid string to number conversion".
s57::CFeatureIdentity FeatureIdentityFromText(std::wstring_view text);

class CS57FeatureIdentifier : public atlx::CCoClassIDL<CS57FeatureIdentifier, IS57FeatureIdentifier,
                                                       IID_IS57FeatureIdentifier, CLSID_S57FeatureIdentifier> {
public:
    // The unsigned values with the same bits.
    plat::com::HRESULT get_Agency(int16_t* value) override;
    plat::com::HRESULT get_FIDN(int32_t* value) override;
    plat::com::HRESULT get_FIDS(int16_t* value) override;
    // A new S57CellIdentifier; E_INVALIDARG for a null out pointer.
    plat::com::HRESULT get_CellIdentifier(IS57CellIdentifier** value) override;
    plat::com::HRESULT ToString(plat::com::BSTR* value) override;
    // The cell identifier (one of this server) and the FOID from the numbers
    // taken as unsigned; E_INVALIDARG for a null or foreign cell identifier.
    plat::com::HRESULT Construct(int16_t agency, int32_t fidn, int16_t fids, IS57CellIdentifier* cellId) override;
    // E_INVALIDARG without error information when the text gives no cell
    // name; E_INVALIDARG with the conversion's problem text for a piece
    // that is no number. Unchanged on failure.
    plat::com::HRESULT FromString(plat::com::BSTR text) override;

    const s57::CFeatureIdentity& GetIdentifier() const { return m_value; }
    void SetValue(const s57::CFeatureIdentity& value) { m_value = value; }

private:
    s57::CFeatureIdentity m_value;
};

// Only feature identifiers of this server; GetValues gives the members'
// identifiers in collection order.
class CS57FeatureIdentifiers
    : public atlx::ICollectionOfOwnItems<CS57FeatureIdentifiers, IS57FeatureIdentifiers, IID_IS57FeatureIdentifiers,
                                         CLSID_S57FeatureIdentifiers, IS57FeatureIdentifier, CS57FeatureIdentifier,
                                         &CS57FeatureIdentifier::GetIdentifier> {
public:
    // A new collection of one new identifier per element, in set order,
    // with one reference for the caller.
    static plat::com::HRESULT CreateFromSet(const std::set<s57::CFeatureIdentity>& ids,
                                            IS57FeatureIdentifiers** made);
};

class CS57AttributeValues
    : public atlx::CCoCollectionClassNoIDL<
          CS57AttributeValues, IS57AttributeValues, IID_IS57AttributeValues, CLSID_S57AttributeValues,
          std::vector<S57AttributeAndValue>, IS57AttributeValue,
          atlx::CCollectionCopy<S57AttributeAndValue, CS57AttributeValue, IS57AttributeValue, IID_IS57AttributeValue>> {
public:
    void SetValue(const std::vector<S57AttributeAndValue>& values) { m_items = values; }
};

class CS57DepthPoints
    : public atlx::CCoCollectionClassNoIDL<
          CS57DepthPoints, IS57DepthPoints, IID_IS57DepthPoints, CLSID_S57DepthPoints, std::vector<SS57DepthPoint>,
          IS57DepthPoint, atlx::CCollectionCopy<SS57DepthPoint, CS57DepthPoint, IS57DepthPoint, IID_IS57DepthPoint>> {
public:
    void SetValue(const std::vector<SS57DepthPoint>& values) { m_items = values; }
};

// One face of an area: its positions in the face's own order.
using S57FacePoints = std::vector<pvc::CGeoPoint>;

class CS57Face : public atlx::CCoClassNoIDL<CS57Face, IS57Face, IID_IS57Face, CLSID_S57Face> {
public:
    // A new GeoPoints of the face's positions.
    plat::com::HRESULT get_Points(IGeoPoints** value) override;

    void SetValue(const S57FacePoints& points) { m_points = points; }

private:
    S57FacePoints m_points;
};

class CS57Faces : public atlx::CCoCollectionClassNoIDL<
                      CS57Faces, IS57Faces, IID_IS57Faces, CLSID_S57Faces, std::vector<S57FacePoints>, IS57Face,
                      atlx::CCollectionCopy<S57FacePoints, CS57Face, IS57Face, IID_IS57Face>> {
public:
    void SetValue(const std::vector<S57FacePoints>& faces) { m_items = faces; }
};

class CS57FeatureInfo
    : public atlx::CCoClassNoIDL<CS57FeatureInfo, IS57FeatureInfo, IID_IS57FeatureInfo, CLSID_S57FeatureInfo> {
public:
    // What every form of a feature holds.
    struct SDetails {
        int32_t objectClass = 0;
        s57::CFeatureIdentity identifier;
        std::vector<S57AttributeAndValue> attributes; // stored order, stored texts
        std::vector<s57::CFeatureIdentity> slaves;    // stored order, the feature's cell

        // The details of a feature of the cell.
        static SDetails FromFeature(const s57::CFeature& feature, const s57::CCellIdentity& cell);
    };

    // Each a new object on every call.
    plat::com::HRESULT get_ObjectClass(IS57ObjectClass** value) override;
    plat::com::HRESULT get_FeatureID(IS57FeatureIdentifier** value) override;
    plat::com::HRESULT get_Attributes(IS57AttributeValues** value) override;
    // The distinct slaves in identifier order (cell, then FOID).
    plat::com::HRESULT get_Slaves(IS57FeatureIdentifiers** value) override;

    void Init(const s57::CFeature& feature, const s57::CCellIdentity& cell);
    void SetValue(const SDetails& details) { m_details = details; }
    const SDetails& Details() const { return m_details; }

private:
    SDetails m_details;
};

// The details part shared by the four geometry forms.
template <class Derived, class Itf, const plat::com::GUID& Iid, const plat::com::GUID& Clsid>
class CS57FeatureForm : public atlx::CCoClassNoIDL<Derived, Itf, Iid, Clsid> {
public:
    // A new S57FeatureInfo holding a copy of the details.
    plat::com::HRESULT get_FeatureInfo(IS57FeatureInfo** value) override
    {
        if (!value)
            return plat::com::E_POINTER;
        *value = nullptr;
        IS57FeatureInfo* made = nullptr;
        const plat::com::HRESULT hr =
            CS57FeatureInfo::CreateNotAggregated(nullptr, IID_IS57FeatureInfo, reinterpret_cast<void**>(&made));
        if (plat::com::FAILED(hr))
            return hr;
        static_cast<CS57FeatureInfo*>(made)->SetValue(m_details);
        *value = made;
        return plat::com::S_OK;
    }

    const CS57FeatureInfo::SDetails& Details() const { return m_details; }

protected:
    CS57FeatureInfo::SDetails m_details;
};

class CS57FeaturePoint
    : public CS57FeatureForm<CS57FeaturePoint, IS57FeaturePoint, IID_IS57FeaturePoint, CLSID_S57FeaturePoint> {
public:
    // A new GeoPoint of the position in degrees.
    plat::com::HRESULT get_Point(IGeoPoint** value) override;

    // The position of the point's node.
    void Init(const s57::CFeature_Point& feature, const s57::CCellIdentity& cell);
    const pvc::CGeoPoint& Position() const { return m_position; }

private:
    pvc::CGeoPoint m_position;
};

class CS57FeatureLine
    : public CS57FeatureForm<CS57FeatureLine, IS57FeatureLine, IID_IS57FeatureLine, CLSID_S57FeatureLine> {
public:
    // A new GeoPoints of the vertices.
    plat::com::HRESULT get_Points(IGeoPoints** value) override;

    // The vertices of the edges in the feature's order, each in the
    // direction the feature gives it, a shared node once.
    void Init(const s57::CFeature_Line& feature, const s57::CCellIdentity& cell);
    const std::vector<pvc::CGeoPoint>& Vertices() const { return m_vertices; }

private:
    std::vector<pvc::CGeoPoint> m_vertices;
};

class CS57FeatureArea
    : public CS57FeatureForm<CS57FeatureArea, IS57FeatureArea, IID_IS57FeatureArea, CLSID_S57FeatureArea> {
public:
    // A new S57Faces holding a copy of the faces.
    plat::com::HRESULT get_Faces(IS57Faces** value) override;

    // One point list per face of the area, in stored order.
    void Init(const s57::CFeature_Area& feature, const s57::CCellIdentity& cell);
    const std::vector<S57FacePoints>& Faces() const { return m_faces; }

private:
    std::vector<S57FacePoints> m_faces;
};

class CS57FeatureSounding : public CS57FeatureForm<CS57FeatureSounding, IS57FeatureSounding,
                                                   IID_IS57FeatureSounding, CLSID_S57FeatureSounding> {
public:
    // A new S57DepthPoints holding a copy of the soundings.
    plat::com::HRESULT get_Depths(IS57DepthPoints** value) override;

    // Every sounding in stored order with its depth in metres.
    void Init(const s57::CFeature_Sounding& feature, const s57::CCellIdentity& cell);
    const std::vector<SS57DepthPoint>& Depths() const { return m_depths; }

private:
    std::vector<SS57DepthPoint> m_depths;
};

} // namespace chartcom
