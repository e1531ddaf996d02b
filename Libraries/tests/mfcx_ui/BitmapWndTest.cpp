// The bitmap window: an unscaled picture with one transparent colour, placed
// at the corner or centred, darkened with the display palette through the
// matrix all bitmap windows share.
#include "XvfbEnvironment.h"

#include <mfcx/BitmapWnd.h>
#include <qvx/InterestSubject.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <algorithm>
#include <cmath>

using namespace mfcx_ui_test;

namespace bitmap_wnd_test {

constexpr uint16_t kPicture = 23308;
constexpr uint16_t kSecondPicture = 23309;
constexpr uint32_t kGrey = 0xFF808080u;

// A display palette whose type the test sets.
class CTestPalette : public qvx::CInterestSubjectImpl<qvx::CInterestSubject_DisplayPaletteInterface> {
public:
    CTestPalette() : m_previous(qvx::CurrentDisplayPaletteSubject()) { qvx::CurrentDisplayPaletteSubject() = this; }
    ~CTestPalette() override { qvx::CurrentDisplayPaletteSubject() = m_previous; }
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
    qvx::CInterestSubject_DisplayPaletteInterface* m_previous;
    int m_type = 0;
};

// The picture's own colour at (x, y): white in its top-left 8 x 8 corner,
// elsewhere red and green growing with x and y.
uint32_t PictureColour(int x, int y)
{
    if (x < 8 && y < 8)
        return 0xFFFFFFFFu;
    return 0xFF000000u | (uint32_t(x * 6) << 16) | (uint32_t(y * 8) << 8) | 0xC0u;
}

std::vector<uint8_t> PicturePng(int width, int height)
{
    plat::gdi::Bitmap b(width, height, plat::gdi::PixelFormat::Argb32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, PictureColour(x, y));
    std::vector<uint8_t> bytes;
    EXPECT_EQ(b.EncodePng(bytes), plat::gdi::Status::Ok);
    return bytes;
}

uint32_t At(const plat::gdi::Bitmap& b, int x, int y)
{
    plat::gdi::ARGB c = 0;
    b.GetPixel(x, y, c);
    return c | 0xFF000000u;
}

// A colour with the translation added to red, green and blue.
uint32_t Darkened(uint32_t c, float translation)
{
    auto channel = [translation](uint32_t v) {
        return uint32_t(std::lround(std::clamp(v / 255.0f + translation, 0.0f, 1.0f) * 255.0f));
    };
    return 0xFF000000u | (channel((c >> 16) & 0xFF) << 16) | (channel((c >> 8) & 0xFF) << 8) | channel(c & 0xFF);
}

void ExpectColour(uint32_t got, uint32_t expected, const std::string& where)
{
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), 1)
            << where << std::hex << " got " << got << " expected " << expected;
}

class BitmapWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display (Xvfb) for the window tests";
        m_resources.AddBitmap(kPicture, PicturePng(40, 30));
        m_resources.AddBitmap(kSecondPicture, PicturePng(12, 10));
        m_frame = new wxFrame(nullptr, wxID_ANY, "Bitmap windows", wxPoint(0, 0), wxSize(300, 120));
        m_panel = new wxPanel(m_frame);
        m_panel->SetBackgroundColour(wxColour(0x80, 0x80, 0x80));
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        if (HaveDisplay())
            Pump(50);
    }
    mfcx::CBitmapWnd* Make(int width, int height, int32_t placement, int x = 10)
    {
        auto* wnd = new mfcx::CBitmapWnd(m_panel, wxID_ANY, wxPoint(x, 10), wxSize(width, height));
        wnd->SetBitmap(kPicture, placement, 0x00FFFFFFu, &m_resources);
        return wnd;
    }
    mfcx::CIconResources m_resources;
    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
};

TEST(BitmapWndRules, PaletteTypesGiveTheirTranslation)
{
    const struct {
        int type;
        float translation;
    } cases[] = {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, -0.25f}, {4, -0.5f}, {5, -0.5f}, {6, 0.0f}, {-1, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(mfcx::CBitmapWnd::TranslationForPalette(c.type), c.translation) << c.type;
}

// Type 0, 3 and 4: the picture unchanged, darkened by a quarter, by half;
// its white always the parent's grey. Both windows follow each change.
TEST_F(BitmapWndTest, TwoWindowsDarkenWithThePaletteAndWhiteStaysTheBackground)
{
    CTestPalette palette;
    auto* first = Make(40, 30, 0);
    auto* second = Make(40, 30, 0, 60);
    EXPECT_TRUE(first->IsRegistered());
    EXPECT_EQ(first->GetDrawingSize(), (plat::gdi::Size{40, 30}));
    EXPECT_EQ(first->GetKeyColour(), 0xFFFFFFFFu);
    for (int type : {0, 3, 4, 0}) {
        const int before[2] = {first->GetRepaintRequests(), second->GetRepaintRequests()};
        palette.Turn(type);
        EXPECT_EQ(first->GetRepaintRequests(), before[0] + 1);
        EXPECT_EQ(second->GetRepaintRequests(), before[1] + 1);
        const float t = mfcx::CBitmapWnd::TranslationForPalette(type);
        for (auto* wnd : {first, second}) {
            const plat::gdi::Bitmap shown = wnd->Render();
            const std::string where = "type " + std::to_string(type);
            ExpectColour(At(shown, 3, 3), kGrey, where + " white corner");
            for (auto [x, y] : {std::pair{20, 15}, std::pair{39, 29}, std::pair{9, 2}})
                ExpectColour(At(shown, x, y), Darkened(PictureColour(x, y), t),
                             where + " at " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

TEST_F(BitmapWndTest, PlacementCutsAtTheCornerOrAllRoundTheCentre)
{
    CTestPalette palette;
    // 30 x 20 window, 40 x 30 picture.
    auto* corner = Make(30, 20, 0);
    const plat::gdi::Bitmap atCorner = corner->Render();
    ExpectColour(At(atCorner, 29, 19), PictureColour(29, 19), "corner placement, last pixel");
    ExpectColour(At(atCorner, 10, 10), PictureColour(10, 10), "corner placement");

    auto* centred = Make(30, 20, mfcx::CBitmapWnd::kPlacementCentred, 60);
    // x = 15 - 20 = -5, y = 10 - 15 = -5.
    const plat::gdi::Bitmap atCentre = centred->Render();
    ExpectColour(At(atCentre, 0, 0), kGrey, "centred: picture (5, 5) is white");
    ExpectColour(At(atCentre, 5, 5), PictureColour(10, 10), "centred");
    ExpectColour(At(atCentre, 29, 19), PictureColour(34, 24), "centred, last pixel");

    // A small picture centred leaves the parent's background around it.
    auto* small = new mfcx::CBitmapWnd(m_panel, wxID_ANY, wxPoint(120, 10), wxSize(30, 20));
    small->SetBitmap(kSecondPicture, mfcx::CBitmapWnd::kPlacementCentred, 0x00FFFFFFu, &m_resources);
    const plat::gdi::Bitmap smallShown = small->Render();
    ExpectColour(At(smallShown, 1, 1), kGrey, "around the small picture");
    ExpectColour(At(smallShown, 9 + 11, 5 + 9), PictureColour(11, 9), "the small picture's last pixel");
}

TEST_F(BitmapWndTest, WithoutASubjectItPaintsUndarkenedAndRegistersNowhere)
{
    ASSERT_EQ(qvx::CurrentDisplayPaletteSubject(), nullptr);
    {
        CTestPalette night;
        night.Turn(4);
        auto* made = Make(40, 30, 0);
        ExpectColour(At(made->Render(), 20, 15), Darkened(PictureColour(20, 15), -0.5f), "made at night");
        made->Destroy();
        Pump(20);
    }
    auto* wnd = Make(40, 30, 0);
    EXPECT_FALSE(wnd->IsRegistered());
    wnd->OnSubjectChanged(0);  // the do-nothing palette answers type 0
    ExpectColour(At(wnd->Render(), 20, 15), PictureColour(20, 15), "no subject");
    EXPECT_EQ(mfcx::CBitmapWnd::SharedColorMatrix().m[4][0], 0.0f);
}

TEST_F(BitmapWndTest, AResourceNumberNamingNoBitmapKeepsThePictureAndAsksNoRepaint)
{
    auto* wnd = Make(40, 30, 0);
    const int repaints = wnd->GetRepaintRequests();
    m_resources.AddBitmap(4711, {1, 2, 3, 4});  // not an image
    for (uint16_t id : {uint16_t(4711), uint16_t(4712)}) {
        wnd->SetBitmap(id, mfcx::CBitmapWnd::kPlacementCentred, 0x00000000u, &m_resources);
        EXPECT_EQ(wnd->GetDrawingSize(), (plat::gdi::Size{40, 30})) << id;
        EXPECT_EQ(wnd->GetRepaintRequests(), repaints) << id;
        EXPECT_TRUE(wnd->HasPicture());
    }
    // The placement and key given with it are taken all the same.
    EXPECT_EQ(wnd->GetPlacement(), mfcx::CBitmapWnd::kPlacementCentred);
    EXPECT_EQ(wnd->GetKeyColour(), 0xFF000000u);
    wnd->SetBitmap(kSecondPicture, 0, 0x00FFFFFFu, &m_resources);
    EXPECT_EQ(wnd->GetDrawingSize(), (plat::gdi::Size{12, 10}));
    EXPECT_EQ(wnd->GetRepaintRequests(), repaints + 1);
    // Number 0 keeps the picture and repaints with the new placement.
    wnd->SetBitmap(0, mfcx::CBitmapWnd::kPlacementCentred, 0x00FFFFFFu, &m_resources);
    EXPECT_EQ(wnd->GetDrawingSize(), (plat::gdi::Size{12, 10}));
    EXPECT_EQ(wnd->GetRepaintRequests(), repaints + 2);
}

// The key colour is given as 0x00BBGGRR and kept as opaque 0xFFRRGGBB.
TEST_F(BitmapWndTest, TheColourReferenceBecomesAnOpaqueKey)
{
    auto* wnd = Make(40, 30, 0);
    wnd->SetBitmap(0, 0, 0x00C08020u, &m_resources);
    EXPECT_EQ(wnd->GetKeyColour(), 0xFF2080C0u);
    EXPECT_TRUE(wnd->IsColourKeyOn());
}

} // namespace bitmap_wnd_test
