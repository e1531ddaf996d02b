// The properties of a raster chart store, kept in its "metadata.renc", with
// the defaults and legacy fallbacks the stores have always had:
//   "ReadOnly"       any value other than 0 and -1 makes the store read-only
//   "RencType"       the kind of store; absent: 3 when the marker file opens,
//                    else 0 (writers update only type 3)
//   "VersionNumber"  the store's schema version, 2 when absent
//   "Shared"         a value other than 0 and -1 marks a shared store
// A store created by this system has no metadata file until a writer first
// upgrades it. Also the version rules every writer applies once it holds the
// store's lock.
#pragma once

#include <cstdint>
#include <string>

#include <file/XencMetaDataFile.h>

namespace qvx {
class CLogger;
}

namespace ras {

class CRencMetaData : public CXencMetaData {
public:
    // path: the store's metadata file (CRencFolderName::GetMetaDataFile).
    explicit CRencMetaData(const std::wstring& path);

    // The store schema version this software writes.
    static int32_t GetCurrentVersion() { return 2; }

    bool GetReadOnly() const;
    int32_t GetRencType() const;
    int32_t GetVersionNumber() const;
    void SetVersionNumber(int32_t version) const;
    bool GetShared() const;
    bool ShouldShowSchemaWarning() const;

    // The writer's version rules, in order: a read-only store is refused; a
    // newer store is refused; an older one is upgraded (its version number
    // rewritten) with a message to log destinations 0, 1 and 2. Throws
    // env::CExceptionUser for the refusals.
    void ApplyWriterVersionRules(qvx::CLogger& logger) const;

private:
    // The marker file of the store folder opens for reading.
    bool MarkerOpens() const;

    std::wstring m_path;
};

// The store version this program writes (CRencMetaData::GetCurrentVersion).
inline int32_t GetRencVersionNumber() { return CRencMetaData::GetCurrentVersion(); }

} // namespace ras
