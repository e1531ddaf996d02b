/*
 * Draws icon windows on a panel of a known colour and checks single pixels of the result. The
 * fixture fills an icon store with four discs in two sizes and makes the frame and panel. The
 * tests put icon windows on the panel and read them through Render(), which needs no shown frame,
 * or, in the last test, from the screen. Repaint counts show which calls really changed something.
 */
#include "XvfbEnvironment.h"

#include "../mfcx/IconFixtures.h"

#include <mfcx/IconWnd.h>
#include <mfcx/LogFontWnd.h>
#include <qvx/InterestSubject.h>

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <filesystem>

using namespace mfcx_ui_test;
using namespace mfcx_test;

#define NEED_DISPLAY() \
    if (!HaveDisplay()) GTEST_SKIP() << "no display (Xvfb) for the window tests"

namespace {

// Opaque ARGB values; entry i colours the disc of icon kFirstIcon + i, so icon 26011 is the blue
// 0xFF2040D0.
constexpr uint32_t kColours[4] = {0xFFD02020u, 0xFF20A020u, 0xFF2040D0u, 0xFFE0A000u};
constexpr uint16_t kFirstIcon = 26009;

// A skip in SetUp still runs TearDown, so the pointers start null and are tested there. The frame
// owns the panel and the panel its icon windows, so destroying the frame takes them all along.
class IconWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        for (uint16_t i = 0; i < 4; ++i)
            m_resources.Add(uint16_t(kFirstIcon + i), true,
                            MakeIconFile(1, {{16, 16, 1, 32, MakeDiscImage(16, kColours[i])},
                                             {32, 32, 1, 32, MakeDiscImage(32, kColours[i])}}));
        m_frame = new wxFrame(nullptr, wxID_ANY, "Icon windows", wxPoint(0, 0), wxSize(420, 160));
        m_panel = new wxPanel(m_frame);
        m_panel->SetBackgroundColour(wxColour(250, 250, 210));
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        // Destroy() on a frame only queues the deletion. Running the loop here carries it out
        // while m_resources still exists.
        if (HaveDisplay())
            Pump(50);
    }
    mfcx::CIconResources m_resources;
    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
};

// Forces the alpha to 0xFF, so that comparisons look at the colour alone.
plat::gdi::ARGB At(const plat::gdi::Bitmap& b, int x, int y)
{
    plat::gdi::ARGB c = 0;
    b.GetPixel(x, y, c);
    return c | 0xFF000000u;
}

} // namespace

TEST_F(IconWndTest, EmptyWindowShowsOnlyTheParentsBackground)
{
    auto* wnd = new mfcx::CIconWnd(m_panel, 1008, wxPoint(10, 10), wxSize(40, 40));
    EXPECT_FALSE(wnd->AcceptsFocus());
    const auto picture = wnd->Render();
    for (int y = 0; y < picture.Height(); y += 7)
        for (int x = 0; x < picture.Width(); x += 7)
            ASSERT_EQ(At(picture, x, y), 0xFFFAFAD2u) << x << "," << y;
}

TEST_F(IconWndTest, IconIsCentredAndSettingItAgainDoesNotRepaint)
{
    auto* wnd = new mfcx::CIconWnd(m_panel, 1008, wxPoint(10, 10), wxSize(48, 40));
    EXPECT_TRUE(wnd->SetIcon(kFirstIcon + 2, {32, 32}, mfcx::CIconWnd::kDrawNormal, &m_resources));
    const int repaints = wnd->GetRepaintRequests();
    EXPECT_EQ(repaints, 1);
    EXPECT_FALSE(wnd->SetIcon(kFirstIcon + 2, {32, 32}, mfcx::CIconWnd::kDrawNormal, &m_resources));
    // Handing the window its own icon back is no change either, even without naming the resources.
    EXPECT_FALSE(wnd->SetIcon(wnd->GetIcon(), {32, 32}));
    EXPECT_EQ(wnd->GetRepaintRequests(), repaints);
    EXPECT_EQ(wnd->GetIcon().GetIcon()->GetUseCount(wnd->GetIcon().GetHandle()), 1);

    const auto picture = wnd->Render();
    EXPECT_EQ(At(picture, 24, 20), kColours[2]) << "the icon's middle";
    EXPECT_EQ(At(picture, 2, 2), 0xFFFAFAD2u) << "the parent's background around it";
    EXPECT_EQ(At(picture, 8, 4), 0xFF000080u) << "the icon's frame starts at ((48 - 32) / 2, (40 - 32) / 2)";

    // A new drawing mode or a new size counts as a change even with the same icon.
    EXPECT_TRUE(wnd->SetIcon(wnd->GetIcon(), {32, 32}, mfcx::CIconWnd::kDrawMask));
    EXPECT_EQ(At(wnd->Render(), 24, 20), 0xFF000000u) << "the mask alone";
    EXPECT_TRUE(wnd->SetIcon(wnd->GetIcon(), {16, 16}, mfcx::CIconWnd::kDrawMask));
    EXPECT_EQ(wnd->GetIconSize(), (plat::gdi::Size{16, 16}));
}

TEST_F(IconWndTest, PaletteChangeRepaints)
{
    CInterestSubject_DisplayPalette_Dummy palette;
    auto* wnd = new mfcx::CIconWnd(m_panel, 1008, wxPoint(10, 10), wxSize(40, 40));
    wnd->SetIcon(kFirstIcon, {32, 32}, mfcx::CIconWnd::kDrawNormal, &m_resources);
    const int before = wnd->GetRepaintRequests();
    palette.NotifyAll();
    EXPECT_EQ(wnd->GetRepaintRequests(), before + 1);
    // Destroy() deletes a child window at once, so the next notification already runs without it.
    wnd->Destroy();
    palette.NotifyAll(); // the destroyed window has left the subject
}

// Four 32-pixel icon windows and a big bold title wider than its window.
TEST_F(IconWndTest, ScreenshotOfFourIconsAndABigTitle)
{
    for (int i = 0; i < 4; ++i) {
        auto* wnd = new mfcx::CIconWnd(m_panel, wxID_ANY, wxPoint(10 + i * 50, 10), wxSize(40, 40));
        wnd->SetIcon(uint16_t(kFirstIcon + i), {32, 32}, mfcx::CIconWnd::kDrawNormal, &m_resources);
    }
    auto* title = new mfcx::CBigBoldFontWnd;
    ASSERT_TRUE(title->Create(m_panel, 1009, "The application must close due to an error", wxPoint(10, 70),
                              wxSize(300, 36)));
    m_frame->Show();
    m_frame->Raise();
    // The client DC below copies what is on the screen, so the frame has to be shown, on top and
    // painted first.
    Pump(400);
    EXPECT_EQ(title->GetShownText().substr(title->GetShownText().size() - 3), L"...");

    const wxSize size = m_panel->GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        // The block ends both DCs: the bitmap must be deselected from the memory DC before it is
        // saved or converted.
        wxMemoryDC memory(shot);
        wxClientDC client(m_panel);
        memory.Blit(0, 0, size.x, size.y, &client, 0, 0);
    }
    const std::string path = (std::filesystem::path(PictureDir()) / "icon-windows.png").string();
    ASSERT_TRUE(shot.SaveFile(path, wxBITMAP_TYPE_PNG));
    const wxImage image = shot.ConvertToImage();
    // The middles of the four icons carry their colours.
    for (int i = 0; i < 4; ++i) {
        // The window's left edge plus half its 40 pixels: for i = 2 that is 10 + 100 + 20 = 130.
        const int x = 10 + i * 50 + 20, y = 30;
        EXPECT_EQ((0xFF000000u | (uint32_t(image.GetRed(x, y)) << 16) | (uint32_t(image.GetGreen(x, y)) << 8) |
                   image.GetBlue(x, y)),
                  kColours[i])
            << i;
    }
}
