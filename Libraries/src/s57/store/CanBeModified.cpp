#include <s57/store/SencMetaData.h>

#include <s57/store/SencFolderName.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/Logger.h>
#include <winx/ErrorText.h>

namespace s57 {

void CanBeModified(const file::CFolderName& sencFolder, qvx::CLogger& monitor)
{
    const wchar_t* const unit = L"CanBeModified.cpp";
    env::CContextScope scope(L"Checking for a valid S57 folder that can be modified", sencFolder.AsString(), unit, 14);
    if (!CSencFolderName(sencFolder).IsSenc())
        throw env::CExceptionUser(L"No S57 chart folder found", sencFolder.AsString(), unit, 16);
    const CSencMetaData meta(sencFolder);
    if (meta.GetReadOnly())
        throw env::CExceptionUser(L"Cannot update a read-only S57 chart folder", L"", unit, 19);
    const int32_t version = meta.GetVersionNumber();
    const int32_t current = GetCurrentSencVersion();
    if (version > current)
        throw env::CExceptionUser(L"Cannot downgrade senc. Use a more recent version of this application",
                                  env::FormatNamedValue(L"old_version", env::IntToText(version)) + L" " +
                                      env::FormatNamedValue(L"new_version", env::IntToText(current)),
                                  unit, 26);
    if (version < current) {
        meta.SetVersionNumber(current);
        std::wstring text;
        FormatString2(text,
                       env::TranslateText(L"S57 chart folder upgraded to version %1 from version %2", unit, 31),
                            env::IntToText(current), env::IntToText(version));
        monitor.Log(qvx::CLogger::CDestinationSet(0, 1, 2), text);
    }
}

} // namespace s57
