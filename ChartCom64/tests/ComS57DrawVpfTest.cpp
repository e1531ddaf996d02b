// The VPF side of S57Draw made by its ProgID from the real library, given
// the sample VENC (the coastal library COA17D of DNC17, scale class 3) with
// the built-in symbol set through the draw object's VPF source: the VPF
// data drawn alone when no SENC is bound, none drawn over the bay cell
// US4MD81M (its ENC usage 4 has no usage-3 layer entry), and the VPF draw's
// subscription following the VENC's subscribers to another VENC and ending
// there.
#include "ComTestSupport.h"
#include "com/S57Draw.h"

#include <ChartCom64.h>

#include <plat/Text.h>
#include <plat/com/ComPtr.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <vpf/IteratorGuide.h>
#include <vpf/Venc.h>

#include "SymbolSet/ScopedSymbologyFolder.h"

#include "SencIteratorTestSupport.h"
#include "VpfTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace com_s57_draw_vpf_test {

using namespace plat::com;

// A VPF source over one VENC and the built-in symbol set, every library
// selected.
class CTestVpfSource : public chartcom::IVpfDrawSource {
public:
    explicit CTestVpfSource(std::shared_ptr<vpf::CVenc> venc)
        : m_venc(std::move(venc)), m_guide(*m_venc, vpf::CUsePolicy())
    {
    }
    std::shared_ptr<vpf::CVenc> DrawVenc() const override { return m_venc; }
    std::shared_ptr<vpf::CPresentationLibrary> DrawPresentationLibrary() const override
    {
        return m_symbols.PresentationLibrary();
    }
    vpf::CIteratorGuide DrawSelection() const override { return m_guide; }
    bool TakeSelectionChanged() override { return std::exchange(m_changed, false); }

    void Select(const vpf::CIteratorGuide& guide)
    {
        m_guide = guide;
        m_changed = true;
    }
    vpf::CIteratorGuide& Guide() { return m_guide; }

private:
    std::shared_ptr<vpf::CVenc> m_venc;
    vpf::CScopedSymbologyFolder m_symbols;
    vpf::CIteratorGuide m_guide;
    bool m_changed = false;
};

size_t NonWhite(const plat::gdi::Bitmap& bitmap)
{
    size_t n = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            plat::gdi::ARGB c = 0;
            bitmap.GetPixel(x, y, c);
            n += (c & 0xFFFFFF) != 0xFFFFFF;
        }
    return n;
}

size_t Differences(const plat::gdi::Bitmap& a, const plat::gdi::Bitmap& b)
{
    size_t n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            plat::gdi::ARGB p = 0, q = 0;
            a.GetPixel(x, y, p);
            b.GetPixel(x, y, q);
            n += p != q;
        }
    return n;
}

class ComS57DrawVpf : public com_test_support::ComObjectsTest {
protected:
    static CComPtr<IS57Draw> MakeDraw()
    {
        CComPtr<IS57Draw> draw = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
        CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
        size->put_Width(800);
        size->put_Height(600);
        EXPECT_EQ(draw->SetSize(size.Get()), S_OK);
        return draw;
    }
    static void View(IS57Draw& draw, double lat, double lon, int32_t scale)
    {
        ASSERT_EQ(draw.SetDisplayScale(scale, nullptr), S_OK);
        CComPtr<IGeoPoint> centre = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
        centre->put_Lat(lat);
        centre->put_Lon(lon);
        VARIANT_BOOL moved = VARIANT_FALSE;
        ASSERT_EQ(draw.SetPosition(centre.Get(), nullptr, &moved), S_OK);
    }
    static std::unique_ptr<plat::gdi::Bitmap> DrawImage(IS57Draw& draw, const char* name)
    {
        auto dc = plat::gdi::DeviceContext::CreateImage(800, 600);
        EXPECT_EQ(draw.Draw(dc->GetHandle()), S_OK);
        dc->Flush();
        std::unique_ptr<plat::gdi::Bitmap> image = dc->Snapshot();
        if (const char* folder = std::getenv("QV_S57DRAW_PICTURES")) {
            std::filesystem::create_directories(folder);
            image->SavePng((std::filesystem::path(folder) / (std::string(name) + ".png")).string());
        }
        return image;
    }
    static chartcom::CS57Draw& Impl(IS57Draw& draw) { return *atlx::Resolve<chartcom::CS57Draw>(&draw); }

    vpftest::CSampleVenc sample;
};

TEST_F(ComS57DrawVpf, WithoutASencEveryScaleClassOfTheSelectionIsDrawnAlone)
{
    CComPtr<IS57Draw> draw = MakeDraw();
    View(*draw.Get(), 38.0 + 58.0 / 60.0, -(76.0 + 29.0 / 60.0), 100000);
    auto source = std::make_shared<CTestVpfSource>(std::make_shared<vpf::CVenc>(sample.Folder()));
    Impl(*draw.Get()).BindVpfSource(source);
    EXPECT_EQ(Impl(*draw.Get()).VpfDraw().ScaleClasses(), std::set<int32_t>{3});
    for (uint8_t usage = 1; usage <= 5; ++usage)
        EXPECT_TRUE(Impl(*draw.Get()).LayerRegistrations().at({1, usage, 0}).drawVpf);
    const auto coastal = DrawImage(*draw.Get(), "vpf_coa17d_alone");
    EXPECT_GT(NonWhite(*coastal), size_t(800 * 600 / 4)) << "COA17D fills the view";

    // A selection without the library, taken at the next Draw: nothing.
    vpf::CIteratorGuide none = source->Guide();
    for (auto& [name, database] : none.Databases())
        for (auto& [libraryName, library] : database.Libraries())
            library.SetUsed(false);
    source->Select(none);
    const auto empty = DrawImage(*draw.Get(), "vpf_nothing_selected");
    EXPECT_TRUE(Impl(*draw.Get()).VpfDraw().ScaleClasses().empty());
    EXPECT_LT(NonWhite(*empty), size_t(800 * 600 / 50)) << "only the annotations";
}

TEST_F(ComS57DrawVpf, OverTheBayCellNoVpfIsDrawnForItHasNoUsageThreeLayer)
{
    sencstatetest::CTestSenc bay("qv_com_s57draw_vpf_bay");
    ASSERT_TRUE(senc_iterator_test::SencToolSucceeds(
        {"cellfile", plat::text::ToUtf8(bay.Folder().AsString()),
         (std::filesystem::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M/US4MD81M.000").string()}));
    setenv("QV_REGISTRY_USER_DIR", m_dir.c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", m_dir.c_str(), 1);
    CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
    ASSERT_EQ(library->Construct(), S_OK);
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    ASSERT_EQ(manager->OpenSenc(library.Get(), CComBSTR(bay.Folder().AsString())), S_OK);

    CComPtr<IS57Draw> plain = MakeDraw(), withVpf = MakeDraw();
    for (IS57Draw* draw : {plain.Get(), withVpf.Get()}) {
        ASSERT_EQ(draw->SetManager(manager.Get()), S_OK);
        View(*draw, 38.95, -76.45, 50000);
    }
    Impl(*withVpf.Get()).BindVpfSource(std::make_shared<CTestVpfSource>(std::make_shared<vpf::CVenc>(sample.Folder())));
    const auto expected = DrawImage(*plain.Get(), "vpf_bay_without");
    const auto drawn = DrawImage(*withVpf.Get(), "vpf_bay_with_manager");
    EXPECT_EQ(Differences(*expected, *drawn), 0u);
}

TEST_F(ComS57DrawVpf, TheSubscriptionFollowsTheVencsSubscribersAndEndsWhereItLies)
{
    auto first = std::make_shared<vpf::CVenc>(sample.Folder());
    auto second = std::make_shared<vpf::CVenc>(sample.Folder());
    {
        CComPtr<IS57Draw> draw = MakeDraw();
        Impl(*draw.Get()).BindVpfSource(std::make_shared<CTestVpfSource>(first));
        chartcom::CS57Draw::CChartDrawVPFImpl& vpfDraw = Impl(*draw.Get()).VpfDraw();
        EXPECT_EQ(vpfDraw.SubscribedVenc(), first);
        vpfDraw.ClearStale();
        first->Publish();
        EXPECT_TRUE(vpfDraw.IsStale());

        // The manager's second open hands the subscribers over.
        second->TakeSubscribers(*first);
        EXPECT_EQ(vpfDraw.SubscribedVenc(), second);
        vpfDraw.ClearStale();
        first->Publish();
        EXPECT_FALSE(vpfDraw.IsStale()) << "no longer subscribed to the first";
        second->Publish();
        EXPECT_TRUE(vpfDraw.IsStale());
    }
    // The draw object is gone: neither VENC reaches it (sanitizers watch).
    first->Publish();
    second->Publish();
}

} // namespace com_s57_draw_vpf_test
