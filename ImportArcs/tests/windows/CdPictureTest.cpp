// The program's CD picture in bitmap windows on a grey dialog background, at
// the day, dusk and night palettes: written as PNG pictures to look at, and
// checked where the disc's face and its white surround lie.
#include "XvfbEnvironment.h"

#include "wizard/ProgramResources.h"

#include <mfcx/BitmapWnd.h>
#include <mfcx/Icon.h>
#include <qvx/InterestSubject.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <cmath>
#include <filesystem>

namespace cd_picture_test {

using namespace mfcx_ui_test;

class CNightCapablePalette : public qvx::CInterestSubjectImpl<qvx::CInterestSubject_DisplayPaletteInterface> {
public:
    CNightCapablePalette() { qvx::CurrentDisplayPaletteSubject() = this; }
    ~CNightCapablePalette() override { qvx::CurrentDisplayPaletteSubject() = nullptr; }
    void Turn(int type)
    {
        m_type = type;
        NotifyAll();
    }
    qvx::CPaletteRecord GetPalette() override { return {m_type, 1.0, 1.0}; }
    qvx::CPaletteRecord GetPaletteDefaults() override { return {}; }
    bool HasPalette() override { return true; }
    uint32_t TranslateColour(uint32_t colour) override { return colour; }
    qvx::CPaletteRecord MakePalette(int palette) override { return {palette, 1.0, 1.0}; }
    void SetPalette(double, double) override {}
    void Prepare() override {}

private:
    int m_type = 0;
};

uint32_t At(const plat::gdi::Bitmap& b, int x, int y)
{
    plat::gdi::ARGB c = 0;
    b.GetPixel(x, y, c);
    return c & 0xFFFFFFu;
}

int Grey(uint32_t c)
{
    return int(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
}

TEST(CdPicture, TheCdPictureOnGreyAtDayDuskAndNight)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display (Xvfb) for the window tests";
    mfcx::CIconResources resources;
    arcs::RegisterProgramResources(&resources);
    ASSERT_NE(resources.FindBitmap(arcs::kCdPictureBitmap), nullptr);
    ASSERT_NE(resources.Find(arcs::kProgramIcon, true), nullptr);

    CNightCapablePalette palette;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "CD picture", wxPoint(0, 0), wxSize(160, 160));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(0xA0, 0xA0, 0xA0));
    auto* wnd = new mfcx::CBitmapWnd(panel, wxID_ANY, wxPoint(10, 10), wxSize(110, 110));
    wnd->SetBitmap(arcs::kCdPictureBitmap, 0, 0x00FFFFFFu, &resources);
    EXPECT_EQ(wnd->GetDrawingSize(), (plat::gdi::Size{96, 96}));

    const int faceX = 48 + 30, faceY = 48;  // on the silver face, right of the hub
    int faceGrey[3] = {};
    const int types[3] = {0, 3, 4};
    for (int i = 0; i < 3; ++i) {
        palette.Turn(types[i]);
        const plat::gdi::Bitmap shown = wnd->Render();
        const std::string name = "cd-picture-palette-" + std::to_string(types[i]) + ".png";
        ASSERT_EQ(shown.SavePng((std::filesystem::path(PictureDir()) / name).string()), plat::gdi::Status::Ok);
        // The white corners, the hole and the area beyond the picture are
        // the parent's grey, whatever the palette.
        for (auto [x, y] : {std::pair{1, 1}, std::pair{48, 48}, std::pair{100, 100}})
            EXPECT_EQ(At(shown, x, y), 0xA0A0A0u) << "palette " << types[i] << " at " << x << "," << y;
        faceGrey[i] = Grey(At(shown, faceX, faceY));
    }
    // Dusk takes a quarter of full scale off, night half.
    EXPECT_NEAR(faceGrey[1], faceGrey[0] - 64, 2);
    EXPECT_NEAR(faceGrey[2], std::max(0, faceGrey[0] - 128), 2);
    frame->Destroy();
    Pump(50);
}

} // namespace cd_picture_test
