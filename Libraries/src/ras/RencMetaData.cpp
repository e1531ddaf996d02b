/*
 * Reads and writes the settings of a raster chart folder and decides whether this program may
 * update it. The getters use -1 to mean that a value is absent or unreadable, and each picks its
 * own fallback. Writers call ApplyWriterVersionRules, which builds on GetReadOnly and the version
 * methods and may raise the stored version.
 */
#include <ras/RencMetaData.h>

#include <env/Exception.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <qvx/Logger.h>
#include <qvx/ProfileLocalMachine.h>
#include <ras/RencFolderName.h>
#include <winx/ErrorText.h>

namespace ras {

namespace {

constexpr const wchar_t* kRencMetaDataSource = L"RencMetaData.cpp";

} // namespace

CRencMetaData::CRencMetaData(const std::wstring& path) : CXencMetaData(path), m_path(path) {}

// The store is taken to be the folder that directly holds the settings file.
bool CRencMetaData::MarkerOpens() const
{
    const CRencFolderName store(file::CFileName(m_path).GetFolder());
    return store.IsRenc();
}

bool CRencMetaData::GetReadOnly() const
{
    // -1 (absent or not a number) falls back to the marker file, which
    // gives "not read-only" whether it opens or not.
    const int32_t value = GetInt(L"ReadOnly", -1);
    return value != -1 && value != 0;
}

int32_t CRencMetaData::GetRencType() const
{
    const int32_t value = GetInt(L"RencType", -1);
    if (value != -1)
        return value;
    // Without a stored type, the marker decides: 3 when the folder is a valid store, 0 when it is
    // not.
    return MarkerOpens() ? 3 : 0;
}

int32_t CRencMetaData::GetVersionNumber() const
{
    // A missing version counts as the current one, so ApplyWriterVersionRules neither refuses nor
    // upgrades such a store.
    return GetInt(L"VersionNumber", GetCurrentVersion());
}

void CRencMetaData::SetVersionNumber(int32_t version) const
{
    SetInt(L"VersionNumber", version);
}

bool CRencMetaData::GetShared() const
{
    const int32_t value = GetInt(L"Shared", -1);
    return value != -1 && value != 0;
}

bool CRencMetaData::ShouldShowSchemaWarning() const
{
    // The machine setting is passed as a function, which leaves it to the base class whether to
    // read it.
    return CXencMetaData::ShouldShowSchemaWarning(GetCurrentVersion(), [] {
        return qvx::CProfileLocalMachine(L"custom").GetBool(L"ShowSchemaWarning", false, true);
    });
}

// The refusals come first, so a store that may not be updated is left unwritten. With current
// version 5, a stored 6 throws, a stored 4 is rewritten as 5 and logged, and a stored 5 changes
// nothing.
void CRencMetaData::ApplyWriterVersionRules(qvx::CLogger& logger) const
{
    if (GetReadOnly())
        throw env::CExceptionUser(L"Cannot update a read-only raster chart folder", std::wstring(),
                                  kRencMetaDataSource, 70);
    const int32_t current = GetCurrentVersion();
    const int32_t version = GetVersionNumber();
    if (version > current)
        throw env::CExceptionUser(L"Cannot downgrade renc. Use a later version of the application",
                                  env::FormatNamedValue(L"nNewVersionNumber", std::to_wstring(current)) + L" " +
                                      env::FormatNamedValue(L"nOldVersionNumber", std::to_wstring(version)),
                                  kRencMetaDataSource, 76);
    if (version < current) {
        SetVersionNumber(current);
        std::wstring message;
        FormatString2(message, L"Raster chart folder upgraded to version %1 from version %2", std::to_wstring(current),
                      std::to_wstring(version));
        logger.Log(qvx::CLogger::CDestinationSet(0, 1, 2), message);
    }
}

} // namespace ras
