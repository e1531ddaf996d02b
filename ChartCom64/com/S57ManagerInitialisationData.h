// S57ManagerInitialisationData, what a client fills and hands to the S-57
// manager's OpenSenc2: the SENC folder, a presentation library file of its
// own, its colours for S-52 colour tokens, the read-only choice and the world
// vector shoreline. The manager's open path reads one record of values from
// it (GetValues); nothing is checked until the open.
#pragma once

#include "com/Atlx.h"
#include "com/S57Values.h"

#include <ChartCom64.h>

#include <plat/com/ComPtr.h>

#include <memory>
#include <string>
#include <vector>

namespace qvx {
class CProgressMonitor;
} // namespace qvx

namespace s57 {
class CPresentationLibrary;
class CPresentationLibraries;
} // namespace s57

namespace chartcom {

class CS57ManagerInitialisationData
    : public atlx::CCoClassIDLErrorSupport<CS57ManagerInitialisationData, IS57ManagerInitialisationData,
                                           IID_IS57ManagerInitialisationData, CLSID_S57ManagerInitialisationData> {
public:
    // The record the open path reads. OpenSenc and OpenSencAndWVS make one
    // with their folder (and shoreline) and the rest at these defaults.
    struct SValues {
        std::wstring sencFolder;             // empty: no SENC
        std::wstring presentationLibraryFile; // empty: the built-in texts
        std::vector<SColourValue> colourValues; // set in the base library, in order
        bool readOnly = false;               // no change watching
        std::wstring wvsPath;                // a folder or a single shoreline file; empty: none
    };

    plat::com::HRESULT get_SencPath(plat::com::BSTR* value) override;
    // A null text stores an empty one.
    plat::com::HRESULT put_SencPath(plat::com::BSTR value) override;
    plat::com::HRESULT get_PresentationLibraryFileName(plat::com::BSTR* value) override;
    plat::com::HRESULT put_PresentationLibraryFileName(plat::com::BSTR value) override;
    // The held collection; the first get without one makes, holds and hands
    // out a new empty one.
    plat::com::HRESULT get_ColourValues(IS57ColourValues** value) override;
    // Holds the collection (one of this server) and reads its colours at once.
    plat::com::HRESULT put_ColourValues(IS57ColourValues* value) override;
    plat::com::HRESULT get_ReadOnly(plat::com::VARIANT_BOOL* value) override;
    // Set for any value but 0.
    plat::com::HRESULT put_ReadOnly(plat::com::VARIANT_BOOL value) override;
    plat::com::HRESULT get_WVSPath(plat::com::BSTR* value) override;
    plat::com::HRESULT put_WVSPath(plat::com::BSTR value) override;

    // The record with its colour list read again from the held collection,
    // so colour values added or changed after the put count.
    const SValues& GetValues();

private:
    // Empties the colour list and fills it from the held collection's
    // members in order; without a collection the list stays as it is.
    void RefreshColourValues();

    SValues m_values;
    plat::com::CComPtr<IS57ColourValues> m_colourValues;
    CS57ColourValues* m_colourValuesObject = nullptr; // the object behind m_colourValues
};

// The presentation libraries an open of the record draws with, made anew
// by every open: the pair of type 11 (the base library of type 8 and the AML
// library) with the open's monitor and cache slot 0, read from the record's
// library file when the name has a file title, else from the built-in texts;
// then the record's colour values set in the base library alone (those it
// refused go to refused when given). Failures to build propagate.
std::shared_ptr<s57::CPresentationLibraries> MakePresentationLibraries(
    const CS57ManagerInitialisationData::SValues& values, qvx::CProgressMonitor& monitor,
    std::vector<SColourValue>* refused = nullptr);

// Sets each colour value in the library, in order, as the client gave it
// (COLORREF, no byte exchanged): the day colour in the day palettes, the
// twilight colour in the dusk one, the night colour in the night ones. The
// values the library refused (a token that is none, or out of its range)
// come back, in order.
std::vector<SColourValue> SetColourValues(s57::CPresentationLibrary& library, const std::vector<SColourValue>& values);

} // namespace chartcom
