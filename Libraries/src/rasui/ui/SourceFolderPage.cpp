#include <rasui/SourceFolderPage.h>

#include <mfcx/PropSheetState.h>

namespace rasui {

namespace {

// The folder control's state and change message (WM_APP + 100).
constexpr uint32_t kSourceFolderMessage = mfcx::kMsgPageChanged;
// How soon the page looks again after a volume arrived or went, and how
// often it looks while it is shown.
constexpr double kSourceDeviceChangeLookSeconds = 0.2;
constexpr double kSourceLookAgainSeconds = 5.0;

} // namespace

CSourceFolderPage::CSourceFolderPage(const mfcx::SAnchorRow* anchors, int rowCount, uint32_t templateId,
                                     const wchar_t* caption, const std::wstring& browseTitle, int namedFolderIndex,
                                     double firstLookSeconds)
    : CXPropPage(anchors, rowCount, templateId, caption, true),
      m_folder(0, 1, {}, browseTitle, namedFolderIndex, kSourceFolderMessage, kSourceFolderMessage),
      m_ticker(this),
      m_firstLookSeconds(firstLookSeconds)
{
    m_folder.DisableLeaveWarning();
}

CSourceFolderPage::~CSourceFolderPage() = default;

bool CSourceFolderPage::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == mfcx::EVT_MFCX_APP_MESSAGE) {
        if (event.GetId() == int(kSourceFolderMessage)) {
            LookAtFolder();
        } else if (event.GetId() == int(mfcx::CFolderNameCtrl::kMsgDeviceChange)) {
            // A disc came or went: look again at once.
            m_ticker.Start(kSourceDeviceChangeLookSeconds);
            return true;
        }
    }
    return CXPropPage::WindowProc(event);
}

bool CSourceFolderPage::OnSetActive()
{
    const bool ok = CXPropPage::OnSetActive();
    ShowOnActivation();
    m_ticker.Start(m_firstLookSeconds);
    return ok;
}

bool CSourceFolderPage::OnKillActive()
{
    m_ticker.Stop();
    return CXPropPage::OnKillActive();
}

void CSourceFolderPage::OnTik(winx::TickerIndex<0>)
{
    LookAtFolder();
    m_ticker.Start(kSourceLookAgainSeconds);
}

} // namespace rasui
