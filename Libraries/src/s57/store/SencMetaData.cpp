/*
 * Gives typed access to the settings in a SENC folder's metadata file, with a fallback for each
 * value read here, and turns type and read-only state into a text for the user.
 */
#include <s57/store/SencMetaData.h>

#include <s57/store/SencFolderName.h>

#include <env/ContextScope.h>
#include <qvx/ProfileLocalMachine.h>

namespace s57 {

CSencMetaData::CSencMetaData(const file::CFolderName& sencFolder)
    : CXencMetaData(CSencFolderName(sencFolder).GetMetaDataFile().AsString()), m_sencFolder(sencFolder)
{
}

int32_t CSencMetaData::GetSencType() const
{
    const int32_t type = GetInt(L"SencType", -1);
    // Without a stored type the marker file decides: a marked folder counts as type 3, another as
    // 0, which DescribeSencType reports as unknown.
    if (type != -1)
        return type;
    return CSencFolderName(m_sencFolder).IsSenc() ? 3 : 0;
}

bool CSencMetaData::GetReadOnly() const
{
    const int32_t value = GetInt(L"ReadOnly", -1);
    // A missing setting reads as -1 and means writable; other non-zero values mean read only.
    return value != 0 && value != -1;
}

int32_t CSencMetaData::GetVersionNumber() const
{
    return GetInt(L"VersionNumber", 2);
}

void CSencMetaData::SetVersionNumber(int32_t version) const
{
    SetInt(L"VersionNumber", version);
}

bool CSencMetaData::ShouldShowSchemaWarning() const
{
    // The setting is passed as a function, so it is read only if the base class calls it.
    return CXencMetaData::ShouldShowSchemaWarning(GetCurrentSencVersion(), [] {
        return qvx::CProfileLocalMachine(L"custom").GetBool(L"ShowSchemaWarning", false, true);
    });
}

std::wstring DescribeSencType(const CSencMetaData& meta)
{
    const wchar_t* const unit = L"SencMetaData.cpp";
    std::wstring text;
    switch (meta.GetSencType()) {
    case 3:
        text = env::TranslateText(L"Full function SENC", unit, 45);
        break;
    case 2:
        text = env::TranslateText(L"World Vector Shoreline SENC", unit, 48);
        break;
    case 4:
    case 5:
        text = env::TranslateText(L"Tessmar SENC", unit, 52);
        break;
    default:
        text = env::TranslateText(L"Unknown type of SENC", unit, 55);
        break;
    }
    if (meta.GetReadOnly())
        text += env::TranslateText(L" (read only)", unit, 59);
    return text;
}

} // namespace s57
