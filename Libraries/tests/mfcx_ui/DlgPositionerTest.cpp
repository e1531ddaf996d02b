#include "XvfbEnvironment.h"

#include <mfcx/DlgPositioner.h>

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <memory>

using namespace mfcx_ui_test;

namespace {

struct SDialogs {
    std::vector<wxDialog*> dialogs;
    ~SDialogs()
    {
        for (wxDialog* d : dialogs)
            d->Destroy();
        Pump(50);
    }
    wxDialog* Make(const wxString& title, wxSize size)
    {
        auto* d = new wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, size);
        d->SetBackgroundColour(*wxWHITE);
        new wxStaticText(d, wxID_ANY, title, wxPoint(10, 10));
        dialogs.push_back(d);
        return d;
    }
};

} // namespace

TEST(DlgPositionerWindow, ModesOneAndFourPlaceDialogsInsideTheDialogMonitor)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    mfcx::CPlacementMemory::Instance().Clear();
    mfcx::CDlgMonitor::SetMonitor(2); // one display: beyond the list
    EXPECT_EQ(mfcx::CDlgMonitor::GetStoredMonitor(), 1);
    mfcx::SMonitor monitor;
    EXPECT_EQ(mfcx::CDlgMonitor::GetMonitorRect(monitor), 1);
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_EQ(monitor.work.Width(), area.width);
    const mfcx::SPlaceMetrics metrics = mfcx::CurrentPlaceMetrics();

    SDialogs set;
    wxDialog* centred = set.Make("Mode 1", {300, 200});
    mfcx::CDlgPositioner(1).Position(centred, nullptr, true);
    Pump();
    EXPECT_TRUE(centred->IsShown());
    EXPECT_EQ(centred->GetPosition(),
              wxPoint(area.x + area.width / 2 - 150, area.y + area.height / 2 - 100));

    // A second dialog of the same size would cover the first: it steps down.
    wxDialog* second = set.Make("Mode 1, second", {300, 200});
    mfcx::CDlgPositioner(1).Position(second, nullptr, false);
    Pump();
    EXPECT_EQ(second->GetPosition(), centred->GetPosition() + wxPoint(metrics.captionHeight, metrics.captionHeight));

    const int highestTop = area.y + 2 * metrics.captionHeight + metrics.menuHeight;
    for (int i = 0; i < 3; ++i) {
        wxDialog* d = set.Make(wxString::Format("Mode 4 #%d", i + 1), {260, 150});
        mfcx::CDlgPositioner(4).Position(d, nullptr, true);
        Pump(50);
        EXPECT_EQ(d->GetPosition(), wxPoint(area.x + i * metrics.captionHeight, highestTop + i * metrics.captionHeight));
    }
    Pump();
    EXPECT_TRUE(SaveScreenShot("placement-modes-1-4.png"));
    mfcx::CDlgMonitor::SetMonitor(0);
    EXPECT_EQ(mfcx::CDlgMonitor::GetStoredMonitor(), 0);
}

TEST(DlgPositionerWindow, AVisibleMinimisedWindowIsRestoredWithoutMoving)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display";
    SDialogs set;
    wxDialog* d = set.Make("Shown", {240, 140});
    d->Move(123, 234);
    d->Show();
    Pump();
    d->Iconize(true);
    Pump();
    mfcx::CDlgPositioner(1).Position(d, nullptr, true);
    Pump();
    EXPECT_FALSE(d->IsIconized());
    EXPECT_EQ(d->GetPosition(), wxPoint(123, 234));
    mfcx::CDlgPositioner(1).Position(nullptr, nullptr, true); // nothing happens
}
