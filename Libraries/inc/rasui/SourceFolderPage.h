// A raster importer's page on the folder of its chart source (a CD, or the
// folder that holds the charts): the folder control on the page's edit,
// and the folder looked at again whenever the control reports a change,
// soon after a volume arrives or goes, and every five seconds while the
// page is shown. What the page says of the folder and which buttons it
// offers are the program's.
#pragma once

#include <mfcx/FolderNameCtrl.h>
#include <mfcx/XPropSheet.h>
#include <winx/Ticker.h>

#include <cstdint>
#include <string>

namespace rasui {

class CSourceFolderPage : public mfcx::CXPropPage {
public:
    static constexpr int kFolderEditId = 26021;
    static constexpr int kBottomLineId = 26045;

    // browseTitle: the folder dialog's title; firstLookSeconds: how soon
    // after the page is shown it first looks at its folder.
    CSourceFolderPage(const mfcx::SAnchorRow* anchors, int rowCount, uint32_t templateId, const wchar_t* caption,
                      const std::wstring& browseTitle, int namedFolderIndex, double firstLookSeconds);
    ~CSourceFolderPage() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnTik(winx::TickerIndex<0>);
    mfcx::CFolderNameCtrl& GetFolderCtrl() { return m_folder; }

protected:
    // What the page shows at once when it is shown, before its first look.
    virtual void ShowOnActivation() = 0;
    // A look at the folder: the page's lines and buttons.
    virtual void LookAtFolder() = 0;
    bool WindowProc(wxEvent& event) override;

private:
    mfcx::CFolderNameCtrl m_folder;
    winx::CTicker<0, CSourceFolderPage> m_ticker;
    double m_firstLookSeconds;
};

} // namespace rasui
