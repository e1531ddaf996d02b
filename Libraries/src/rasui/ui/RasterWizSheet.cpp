/*
 * Gives raster wizard sheets their shared parts: translated captions, the choice of a starting
 * page and the display of caught errors. The sheet takes the application's top window as parent,
 * or none when no application object exists.
 */
#include <rasui/RasterWizSheet.h>

#include <env/ContextScope.h>
#include <qvxui/ExceptionDlg.h>

#include <wx/app.h>

namespace rasui {

namespace {

// The captions' lines in the program's sheet unit.
constexpr int kSheetStoreFolderCaptionLine = 20;
constexpr int kSheetUpgradeCaptionLine = 21;

} // namespace

CRasterWizSheetBase::CRasterWizSheetBase(mfcx::CSupportAction* supportAction)
    : CXPropSheet(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, false), m_supportAction(supportAction)
{
}

CRasterWizSheetBase::~CRasterWizSheetBase() = default;

std::wstring CRasterWizSheetBase::StoreFolderCaption(const SRasterSheetStorePages& pages)
{
    return env::TranslateText(pages.storeFolderCaption, pages.captionUnit, kSheetStoreFolderCaptionLine);
}

std::wstring CRasterWizSheetBase::UpgradeCaption(const SRasterSheetStorePages& pages)
{
    return env::TranslateText(L"Raster Velmora - Raster Chart Database Upgrade", pages.captionUnit,
                              kSheetUpgradeCaptionLine);
}

// A template that is not found gives a negative index, which becomes 0, the first page.
int CRasterWizSheetBase::PageIndexOrFirst(int templateId) const
{
    const int index = FindPageByTemplate(uint32_t(templateId));
    return index >= 0 ? index : 0;
}

// The thread's context trail is taken before the test, so it is taken even when there is no
// support action and no dialog appears.
void CRasterWizSheetBase::ShowCaughtError(const env::CExceptionBase& failure)
{
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    if (m_supportAction)
        qvxui::ShowExceptionDlg(false, failure, trail, kErrorIconId, m_supportAction, 0, nullptr, false);
}

} // namespace rasui
