/*
 * Backs the manager object through which a client opens a SENC, queries its cells and features,
 * and prepares or fills SENC folders. The open variants gather their arguments into one value
 * record and meet in OpenSencImpl, which loads the presentation libraries, then the shoreline,
 * then the SENC. Queries read the state taken from m_senc, so what they find depends on the last
 * open or close. Feature queries go through WithFeature, which holds the cell loaded while a
 * callback copies what it needs into a new COM object. RunInstallApplication works only after a
 * successful open, since it tests the library reference kept there.
 */
#include "com/S57Manager.h"

#include "com/ImporterLauncher.h"
#include "com/Library.h"
#include "com/ProgressMonitorErrors.h"
#include "com/ReportComError.h"
#include "com/S57Features.h"
#include "com/S57Values.h"

#include "senc/Senc.h"
#include "senc/SencIteratorLookup.h"

#include <cvc/Directory.h>
#include <env/ContextScope.h>
#include <file/FileName.h>
#include <plat/com/Variant.h>
#include <plat/Text.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <s63/Certificates.h>

#include "preslib/PresentationLibraries.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kS57ManagerUnit = L"S57Manager.cpp";
constexpr int kS57LineOpenScope = 177;
constexpr int kS57LineOpen = 230;
constexpr int kS57LineRunInstaller = 471;
constexpr int kLineCertificatesScope = 561;
constexpr int kS57LineCreate = 568;
constexpr int kLineWvs = 595;

constexpr const wchar_t* kS57OpenScope = L"Attempting to open or create a SENC";
constexpr const wchar_t* kCertificatesScope = L"Creating certificates";
constexpr const wchar_t* kCannotOpenWvs = L"Cannot open WVS";
constexpr const wchar_t* kS57UnknownOpen = L"Unknown error in OpenSenc";
constexpr const wchar_t* kImporterProgram = L"ImportEnc";
constexpr const wchar_t* kImporterOption = L"/s";

std::filesystem::path ManagerPath(const std::wstring& text) { return std::filesystem::path(plat::text::ToUtf8(text)); }

bool ManagerIsFolder(const std::wstring& text)
{
    // With the error_code overload a path that cannot be examined counts as no folder instead of
    // throwing, so OpenWvs can go on to its file test.
    std::error_code error;
    return !text.empty() && std::filesystem::is_directory(ManagerPath(text), error);
}

bool ManagerIsFile(const std::wstring& text) { return IsRegularFile(text); }

// Product-and-usage values ordered by their key, the raw value between
// values of one key.
struct SUsageKeyLess {
    // The raw value breaks ties because a set drops elements that compare equal. If 5 and 9 had
    // the same key, ka != kb would be false and 5 < 9 would order them, so both stay in the set;
    // comparing keys alone would lose one.
    bool operator()(uint16_t a, uint16_t b) const
    {
        const uint16_t ka = s57::ProductAndUsageKey(s57::SProductAndUsage::FromValue(a));
        const uint16_t kb = s57::ProductAndUsageKey(s57::SProductAndUsage::FromValue(b));
        return ka != kb ? ka < kb : a < b;
    }
};
using UsageKeySet = std::set<uint16_t, SUsageKeyLess>;

// A new collection of cell identifiers of the values, in their order.
template <class Values>
HRESULT ManagerCellIdentifiers(const Values& values, IS57CellIdentifiers** cells)
{
    if (!cells)
        return E_POINTER;
    *cells = nullptr;
    // The smart pointer owns the collection until Detach, so a failed fill releases it and the
    // caller is left with null, not with a half-filled collection.
    CComPtr<IS57CellIdentifiers> made;
    HRESULT hr = CS57CellIdentifiers::CreateNotAggregated(nullptr, IID_IS57CellIdentifiers, made.Out());
    if (FAILED(hr))
        return hr;
    hr = static_cast<CS57CellIdentifiers*>(made.Get())->FillFrom<CS57CellIdentifier, IID_IS57CellIdentifier>(values);
    if (FAILED(hr))
        return hr;
    *cells = made.Detach();
    return S_OK;
}

// A new object of class T handed out through QueryInterface after init.
template <class T, class Itf, class Init>
HRESULT ManagerObjectOut(const GUID& iid, Itf** made, Init init)
{
    // The iid must be that of Itf, because the pointer is received as an Itf and then cast down to
    // T. The target is written only on success, so a caller that promises null on failure has to
    // clear it beforehand.
    Itf* created = nullptr;
    const HRESULT hr = T::CreateNotAggregated(nullptr, iid, reinterpret_cast<void**>(&created));
    if (FAILED(hr))
        return hr;
    init(*static_cast<T*>(created));
    // A null target is noticed only after the object has been made and filled; the object's single
    // reference is then given back before E_POINTER is returned.
    if (!made) {
        created->Release();
        return E_POINTER;
    }
    *made = created;
    return S_OK;
}

// The cell of a feature look-up, pinned while the look-up works on it:
// the current version, else the coverage version.
class CPinnedCellVersion {
public:
    CPinnedCellVersion(const std::shared_ptr<s57::CSencState>& state, const s57::SCellIdentifier& cell)
        : m_state(state), m_slot(state ? state->FindSlot(cell) : nullptr)
    {
        if (!m_slot)
            return;
        // Each version is pinned before it is asked for its cell, and recorded even if it has
        // none, so that the destructor undoes exactly the pins taken. With a current cell the list
        // is {Current}; without one it becomes {Current, Coverage}.
        for (const int kind : {s57::CellVersion_Current, s57::CellVersion_Coverage}) {
            m_slot->Pin(*m_state, kind);
            m_kinds.push_back(kind);
            if (m_slot->GetCell(*m_state, kind))
                break;
        }
    }
    ~CPinnedCellVersion()
    {
        for (const int kind : m_kinds)
            m_slot->Unpin(*m_state, kind);
    }
    // A copy would unpin the same versions a second time.
    CPinnedCellVersion(const CPinnedCellVersion&) = delete;
    CPinnedCellVersion& operator=(const CPinnedCellVersion&) = delete;

    // True says only that the state knows the cell, not that either version could be loaded; the
    // feature look-up settles that.
    bool HasSlot() const { return m_slot != nullptr; }

private:
    // Keeps the state alive for as long as the raw slot pointer found in it is used, the unpinning
    // in the destructor included.
    std::shared_ptr<s57::CSencState> m_state;
    s57::CSencState::CCellSlot* m_slot;
    std::vector<int> m_kinds;
};

} // namespace

// Both SENC objects are made once and never replaced, only opened and closed. Objects that took
// them from Senc() or WvsSenc() therefore go on seeing the ones the manager uses.
CS57Manager::CS57Manager() : m_senc(std::make_shared<s57::CSenc>()), m_wvsSenc(std::make_shared<s57::CSenc>()) {}

// The SENCs are closed explicitly because other objects may share them; dropping the manager's
// pointers alone would leave them open.
CS57Manager::~CS57Manager()
{
    m_senc->Close();
    m_wvsSenc->Close();
    m_wvsDirectory.reset();
    m_libraries.reset();
    m_installer.Reset();
    m_library.Reset();
}

// --- opening

HRESULT CS57Manager::OpenSenc(ILibrary* library, BSTR sencFolder)
{
    // Everything but the folder keeps the default of the value record.
    CS57ManagerInitialisationData::SValues values;
    values.sencFolder = FromBstr(sencFolder);
    return OpenSencImpl(library, values);
}

HRESULT CS57Manager::OpenSencAndWVS(ILibrary* library, BSTR sencFolder, BSTR wvsFileOrFolder)
{
    CS57ManagerInitialisationData::SValues values;
    values.sencFolder = FromBstr(sencFolder);
    values.wvsPath = FromBstr(wvsFileOrFolder);
    return OpenSencImpl(library, values);
}

HRESULT CS57Manager::OpenSenc2(ILibrary* library, IS57ManagerInitialisationData* data)
{
    if (!library || !data)
        return E_INVALIDARG;
    // Only an initialisation object of this server can be read, since the values come from the
    // class itself and not through its interface.
    CS57ManagerInitialisationData* object = atlx::Resolve<CS57ManagerInitialisationData>(data);
    if (!object)
        return E_INVALIDARG;
    return OpenSencImpl(library, object->GetValues());
}

HRESULT CS57Manager::OpenSencImpl(ILibrary* library, const CS57ManagerInitialisationData::SValues& values)
{
    // A null or foreign library is turned away before anything changes, so an earlier open stays
    // fully in force.
    if (!library || !atlx::Resolve<CLibrary>(library))
        return E_INVALIDARG;
    // Declared outside the try block so that the errors it collected while the libraries were
    // loaded are still there for the failure report.
    CProgressMonitorErrors monitor;
    try {
        env::Guarded(kS57ManagerUnit, kS57LineOpen, [&] {
            env::CContextScope scope(kS57OpenScope, values.sencFolder, kS57ManagerUnit, kS57LineOpenScope);
            // The libraries replace the earlier ones at once, with the
            // record's colours as the client gave them.
            m_libraries = MakePresentationLibraries(values, monitor);
            // The shoreline comes before the SENC, so a wrong shoreline path ends the open while
            // the SENC is still untouched. An empty SENC folder is no error: the SENC is left as
            // it was and the open succeeds.
            OpenWvs(values.wvsPath);
            if (!values.sencFolder.empty())
                m_senc->Open(file::CFolderName(values.sencFolder), !values.readOnly);
        });
    } catch (const env::CExceptionBase& e) {
        // Without the reference RunInstallApplication answers E_FAIL until a later open succeeds.
        m_library.Reset();
        return ReportOpenFailure(monitor, e, CLSID_S57Manager, IID_IS57Manager, kS57UnknownOpen);
    }
    m_library = CComPtr<ILibrary>(library);
    return S_OK;
}

// Takes a folder as a second SENC opened read-only and a regular file as a shoreline directory, so
// at most one of the two is set. An empty path means no shoreline and is accepted; any other path
// throws, which OpenSencImpl turns into the failure report.
void CS57Manager::OpenWvs(const std::wstring& path)
{
    // Both forms are dropped first, whatever the new path is, so an open without a shoreline also
    // removes the one from the open before.
    m_wvsSenc->Close();
    m_wvsDirectory.reset();
    if (ManagerIsFolder(path))
        m_wvsSenc->Open(file::CFolderName(path), false);
    else if (ManagerIsFile(path))
        m_wvsDirectory = std::make_shared<const cvc::CDirectory>(path);
    else if (!path.empty())
        throw env::CExceptionUser(kCannotOpenWvs, L"sFileOrFolder(" + path + L")", kS57ManagerUnit, kLineWvs);
}

HRESULT CS57Manager::CloseSenc()
{
    m_senc->Close();
    m_wvsSenc->Close();
    m_wvsDirectory.reset();
    return S_OK;
}

// --- products and cells

HRESULT CS57Manager::get_UnusedCells(IS57CellIdentifiers** cells)
{
    return ManagerCellIdentifiers(m_senc->GetState()->GetUnusedCells(), cells);
}

HRESULT CS57Manager::get_InstalledProducts(IS57ProductAndUsages** products)
{
    if (!products)
        return E_POINTER;
    *products = nullptr;
    // The SENC fills a set in plain numeric order; the copy into UsageKeySet gives the key order
    // the client sees.
    std::set<uint16_t> installed;
    m_senc->GetInstalledUsages(installed);
    const UsageKeySet ordered(installed.begin(), installed.end());
    CComPtr<IS57ProductAndUsages> made;
    HRESULT hr = CS57ProductAndUsages::CreateNotAggregated(nullptr, IID_IS57ProductAndUsages, made.Out());
    if (FAILED(hr))
        return hr;
    hr = static_cast<CS57ProductAndUsages*>(made.Get())->FillFrom<CS57ProductAndUsage, IID_IS57ProductAndUsage>(ordered);
    if (FAILED(hr))
        return hr;
    *products = made.Detach();
    return S_OK;
}

HRESULT CS57Manager::Cells(IS57ProductAndUsages* usages, IGeoRect* rect, IS57CellIdentifiers** cells)
{
    if (!usages || !rect)
        return E_INVALIDARG;
    // The usages must be a collection of this server, while the rectangle is read through its
    // interface and may be any implementation.
    const CS57ProductAndUsages* collection = atlx::Resolve<CS57ProductAndUsages>(usages);
    if (!collection)
        return E_INVALIDARG;
    // The first getter that fails skips the remaining ones, and its code is returned as it is.
    double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
    HRESULT hr = rect->get_LatN(&north);
    if (SUCCEEDED(hr))
        hr = rect->get_LatS(&south);
    if (SUCCEEDED(hr))
        hr = rect->get_LonE(&east);
    if (SUCCEEDED(hr))
        hr = rect->get_LonW(&west);
    if (FAILED(hr))
        return hr;
    // An empty collection leads to an empty result with S_OK, not to all cells.
    const std::vector<uint16_t> values = collection->GetValues();
    const UsageKeySet wanted(values.begin(), values.end());
    const pvc::CGeoRect area = pvc::CGeoRect::FromAngles(north, south, east, west);
    std::set<s57::CCellIdentity> found;
    // Holding the state by shared pointer keeps its slots valid throughout the loop. The test uses
    // the extent in the directory entry, so no cell has to be pinned for it.
    const std::shared_ptr<s57::CSencState> state = m_senc->GetState();
    for (const auto& [id, slot] : state->GetSlots())
        if (wanted.count(id.productAndUsage) && slot->GetEntry().extent.Intersects(area))
            found.insert(id);
    return ManagerCellIdentifiers(found, cells);
}

HRESULT CS57Manager::CellInfo(IS57CellIdentifier* cellId, IS57CellInfo** info)
{
    const CS57CellIdentifier* cell = atlx::Resolve<CS57CellIdentifier>(cellId);
    if (!cell)
        return ReportComError(CLSID_S57Manager, L"The cell identifier is null or not an S57CellIdentifier of this SDK.",
                              IID_IS57Manager, E_INVALIDARG);
    // Looks in the cell directory only; the entry is held by shared pointer until Fill has read
    // it.
    const std::shared_ptr<const s57::CCellDirectoryEntry> entry = m_senc->FindCellEntry(cell->Value());
    if (!entry)
        return ReportComError(CLSID_S57Manager, L"The SENC holds no such cell.", IID_IS57Manager, E_INVALIDARG);
    return ManagerObjectOut<CS57CellInfo>(IID_IS57CellInfo, info, [&](CS57CellInfo& made) { made.Fill(*entry); });
}

// --- features

template <class Found>
bool CS57Manager::WithFeature(IS57FeatureIdentifier* fid, Found&& found)
{
    // A null identifier, one from another server, an unknown cell and an unknown feature all give
    // false; callers cannot tell them apart.
    const CS57FeatureIdentifier* identifier = atlx::Resolve<CS57FeatureIdentifier>(fid);
    if (!identifier)
        return false;
    const s57::CFeatureIdentity& id = identifier->GetIdentifier();
    const std::shared_ptr<s57::CSencState> state = m_senc->GetState();
    CPinnedCellVersion pinned(state, id.cell);
    if (!pinned.HasSlot())
        return false;
    // The feature belongs to the pinned cell, so the pointer is good only until this method
    // returns. The callback must copy what it wants to keep.
    const s57::CFeature* feature = s57::FindFeature(*state, id);
    if (!feature)
        return false;
    found(*feature, id.cell);
    return true;
}

HRESULT CS57Manager::ObjectClass(IS57FeatureIdentifier* fid, IS57ObjectClass** objectClass)
{
    if (!fid)
        return E_INVALIDARG;
    // Only the code leaves the callback; the object is made from it after the cell has been
    // unpinned.
    uint32_t code = 0;
    if (!WithFeature(fid, [&](const s57::CFeature& feature, const s57::CCellIdentity&) { code = feature.ObjectCode(); }))
        return E_INVALIDARG;
    return ManagerObjectOut<CS57ObjectClass>(IID_IS57ObjectClass, objectClass, [&](CS57ObjectClass& made) {
        made.SetValue(static_cast<s57::ObjectCode>(code));
    });
}

HRESULT CS57Manager::Geometry(IS57FeatureIdentifier* fid, S57FeatureGeometry* geometry)
{
    if (!fid)
        return E_INVALIDARG;
    if (!geometry)
        return E_POINTER;
    *geometry = ::FG_Unknown;
    // The result is ignored because FG_Unknown is already stored for a feature that is not found.
    // The cast goes by number, so the model's and the SDK's geometry enumerations must number
    // their values alike.
    WithFeature(fid, [&](const s57::CFeature& feature, const s57::CCellIdentity&) {
        *geometry = static_cast<S57FeatureGeometry>(static_cast<int32_t>(feature.Geometry()));
    });
    return S_OK;
}

HRESULT CS57Manager::FeatureInfo(IS57FeatureIdentifier* fid, IS57FeatureInfo** info)
{
    if (!fid)
        return E_INVALIDARG;
    if (!info)
        return E_POINTER;
    *info = nullptr;
    // Stays S_OK when the callback never runs, so a feature not found gives success with a null
    // object, unlike ObjectClass, which answers E_INVALIDARG.
    HRESULT hr = S_OK;
    WithFeature(fid, [&](const s57::CFeature& feature, const s57::CCellIdentity& cell) {
        hr = ManagerObjectOut<CS57FeatureInfo>(IID_IS57FeatureInfo, info,
                                               [&](CS57FeatureInfo& made) { made.Init(feature, cell); });
    });
    return hr;
}

namespace {

// A geometry form of the feature when it has that geometry (its class F),
// else null; S_OK either way.
template <class T, class F, class Itf>
HRESULT ManagerGeometryForm(const s57::CFeature& feature, const s57::CCellIdentity& cell, s57::S57FeatureGeometry wanted,
                            const GUID& iid, Itf** out)
{
    // Both the stored geometry and the actual class must fit. Otherwise the target is not touched,
    // so it must already be null, as FeatureGeometryForm makes it.
    const F* form = feature.Geometry() == wanted ? dynamic_cast<const F*>(&feature) : nullptr;
    if (!form)
        return S_OK;
    return ManagerObjectOut<T>(iid, out, [&](T& made) { made.Init(*form, cell); });
}

} // namespace

// T and F are named by the caller and Itf is deduced from the out pointer. For a line feature
// asked for as an area, Geometry() differs from FG_Area, no object is made and the caller gets
// S_OK with null.
template <class T, class F, class Itf>
HRESULT CS57Manager::FeatureGeometryForm(IS57FeatureIdentifier* fid, s57::S57FeatureGeometry wanted, const GUID& iid,
                                         Itf** info)
{
    if (!fid)
        return E_INVALIDARG;
    if (!info)
        return E_POINTER;
    *info = nullptr;
    HRESULT hr = S_OK;
    WithFeature(fid, [&](const s57::CFeature& feature, const s57::CCellIdentity& cell) {
        hr = ManagerGeometryForm<T, F>(feature, cell, wanted, iid, info);
    });
    return hr;
}

HRESULT CS57Manager::FeatureInfoPoint(IS57FeatureIdentifier* fid, IS57FeaturePoint** info)
{
    return FeatureGeometryForm<CS57FeaturePoint, s57::CFeature_Point>(fid, s57::FG_Point, IID_IS57FeaturePoint, info);
}

HRESULT CS57Manager::FeatureInfoLine(IS57FeatureIdentifier* fid, IS57FeatureLine** info)
{
    return FeatureGeometryForm<CS57FeatureLine, s57::CFeature_Line>(fid, s57::FG_Line, IID_IS57FeatureLine, info);
}

HRESULT CS57Manager::FeatureInfoArea(IS57FeatureIdentifier* fid, IS57FeatureArea** info)
{
    return FeatureGeometryForm<CS57FeatureArea, s57::CFeature_Area>(fid, s57::FG_Area, IID_IS57FeatureArea, info);
}

HRESULT CS57Manager::FeatureInfoSounding(IS57FeatureIdentifier* fid, IS57FeatureSounding** info)
{
    return FeatureGeometryForm<CS57FeatureSounding, s57::CFeature_Sounding>(fid, s57::FG_Sounding,
                                                                            IID_IS57FeatureSounding, info);
}

// --- folders and the importer

HRESULT CS57Manager::RunInstallApplication(BSTR pathToApplication)
{
    // CloseSenc keeps the reference, so this test asks whether the last open succeeded, not
    // whether a SENC is open now.
    if (!m_library)
        return E_FAIL;
    // The SENC folder is passed as a callable, so it is read from the current state when the
    // launcher asks for it.
    return m_installer.Run(CLSID_S57Manager, FromBstr(pathToApplication), kImporterProgram, kImporterOption,
                           [&] { return m_senc->GetState()->GetFolder().AsString(); }, kS57ManagerUnit,
                           kS57LineRunInstaller);
}

HRESULT CS57Manager::IsValidSencFolder(BSTR path, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    bool isSenc = false;
    // Whatever goes wrong during the test, a path that makes no folder name included, is answered
    // with "no SENC" and S_OK.
    try {
        const std::wstring text = FromBstr(path);
        // An empty path stands for the current folder.
        isSenc = ::IsSencFolder(file::CFolderName(text.empty() ? std::wstring(L"./") : text));
    } catch (...) {
        isSenc = false;
    }
    *result = isSenc ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CS57Manager::CreateSencFolder(BSTR path)
{
    return GuardedComMethod(CLSID_S57Manager, IID_NULL, kS57ManagerUnit, kS57LineCreate, ComErrorText::Problem,
                            DISP_E_EXCEPTION, [&] {
                                // The folder has to exist before certificates can be written into
                                // it. The leading :: on the next call is needed, since the bare
                                // name would find this method instead of the global function.
                                const file::CFolderName folder(FromBstr(path));
                                ::CreateSencFolder(folder);
                                // Opened only after the folder is made, so the certificate context
                                // is attached to failures in writing the certificates and not to
                                // those in creating the folder.
                                env::CContextScope scope(kCertificatesScope, std::wstring(), kS57ManagerUnit,
                                                         kLineCertificatesScope);
                                ::WriteCertificateFiles(s57::CSencFolderName(folder).GetCertificatesFolder());
                                return S_OK;
                            });
}

} // namespace chartcom
