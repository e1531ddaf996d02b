// The SENC's metadata ("metadata.senc") read as a SENC: its version, type
// and read-only state, and the check a writer makes before it changes a SENC.
// A program refuses to write a SENC newer than itself (an older program
// would lose what the newer one stored) and upgrades an older one in place.
#pragma once

#include <file/FileName.h>
#include <file/XencMetaDataFile.h>

#include <cstdint>
#include <string>

namespace qvx {
class CLogger;
}

namespace s57 {

// The SENC version this program writes: 3 (version 3 SENCs carry a ".entry"
// file per cell).
constexpr int32_t GetCurrentSencVersion()
{
    return 3;
}

class CSencMetaData : public CXencMetaData {
public:
    explicit CSencMetaData(const file::CFolderName& sencFolder);

    // "SencType"; when absent, 3 (full function) if the marker opens, else 0.
    int32_t GetSencType() const;
    // "ReadOnly": any value other than 0 and -1 (the default) means read-only.
    bool GetReadOnly() const;
    // "VersionNumber"; a SENC without one is version 2.
    int32_t GetVersionNumber() const;
    void SetVersionNumber(int32_t version) const;
    // The schema-warning rule of the metadata for the current SENC version,
    // with the machine setting "custom"/"ShowSchemaWarning" (default false,
    // written back) of the program's profile.
    bool ShouldShowSchemaWarning() const;

private:
    file::CFolderName m_sencFolder;
};

// "Full function SENC", "World Vector Shoreline SENC", "Tessmar SENC" or
// "Unknown type of SENC", with " (read only)" for a read-only SENC.
std::wstring DescribeSencType(const CSencMetaData& meta);

// Throws unless the folder is a SENC this program may write: "No S57 chart
// folder found", "Cannot update a read-only S57 chart folder", "Cannot
// downgrade senc. Use a more recent version of this application"; an older
// SENC gets the current version number and the upgrade is logged to
// destinations 0, 1 and 2.
void CanBeModified(const file::CFolderName& sencFolder, qvx::CLogger& monitor);

} // namespace s57
