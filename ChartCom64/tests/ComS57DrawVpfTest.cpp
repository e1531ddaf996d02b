// The VPF side of S57Draw made by its ProgID from the real library, given
// the sample VENC (the coastal library COA17D of DNC17, scale class 3)
// through a VPFManager made by its CLSID, or through a VPF source of the
// test's own where the draw's side of it is looked at: the manager's
// binding and its refusals, the VPF data drawn alone when no SENC is bound,
// none drawn over the bay cell US4MD81M (its ENC usage 4 has no usage-3
// layer entry), the answers at the light of LIGHTSP.PFT row 1 against the
// fixtures of the VPF answers, the selection taken by two draw objects of
// one manager, and the VPF draw's subscription following the VENC's
// subscribers to another VENC and ending there.
#include "ComTestSupport.h"
#include "com/S57Draw.h"
#include "com/VPFManager.h"

#include <ChartCom64.h>

#include <plat/Text.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/Variant.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/DeviceContext.h>
#include <vpf/IteratorGuide.h>
#include <vpf/Venc.h>

#include "SymbolSet/ScopedSymbologyFolder.h"

#include "SencIteratorTestSupport.h"
#include "VpfTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace com_s57_draw_vpf_test {

using namespace plat::com;

// A VPF source over one VENC and the built-in symbol set, every library
// selected.
class CTestVpfSource : public chartcom::IVpfDrawSource {
public:
    // The parameter is moved into m_venc, so m_guide is built from *m_venc and not from venc. This
    // works because m_venc is declared before m_guide; swapping the two members would dereference
    // a null pointer here.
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
    // Reports a change once: the exchange returns the flag and clears it, so a second call without
    // another Select returns false. The guide built by the constructor does not count as a change.
    bool TakeSelectionChanged() override { return std::exchange(m_changed, false); }

    // Replaces the whole guide and raises the flag, even when the new guide equals the old one.
    // The draw under test takes it at its next Draw.
    void Select(const vpf::CIteratorGuide& guide)
    {
        m_guide = guide;
        m_changed = true;
    }
    // Changes made through this reference do not raise m_changed; a test that wants its change
    // noticed edits a copy and hands that to Select.
    vpf::CIteratorGuide& Guide() { return m_guide; }

private:
    std::shared_ptr<vpf::CVenc> m_venc;
    vpf::CScopedSymbologyFolder m_symbols;
    vpf::CIteratorGuide m_guide;
    bool m_changed = false;
};

// Counts the pixels that carry any colour, as a rough measure of how much was drawn. The tests
// compare it with fractions of the 480,000 pixels of an 800 x 600 picture.
size_t NonWhite(const plat::gdi::Bitmap& bitmap)
{
    size_t n = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            plat::gdi::ARGB c = 0;
            bitmap.GetPixel(x, y, c);
            // The mask drops the alpha byte, so 0xFFFFFFFF and 0x00FFFFFF are both white, while
            // 0xFFFFFFFE counts as drawn.
            n += (c & 0xFFFFFF) != 0xFFFFFF;
        }
    return n;
}

// Walks the width and height of a only, so b must be at least as large; the pictures compared here
// are all 800 x 600. Unlike NonWhite it compares alpha too.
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

// Gives an empty string when no error information is set, so a comparison with an expected text
// fails instead of dereferencing an empty optional.
std::wstring ErrorText()
{
    const std::optional<CErrorInfo> info = GetErrorInfo();
    return info ? info->description : std::wstring();
}

// Reads the file in binary so that its line ends stay as stored, since answers are compared
// character by character. A file that cannot be opened yields an empty string, which then fails
// the comparison made with it.
std::wstring Fixture(const std::string& name)
{
    std::ifstream in(std::filesystem::path(QV_CHARTCOM_TEST_FIXTURES) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return plat::text::FromUtf8(text.str());
}

// The answer with the VENC's folder written as the fixtures write it.
std::wstring AsFixture(std::wstring answer, const std::wstring& venc)
{
    // With venc "/tmp/a/", the text "/tmp/a/x" becomes "<VENC>/x". The search goes on from the
    // place just replaced until no occurrence is left. venc must not be empty, because an empty
    // string is found at every position and the loop would not end.
    for (size_t at = answer.find(venc); at != std::wstring::npos; at = answer.find(venc, at))
        answer.replace(at, venc.size(), L"<VENC>/");
    return answer;
}

class ComS57DrawVpf : public com_test_support::ComObjectsTest {
protected:
    // Every draw object of these tests is 800 x 600, the size DrawImage renders and the pixel
    // thresholds are worked out from. The middle is therefore pixel (400, 300).
    static CComPtr<IS57Draw> MakeDraw()
    {
        CComPtr<IS57Draw> draw = Make<IS57Draw>(L"ChartCom.S57Draw", IID_IS57Draw);
        CComPtr<IPixelSize> size = Make<IPixelSize>(L"ChartCom.PixelSize", IID_IPixelSize);
        size->put_Width(800);
        size->put_Height(600);
        EXPECT_EQ(draw->SetSize(size.Get()), S_OK);
        return draw;
    }
    // Sets the scale first and then the centre. A failing ASSERT leaves only this helper, not the
    // test that called it, so the test goes on and its later checks run on an unset view.
    static void View(IS57Draw& draw, double lat, double lon, int32_t scale)
    {
        ASSERT_EQ(draw.SetDisplayScale(scale, nullptr), S_OK);
        CComPtr<IGeoPoint> centre = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
        centre->put_Lat(lat);
        centre->put_Lon(lon);
        VARIANT_BOOL moved = VARIANT_FALSE;
        ASSERT_EQ(draw.SetPosition(centre.Get(), nullptr, &moved), S_OK);
    }
    // Draws into a fresh image on each call, so nothing of an earlier picture shows through. A
    // failed Draw is recorded but the picture is still returned, which lets callers dereference
    // the result.
    static std::unique_ptr<plat::gdi::Bitmap> DrawImage(IS57Draw& draw, const char* name)
    {
        auto dc = plat::gdi::DeviceContext::CreateImage(800, 600);
        EXPECT_EQ(draw.Draw(dc->GetHandle()), S_OK);
        // Flushed before the snapshot so that no drawing still queued is left out of the picture.
        dc->Flush();
        std::unique_ptr<plat::gdi::Bitmap> image = dc->Snapshot();
        // Pictures are written only when the variable is set, for looking at by eye. A name used
        // for two draw objects keeps only the later picture, because the second file replaces the
        // first.
        if (const char* folder = std::getenv("QV_S57DRAW_PICTURES")) {
            std::filesystem::create_directories(folder);
            image->SavePng((std::filesystem::path(folder) / (std::string(name) + ".png")).string());
        }
        return image;
    }
    // Reaches the implementation behind the interface for state that the COM interface does not
    // show. The reference holds no count on the object, so it is valid only while the caller keeps
    // its own pointer.
    static chartcom::CS57Draw& Impl(IS57Draw& draw) { return *atlx::Resolve<chartcom::CS57Draw>(&draw); }
    static CComPtr<ILibrary> MakeLibrary()
    {
        CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        EXPECT_EQ(library->Construct(), S_OK);
        return library;
    }
    // VPFManager has no ProgID.
    static CComPtr<IVPFManager> MakeManager()
    {
        CComPtr<IVPFManager> made;
        EXPECT_EQ(CoCreateInstance(CLSID_VPFManager, nullptr, CLSCTX_INPROC_SERVER, IID_IVPFManager, made.Out()),
                  S_OK);
        return made;
    }
    static chartcom::CVPFManager& ManagerImpl(IVPFManager& manager)
    {
        return *atlx::Resolve<chartcom::CVPFManager>(&manager);
    }
    // The Use flag of the manager's first library.
    static void UseLibrary(IVPFManager& manager, bool use)
    {
        // Walks from the guide to its first database and that database's first library; the
        // integer 1 in the variant is a position counted from one. Nothing is handed back to the
        // manager afterwards: the tests rely on put_Use acting on the manager's own selection.
        CComPtr<IVPFIteratorGuide> guide;
        ASSERT_EQ(manager.get_IteratorGuide(&guide), S_OK);
        CComPtr<IVPFIteratorGuide_DatabaseUse> database;
        ASSERT_EQ(guide->get_Item(CComVariant(int32_t(1)), &database), S_OK);
        CComPtr<IVPFIteratorGuide_LibraryUse> library;
        ASSERT_EQ(database->get_Item(CComVariant(int32_t(1)), &library), S_OK);
        ASSERT_EQ(library->put_Use(use ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    }
    // The coordinates are floats because the light test asks between whole pixels.
    static CComPtr<IPixelPoint> Pixel(float x, float y)
    {
        CComPtr<IPixelPoint> point = Make<IPixelPoint>(L"ChartCom.PixelPoint", IID_IPixelPoint);
        point->put_X(x);
        point->put_Y(y);
        return point;
    }

    // Made anew for each test. As a member of the fixture it outlives the draw objects and
    // managers local to a test body.
    vpftest::CSampleVenc sample;
};

TEST_F(ComS57DrawVpf, WithoutASencEveryScaleClassOfTheSelectionIsDrawnAlone)
{
    CComPtr<IS57Draw> draw = MakeDraw();
    // 38°58' N, 76°29' W at 1:100,000, a view that lies within COA17D; several tests share it.
    View(*draw.Get(), 38.0 + 58.0 / 60.0, -(76.0 + 29.0 / 60.0), 100000);
    auto source = std::make_shared<CTestVpfSource>(std::make_shared<vpf::CVenc>(sample.Folder()));
    // Binds the test's source directly, without a manager, so that the test decides when the
    // selection changes.
    Impl(*draw.Get()).BindVpfSource(source);
    EXPECT_EQ(Impl(*draw.Get()).VpfDraw().ScaleClasses(), std::set<int32_t>{3});
    // The key starts with the product (1 is ENC) and the intended usage. at() throws for a missing
    // entry, so this also requires that binding the source has made an entry for each of the five
    // usages.
    for (uint8_t usage = 1; usage <= 5; ++usage)
        EXPECT_TRUE(Impl(*draw.Get()).LayerRegistrations().at({1, usage, 0}).drawVpf);
    const auto coastal = DrawImage(*draw.Get(), "vpf_coa17d_alone");
    // A quarter of the view is 120,000 pixels, far more than the annotations could colour; the
    // bound for an empty chart below is 9,600.
    EXPECT_GT(NonWhite(*coastal), size_t(800 * 600 / 4)) << "COA17D fills the view";

    // A selection without the library, taken at the next Draw: nothing.
    vpf::CIteratorGuide none = source->Guide();
    // Works on a copy of the guide, so the source keeps its selection until Select hands the copy
    // over.
    for (auto& [name, database] : none.Databases())
        for (auto& [libraryName, library] : database.Libraries())
            library.SetUsed(false);
    source->Select(none);
    const auto empty = DrawImage(*draw.Get(), "vpf_nothing_selected");
    // Checked after the drawing, because the new selection is taken during Draw; before it the set
    // would still be {3}.
    EXPECT_TRUE(Impl(*draw.Get()).VpfDraw().ScaleClasses().empty());
    EXPECT_LT(NonWhite(*empty), size_t(800 * 600 / 50)) << "only the annotations";
}

TEST_F(ComS57DrawVpf, OverTheBayCellNoVpfIsDrawnForItHasNoUsageThreeLayer)
{
    sencstatetest::CTestSenc bay("qv_com_s57draw_vpf_bay");
    // Fills the SENC folder from the ENC cell. An ASSERT, because OpenSenc and every comparison
    // below need the result.
    ASSERT_TRUE(senc_iterator_test::SencToolSucceeds(
        {"cellfile", plat::text::ToUtf8(bay.Folder().AsString()),
         (std::filesystem::path(QV_SHARED_DATA) / "s57/noaa_US4MD81M/US4MD81M/US4MD81M.000").string()}));
    // Both registry folders are pointed at the test's own directory before the library and the
    // managers are made, so that the settings of the machine do not influence the pictures.
    setenv("QV_REGISTRY_USER_DIR", m_dir.c_str(), 1);
    setenv("QV_REGISTRY_MACHINE_DIR", m_dir.c_str(), 1);
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager);
    ASSERT_EQ(manager->OpenSenc(library.Get(), CComBSTR(bay.Folder().AsString())), S_OK);
    CComPtr<IVPFManager> vpfManager = MakeManager();
    ASSERT_EQ(vpfManager->OpenVenc(library.Get(), CComBSTR(sample.Folder())), S_OK);

    // The two draw objects get the same SENC, size and view and differ only in the VPF manager, so
    // any difference between their pictures comes from VPF data.
    CComPtr<IS57Draw> plain = MakeDraw(), withVpf = MakeDraw();
    for (IS57Draw* draw : {plain.Get(), withVpf.Get()}) {
        ASSERT_EQ(draw->SetManager(manager.Get()), S_OK);
        View(*draw, 38.95, -76.45, 50000);
    }
    ASSERT_EQ(withVpf->SetVPFManager(vpfManager.Get()), S_OK);
    // The selection does offer scale class 3 here. The equal pictures below are thus not due to an
    // empty VENC or selection, but to there being no layer entry at which class 3 would be drawn.
    EXPECT_EQ(Impl(*withVpf.Get()).VpfDraw().ScaleClasses(), std::set<int32_t>{3});
    const auto expected = DrawImage(*plain.Get(), "vpf_bay_without");
    const auto drawn = DrawImage(*withVpf.Get(), "vpf_bay_with_manager");
    EXPECT_EQ(Differences(*expected, *drawn), 0u);
    // The VENC alone draws there.
    CComPtr<IS57Draw> vencOnly = MakeDraw();
    View(*vencOnly.Get(), 38.95, -76.45, 50000);
    ASSERT_EQ(vencOnly->SetVPFManager(vpfManager.Get()), S_OK);
    EXPECT_GT(Differences(*expected, *DrawImage(*vencOnly.Get(), "vpf_bay_venc_only")), size_t(800 * 600 / 10));
}

TEST_F(ComS57DrawVpf, SetVPFManagerBindsOneManagerOfThisServerWithOrWithoutAVenc)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Draw> draw = MakeDraw();
    View(*draw.Get(), 38.0 + 58.0 / 60.0, -(76.0 + 29.0 / 60.0), 100000);
    CComPtr<IS57ProductAndUsage> usage3 = Make<IS57ProductAndUsage>(L"ChartCom.S57ProductAndUsage", IID_IS57ProductAndUsage);
    usage3->put_Product(::PD_ENC);
    usage3->put_IntendedUsage(3);
    // Registered before the manager is set, so that the test can show that marking the usages for
    // VPF keeps an action already there.
    ASSERT_EQ(draw->SetDrawLayerCallback(CB_AfterS57Layer, usage3.Get(), 0), S_OK);
    // The refusal leaves the draw unbound: the real manager set next is accepted.
    EXPECT_EQ(draw->SetVPFManager(nullptr), E_INVALIDARG);

    // A manager without a VENC is taken; Draw then draws what there is.
    CComPtr<IVPFManager> manager = MakeManager();
    ASSERT_EQ(draw->SetVPFManager(manager.Get()), S_OK);
    EXPECT_EQ(ManagerImpl(*manager.Get()).PendingSubscriberCount(), 1u) << "the VPF draw waits for a VENC";
    const auto nothing = DrawImage(*draw.Get(), "vpf_manager_without_venc");
    EXPECT_LT(NonWhite(*nothing), size_t(800 * 600 / 50)) << "only the annotations";
    const auto& registrations = Impl(*draw.Get()).LayerRegistrations();
    for (uint8_t usage = 1; usage <= 5; ++usage)
        EXPECT_TRUE(registrations.at({1, usage, 0}).drawVpf) << int(usage);
    EXPECT_EQ(registrations.at({1, 3, 0}).action, CB_AfterS57Layer) << "the action registered before stays";

    // The same manager again, another one, and a manager of no VENC at all.
    EXPECT_EQ(draw->SetVPFManager(manager.Get()), S_OK);
    CComPtr<IVPFManager> other = MakeManager();
    // Clears the error information first, so that the text read below can only come from the
    // refused call.
    SetErrorInfo(std::nullopt);
    EXPECT_EQ(draw->SetVPFManager(other.Get()), E_FAIL);
    EXPECT_EQ(ErrorText(), L"Manager already set");
    // The refused manager has not gained a subscriber, so its later OpenVenc will not reach this
    // draw.
    EXPECT_EQ(ManagerImpl(*other.Get()).PendingSubscriberCount(), 0u);

    // The manager's first OpenVenc hands the waiting draw the VENC: COA17D
    // is drawn alone.
    ASSERT_EQ(manager->OpenVenc(library.Get(), CComBSTR(sample.Folder())), S_OK);
    EXPECT_EQ(ManagerImpl(*manager.Get()).PendingSubscriberCount(), 0u);
    // Already holds before any Draw: OpenVenc itself moves the waiting draw onto the VENC, and the
    // draw then shares the manager's very object.
    EXPECT_EQ(Impl(*draw.Get()).VpfDraw().SubscribedVenc(), ManagerImpl(*manager.Get()).GetVenc());
    const auto coastal = DrawImage(*draw.Get(), "vpf_coa17d_by_manager");
    EXPECT_EQ(Impl(*draw.Get()).VpfDraw().ScaleClasses(), std::set<int32_t>{3});
    EXPECT_GT(NonWhite(*coastal), size_t(800 * 600 / 4)) << "COA17D fills the view";
    EXPECT_EQ(Impl(*draw.Get()).VpfDraw().LastError(), L"");

    // A draw object that goes while it waits leaves the waiting list.
    {
        // The closing brace releases the only pointer to this draw object, which destroys it while
        // it still waits.
        CComPtr<IS57Draw> waiting = MakeDraw();
        ASSERT_EQ(waiting->SetVPFManager(other.Get()), S_OK);
        EXPECT_EQ(ManagerImpl(*other.Get()).PendingSubscriberCount(), 1u);
    }
    EXPECT_EQ(ManagerImpl(*other.Get()).PendingSubscriberCount(), 0u);
    // Opening now runs through the waiting list; an entry left behind by the destroyed draw object
    // would be called here.
    ASSERT_EQ(other->OpenVenc(library.Get(), CComBSTR(sample.Folder())), S_OK);
}

TEST_F(ComS57DrawVpf, TheAnswersAtTheLightAreThoseOfTheVpfAnswers)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Draw> draw = MakeDraw();
    CComPtr<IPixelPoint> centre = Pixel(400, 300);
    CComBSTR none;
    // No VPF manager: no hit, no library.
    ASSERT_EQ(draw->VPFFeaturesAtPoint(centre.Get(), &none), S_OK);
    EXPECT_EQ(none.Text(), L"<Features xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          L"xsi:noNamespaceSchemaLocation=\"http://www.example.com/schemas/VPFFeaturesAtPoint.xsd\" />\n");
    CComBSTR noLibrary;
    ASSERT_EQ(draw->VPFCoveragesAtPoint(centre.Get(), &noLibrary), S_OK);
    // The searched text is four characters long, so finding it at size minus 4 means that the
    // answer ends with a self-closed root element and has no children.
    EXPECT_EQ(noLibrary.Text().rfind(L" />\n"), noLibrary.Text().size() - 4) << "an empty root";
    BSTR out = nullptr;
    EXPECT_EQ(draw->VPFFeaturesAtPoint(nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(draw->VPFCoveragesAtPoint(nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(draw->VPFFeaturesAtPoint(centre.Get(), nullptr), E_INVALIDARG);

    // The view of the fixtures: Mercator, 96 dpi, 1:50,000, the light of
    // LIGHTSP.PFT row 1 (ogrinfo: 39.335334777832 N, 76.1372222900391 W)
    // at the middle of 800 x 600.
    CComPtr<IVPFManager> manager = MakeManager();
    ASSERT_EQ(manager->OpenVenc(library.Get(), CComBSTR(sample.Folder())), S_OK);
    ASSERT_EQ(draw->SetVPFManager(manager.Get()), S_OK);
    ASSERT_EQ(draw->put_ProjectionType(S57Projection_Mercator), S_OK);
    // 0.0254 m per inch over 96 pixels is about 0.000265 m per pixel, so at 1:50,000 one pixel
    // covers about 13.2 m on the ground. The fixtures hold only for this size, projection and
    // scale.
    ASSERT_EQ(draw->put_PixelSizeMetres(0.0254 / 96), S_OK);
    View(*draw.Get(), 39.335334777832, -76.1372222900391, 50000);
    CComPtr<IGeoPix> mapping;
    ASSERT_EQ(draw->get_GeoPix(&mapping), S_OK);
    CComPtr<IGeoPoint> light = Make<IGeoPoint>(L"ChartCom.GeoPoint", IID_IGeoPoint);
    light->put_Lat(39.335334777832);
    light->put_Lon(-76.1372222900391);
    CComPtr<IPixelPoint> at;
    // The light's pixel is taken from the draw's own mapping, and the questions below use that
    // point instead of an assumed (400, 300). The tolerance of one pixel only confirms that the
    // view is centred on it.
    ASSERT_EQ(mapping->Point(light.Get(), &at), S_OK);
    float x = 0, y = 0;
    at->get_X(&x);
    at->get_Y(&y);
    ASSERT_NEAR(x, 400.0f, 1.0f);
    ASSERT_NEAR(y, 300.0f, 1.0f);
    DrawImage(*draw.Get(), "vpf_light");

    CComBSTR coverages;
    ASSERT_EQ(draw->VPFCoveragesAtPoint(at.Get(), &coverages), S_OK);
    EXPECT_EQ(AsFixture(coverages.Text(), sample.Folder()), Fixture("vpf_coverages_at_light.xml"));

    CComBSTR features;
    ASSERT_EQ(draw->VPFFeaturesAtPoint(at.Get(), &features), S_OK);
    const std::wstring answer = AsFixture(features.Text(), sample.Folder());
    const std::wstring golden = Fixture("vpf_light_feature.xml");
    // Splits the fixture into the root's opening, before start, and the block of the light, from
    // start to end. The opening must match exactly, while the block may stand anywhere in the
    // answer, since other features can be hit at the same pixel.
    const size_t start = golden.find(L"  <Feature>"), end = golden.rfind(L"</Features>");
    ASSERT_NE(start, std::wstring::npos);
    EXPECT_EQ(answer.substr(0, start), golden.substr(0, start)) << "the root";
    EXPECT_NE(answer.find(golden.substr(start, end - start)), std::wstring::npos) << "the light as it stands alone";

    // The first pixel to the right whose answer leaves the light out: half
    // a pixel before it rounds away from zero onto it.
    const std::wstring lightBlock = golden.substr(start, end - start);
    // Only x changes; y stays on the light's row, so the walk measures the reach of the hit to the
    // right.
    const auto hasLight = [&](float px) {
        CComBSTR found;
        EXPECT_EQ(draw->VPFFeaturesAtPoint(Pixel(px, y).Get(), &found), S_OK);
        return AsFixture(found.Text(), sample.Folder()).find(lightBlock) != std::wstring::npos;
    };
    int beyond = int(std::lround(x));
    // The limit of 450 keeps the walk finite if the light never drops out, and the ASSERT after it
    // reports that case. The second ASSERT requires at least one hit at the start.
    while (beyond < 450 && hasLight(float(beyond)))
        ++beyond;
    ASSERT_LT(beyond, 450);
    ASSERT_GT(beyond, int(std::lround(x)));
    // If beyond is 405, then 404.5 rounds to 405 and misses, while 404.25 rounds to 404 and still
    // hits. Truncating the coordinate instead would turn the first of these into a hit.
    EXPECT_FALSE(hasLight(float(beyond) - 0.5f));
    EXPECT_TRUE(hasLight(float(beyond) - 0.75f));
}

TEST_F(ComS57DrawVpf, TwoDrawObjectsOfOneManagerEachTakeTheSelection)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IVPFManager> manager = MakeManager();
    ASSERT_EQ(manager->OpenVenc(library.Get(), CComBSTR(sample.Folder())), S_OK);
    CComPtr<IS57Draw> first = MakeDraw(), second = MakeDraw();
    for (IS57Draw* draw : {first.Get(), second.Get()}) {
        View(*draw, 38.0 + 58.0 / 60.0, -(76.0 + 29.0 / 60.0), 100000);
        ASSERT_EQ(draw->SetVPFManager(manager.Get()), S_OK);
        DrawImage(*draw, "vpf_selection_before");
        EXPECT_EQ(Impl(*draw).VpfDraw().ScaleClasses(), std::set<int32_t>{3});
    }
    // One change in the manager that both draw objects must notice: if the first to draw used the
    // change up, the second would still show the library.
    UseLibrary(*manager.Get(), false);
    for (IS57Draw* draw : {first.Get(), second.Get()}) {
        // The temporary picture lives until the end of the full expression, so dereferencing it
        // inside the call is valid.
        EXPECT_LT(NonWhite(*DrawImage(*draw, "vpf_selection_none")), size_t(800 * 600 / 50));
        EXPECT_TRUE(Impl(*draw).VpfDraw().ScaleClasses().empty());
    }
    UseLibrary(*manager.Get(), true);
    // Drawn in the opposite order this time, so that the result does not depend on which draw
    // object takes the change first.
    for (IS57Draw* draw : {second.Get(), first.Get()}) {
        EXPECT_GT(NonWhite(*DrawImage(*draw, "vpf_selection_again")), size_t(800 * 600 / 4));
        EXPECT_EQ(Impl(*draw).VpfDraw().ScaleClasses(), std::set<int32_t>{3});
    }
}

TEST_F(ComS57DrawVpf, ASecondOpenVencMovesTheDrawAndItsSubscriptionEndsThere)
{
    // A second sample with a folder of its own; the folder in the coverage answer tells which VENC
    // a draw is using.
    vpftest::CSampleVenc other;
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IVPFManager> manager = MakeManager();
    ASSERT_EQ(manager->OpenVenc(library.Get(), CComBSTR(sample.Folder())), S_OK);
    // Keeping the pointer holds the first VENC alive after the manager has moved on, so the test
    // can still publish on it and compare it with its successors.
    const std::shared_ptr<vpf::CVenc> first = ManagerImpl(*manager.Get()).GetVenc();
    // Declared outside the block so that these VENCs outlive the draw object and can be published
    // on after it is gone.
    std::shared_ptr<vpf::CVenc> second, third;
    const auto coverageFolders = [](IS57Draw& draw, const std::wstring& folder) {
        CComBSTR coverages;
        EXPECT_EQ(draw.VPFCoveragesAtPoint(Pixel(400, 300).Get(), &coverages), S_OK);
        return coverages.Text().find(L"<Folder>" + folder) != std::wstring::npos;
    };
    {
        CComPtr<IS57Draw> draw = MakeDraw();
        View(*draw.Get(), 38.0 + 58.0 / 60.0, -(76.0 + 29.0 / 60.0), 100000);
        ASSERT_EQ(draw->SetVPFManager(manager.Get()), S_OK);
        // This reference points into the draw object and must not be used beyond the block.
        chartcom::CS57Draw::CChartDrawVPFImpl& vpfDraw = Impl(*draw.Get()).VpfDraw();
        EXPECT_EQ(vpfDraw.SubscribedVenc(), first);

        // The second open hands the subscribers over.
        ASSERT_EQ(manager->OpenVenc(library.Get(), CComBSTR(other.Folder())), S_OK);
        second = ManagerImpl(*manager.Get()).GetVenc();
        ASSERT_NE(second, first);
        EXPECT_EQ(vpfDraw.SubscribedVenc(), second);
        EXPECT_GT(NonWhite(*DrawImage(*draw.Get(), "vpf_second_venc")), size_t(800 * 600 / 4));
        EXPECT_TRUE(coverageFolders(*draw.Get(), other.Folder()));
        // Cleared before each publish, so that a stale mark can only come from the call that
        // follows. The first VENC must leave it unset and the second must set it.
        vpfDraw.ClearStale();
        first->Publish();
        EXPECT_FALSE(vpfDraw.IsStale()) << "no longer subscribed to the first";
        second->Publish();
        EXPECT_TRUE(vpfDraw.IsStale());

        // CloseVenc leaves the draw on its VENC; an open after it has no
        // subscribers to hand over, and the next Draw follows it.
        ASSERT_EQ(manager->CloseVenc(), S_OK);
        EXPECT_GT(NonWhite(*DrawImage(*draw.Get(), "vpf_closed_venc")), size_t(800 * 600 / 4));
        EXPECT_EQ(vpfDraw.SubscribedVenc(), second);
        ASSERT_EQ(manager->OpenVenc(library.Get(), CComBSTR(sample.Folder())), S_OK);
        third = ManagerImpl(*manager.Get()).GetVenc();
        // Opening alone does not move the draw this time, because CloseVenc came between. It stays
        // on the second VENC until the Draw below finds the manager's new one and subscribes to
        // that.
        EXPECT_EQ(vpfDraw.SubscribedVenc(), second);
        EXPECT_GT(NonWhite(*DrawImage(*draw.Get(), "vpf_reopened_venc")), size_t(800 * 600 / 4));
        EXPECT_EQ(vpfDraw.SubscribedVenc(), third);
        EXPECT_TRUE(coverageFolders(*draw.Get(), sample.Folder()));
        vpfDraw.ClearStale();
        // The move made by Draw must also end the old subscription, just as the hand-over did.
        second->Publish();
        EXPECT_FALSE(vpfDraw.IsStale());
    }
    // The draw object is gone: no VENC reaches it (sanitizers watch).
    for (const std::shared_ptr<vpf::CVenc>& venc : {first, second, third})
        venc->Publish();
    manager.Reset();
}

TEST_F(ComS57DrawVpf, TheSubscriptionFollowsTheVencsSubscribersAndEndsWhereItLies)
{
    // Two separate objects over one folder: the subscription is compared by object, so equal
    // contents do not matter, and no manager takes part.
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
