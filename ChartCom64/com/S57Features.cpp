/*
 * Turns chart features into COM objects that stay usable without the feature they were read from.
 * An Init method copies the identity, attributes and slave identifiers through
 * SDetails::FromFeature, and the geometry forms add their positions or depths; the getters then
 * build new objects from those copies. Init therefore has to run before the getters have anything
 * to give. Identifiers can also be written as text and read back, with an empty cell name standing
 * for no identity in both directions.
 */
#include "com/S57Features.h"

#include "com/ComValueOut.h"
#include "com/GeoPoint.h"
#include "com/ReportComError.h"

#include <plat/com/Variant.h>
#include <qvx/ItemsFromString.h>
#include <qvx/lexical_cast.h>
#include <s57/model/Feature.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Sounding.h>

#include <cwchar>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kFeaturesUnit = L"S57Features.cpp";
constexpr int kLineFromString = 120;

// A new object of class T made by the SDK and filled by setup; E_POINTER
// for a null out pointer.
template <class T, class Itf, class Setup>
HRESULT FeatureObjectOut(const GUID& iid, Itf** made, Setup setup)
{
    return valueout::NewObject<T>(iid, made, E_POINTER, setup);
}

// Text cut at runs of any of the delimiters, pieces trimmed, empty ones dropped.
std::vector<std::wstring> FeatureTextPieces(std::wstring_view text, std::wstring_view delimiters)
{
    return qvx::SplitString(text, delimiters, 1);
}

pvc::CGeoPoint FeaturePosition(const pvc::CGeoPos& position) { return pvc::CGeoPoint::FromPos(position); }

} // namespace

// --- the identifier's text

std::wstring FeatureIdentityToText(const s57::CFeatureIdentity& id)
{
    // An identity without a cell name has no text form; the empty text reads back as an empty
    // identity.
    if (id.cell.name.empty())
        return std::wstring();
    // The longest text is 5 + 1 + 10 + 1 + 5 = 22 characters and the terminator, well within the
    // buffer. Agency 550, number 1234567 and subdivision 89 give "550 0001234567 00089".
    wchar_t foid[48];
    std::swprintf(foid, sizeof foid / sizeof foid[0], L"%u %010lu %05u", unsigned(id.foid.agen),
                  static_cast<unsigned long>(id.foid.fidn), unsigned(id.foid.fids));
    // With cell AB123456 and product 1, the numbers above give "AB123456-1-550 0001234567 00089".
    // The hyphen separates the three parts and the space the three numbers, which is what
    // FeatureIdentityFromText cuts at.
    return id.cell.name + L"-" + std::to_wstring(int(id.cell.Product())) + L"-" + foid;
}

s57::CFeatureIdentity FeatureIdentityFromText(std::wstring_view text)
{
    const std::vector<std::wstring> pieces = FeatureTextPieces(text, L"-");
    // Exactly three parts are needed, so a further hyphen, even one inside the cell name, gives
    // the empty identity. Empty pieces are dropped before the count.
    if (pieces.size() != 3)
        return s57::CFeatureIdentity();
    const auto product = qvx::lexical_cast<unsigned char>(pieces[1]);
    s57::CFeatureIdentity id;
    id.cell = s57::CCellIdentity::FromName(pieces[0], product);
    const std::vector<std::wstring> numbers = FeatureTextPieces(pieces[2], L" ");
    // Returns a fresh identity instead of the half-filled one, whose cell is already set, because
    // callers recognise failure by the empty cell name.
    if (numbers.size() != 3)
        return s57::CFeatureIdentity();
    id.foid.agen = qvx::lexical_cast<unsigned short>(numbers[0]);
    id.foid.fidn = qvx::lexical_cast<unsigned int>(numbers[1]);
    id.foid.fids = qvx::lexical_cast<unsigned short>(numbers[2]);
    return id;
}

// --- S57FeatureIdentifier

HRESULT CS57FeatureIdentifier::get_Agency(int16_t* value)
{
    // The unsigned agency keeps its 16 bits in the signed result: 40000 reads as -25536. Construct
    // casts the other way, so a value read here can be passed back unchanged.
    return valueout::Number(static_cast<int16_t>(m_value.foid.agen), value);
}

HRESULT CS57FeatureIdentifier::get_FIDN(int32_t* value)
{
    // Same bits, signed: a number of 4294967295 reads as -1.
    return valueout::Number(static_cast<int32_t>(m_value.foid.fidn), value);
}

HRESULT CS57FeatureIdentifier::get_FIDS(int16_t* value)
{
    return valueout::Number(static_cast<int16_t>(m_value.foid.fids), value);
}

HRESULT CS57FeatureIdentifier::get_CellIdentifier(IS57CellIdentifier** value)
{
    // Tested here because FeatureObjectOut would answer a null pointer with E_POINTER, while this
    // getter answers E_INVALIDARG.
    if (!value)
        return E_INVALIDARG;
    return FeatureObjectOut<CS57CellIdentifier>(IID_IS57CellIdentifier, value,
                                                [&](CS57CellIdentifier& made) { made.SetValue(m_value.cell); });
}

HRESULT CS57FeatureIdentifier::ToString(BSTR* value) { return valueout::Text(FeatureIdentityToText(m_value), value); }

HRESULT CS57FeatureIdentifier::Construct(int16_t agency, int32_t fidn, int16_t fids, IS57CellIdentifier* cellId)
{
    // Resolved before anything is written, so a refused cell identifier leaves the old value
    // whole.
    const CS57CellIdentifier* cell = atlx::Resolve<CS57CellIdentifier>(cellId);
    if (!cell)
        return E_INVALIDARG;
    m_value.cell = cell->Value();
    // The signed arguments are taken bit for bit, so an agency of -1 is stored as 65535.
    m_value.foid.agen = static_cast<uint16_t>(agency);
    m_value.foid.fidn = static_cast<uint32_t>(fidn);
    m_value.foid.fids = static_cast<uint16_t>(fids);
    return S_OK;
}

HRESULT CS57FeatureIdentifier::FromString(BSTR text)
{
    return GuardedComMethod(CLSID_S57FeatureIdentifier, IID_IS57FeatureIdentifier, kFeaturesUnit, kLineFromString,
                            ComErrorText::Problem, E_INVALIDARG, [&] {
                                // Read into a local first: text that gives no cell name is refused
                                // and the identifier keeps its former value.
                                const s57::CFeatureIdentity read = FeatureIdentityFromText(FromBstr(text));
                                if (read.cell.name.empty())
                                    return E_INVALIDARG;
                                m_value = read;
                                return S_OK;
                            });
}

// --- S57FeatureIdentifiers

HRESULT CS57FeatureIdentifiers::CreateFromSet(const std::set<s57::CFeatureIdentity>& ids,
                                              IS57FeatureIdentifiers** made)
{
    if (!made)
        return E_POINTER;
    *made = nullptr;
    // The smart pointer releases the new collection if filling it fails; Detach hands its
    // reference to the caller only once every step has succeeded.
    CComPtr<IS57FeatureIdentifiers> created;
    HRESULT hr = CreateNotAggregated(nullptr, IID_IS57FeatureIdentifiers, created.Out());
    if (FAILED(hr))
        return hr;
    hr = static_cast<CS57FeatureIdentifiers*>(created.Get())
             ->FillFrom<CS57FeatureIdentifier, IID_IS57FeatureIdentifier>(ids);
    if (FAILED(hr))
        return hr;
    *made = created.Detach();
    return S_OK;
}

// --- faces

HRESULT CS57Face::get_Points(IGeoPoints** value) { return CGeoPoints::CreateFromPositions(m_points, value); }

// --- S57FeatureInfo

CS57FeatureInfo::SDetails CS57FeatureInfo::SDetails::FromFeature(const s57::CFeature& feature,
                                                                  const s57::CCellIdentity& cell)
{
    SDetails details;
    details.objectClass = static_cast<int32_t>(feature.ObjectCode());
    details.identifier.cell = cell;
    details.identifier.foid = feature.Foid();
    // Attributes are kept in the order the feature's iterator gives them.
    for (s57::CFeature::CAttributeIterator it(feature); it.Next();)
        details.attributes.emplace_back(static_cast<s57::AttributeCode>(uint32_t(it.Code())), it.Value());
    // Slaves are kept as identifiers, not pointers, and take the cell passed in for the master.
    // Null entries are skipped, so there may be fewer identifiers than slave entries.
    for (s57::CFeature::CSlaveIterator it(feature); it.Next();)
        if (const s57::CFeature* slave = it.Current())
            details.slaves.push_back(s57::CFeatureIdentity{cell, slave->Foid()});
    return details;
}

void CS57FeatureInfo::Init(const s57::CFeature& feature, const s57::CCellIdentity& cell)
{
    m_details = SDetails::FromFeature(feature, cell);
}

HRESULT CS57FeatureInfo::get_ObjectClass(IS57ObjectClass** value)
{
    return FeatureObjectOut<CS57ObjectClass>(IID_IS57ObjectClass, value, [&](CS57ObjectClass& made) {
        made.SetValue(static_cast<s57::ObjectCode>(uint32_t(m_details.objectClass)));
    });
}

HRESULT CS57FeatureInfo::get_FeatureID(IS57FeatureIdentifier** value)
{
    return FeatureObjectOut<CS57FeatureIdentifier>(IID_IS57FeatureIdentifier, value,
                                                   [&](CS57FeatureIdentifier& made) { made.SetValue(m_details.identifier); });
}

HRESULT CS57FeatureInfo::get_Attributes(IS57AttributeValues** value)
{
    return FeatureObjectOut<CS57AttributeValues>(IID_IS57AttributeValues, value,
                                                 [&](CS57AttributeValues& made) { made.SetValue(m_details.attributes); });
}

HRESULT CS57FeatureInfo::get_Slaves(IS57FeatureIdentifiers** value)
{
    // Going through a set drops duplicate slaves and puts the rest in the identifiers' sort order,
    // not the order in which the feature lists them.
    return CS57FeatureIdentifiers::CreateFromSet(
        std::set<s57::CFeatureIdentity>(m_details.slaves.begin(), m_details.slaves.end()), value);
}

// --- the geometry forms

void CS57FeaturePoint::Init(const s57::CFeature_Point& feature, const s57::CCellIdentity& cell)
{
    m_details = CS57FeatureInfo::SDetails::FromFeature(feature, cell);
    m_position = FeaturePosition(feature.Position());
}

HRESULT CS57FeaturePoint::get_Point(IGeoPoint** value)
{
    return CGeoPoint::Create(m_position.Lat(), m_position.Lon(), value);
}

void CS57FeatureLine::Init(const s57::CFeature_Line& feature, const s57::CCellIdentity& cell)
{
    m_details = CS57FeatureInfo::SDetails::FromFeature(feature, cell);
    // Cleared first, so a second Init replaces the line instead of lengthening it.
    m_vertices.clear();
    // The iterator takes a bounding rectangle; the whole world is given so that the line is not
    // cut to a view.
    for (s57::CFeature_Line::CPointIterator it(feature, true, pvc::CGeoRect::WholeWorld()); it.Next();)
        m_vertices.push_back(FeaturePosition(it.Current()));
}

HRESULT CS57FeatureLine::get_Points(IGeoPoints** value) { return CGeoPoints::CreateFromPositions(m_vertices, value); }

void CS57FeatureArea::Init(const s57::CFeature_Area& feature, const s57::CCellIdentity& cell)
{
    m_details = CS57FeatureInfo::SDetails::FromFeature(feature, cell);
    m_faces.clear();
    // A feature without rings ends with no faces, and get_Faces then gives an empty collection.
    if (const s57::CVector_Areas* areas = feature.Rings())
        for (const s57::CVector_Area* face : areas->Faces()) {
            // The entry is added before the null test, so a null face leaves an empty point list
            // and later faces keep their index. With the second of three faces null, the third is
            // still at index 2. The reference is used only until the next entry is added.
            S57FacePoints& points = m_faces.emplace_back();
            if (!face)
                continue;
            for (vc::CFace::CPositionIterator it(*face, true, pvc::CGeoRect::WholeWorld()); it.Next();)
                points.push_back(FeaturePosition(it.Position()));
        }
}

HRESULT CS57FeatureArea::get_Faces(IS57Faces** value)
{
    return FeatureObjectOut<CS57Faces>(IID_IS57Faces, value, [&](CS57Faces& made) { made.SetValue(m_faces); });
}

void CS57FeatureSounding::Init(const s57::CFeature_Sounding& feature, const s57::CCellIdentity& cell)
{
    m_details = CS57FeatureInfo::SDetails::FromFeature(feature, cell);
    m_depths.clear();
    // Without soundings the list stays empty. Otherwise each sounding gives one entry, its
    // position paired with its depth as a distance in metres, so a depth of 12.5 becomes 12.5 m.
    if (const s57::CVector_Sounding* soundings = feature.Soundings())
        for (s57::CVector_Sounding::CPointIterator it(*soundings, pvc::CGeoRect::WholeWorld()); it.Next();)
            m_depths.push_back(SS57DepthPoint{it.Current().position, pvc::CDistance::Metres(it.Current().depth)});
}

HRESULT CS57FeatureSounding::get_Depths(IS57DepthPoints** value)
{
    // The collection is filled from the stored list, which stays in place for further calls.
    return FeatureObjectOut<CS57DepthPoints>(IID_IS57DepthPoints, value,
                                             [&](CS57DepthPoints& made) { made.SetValue(m_depths); });
}

} // namespace chartcom
