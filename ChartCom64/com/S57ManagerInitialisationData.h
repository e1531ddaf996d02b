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

#include <string>
#include <vector>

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

} // namespace chartcom
