/*
 * Checks the font records, the shared font cache and the big bold title window. The record test
 * needs no display; the others are skipped without one. Font() makes the records, CXFont holders
 * turn them into cached wxFonts, and the title test puts a window in a frame and reads back the
 * text it shortened.
 */
#include "XvfbEnvironment.h"

#include <mfcx/LogFontWnd.h>
#include <mfcx/XFont.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/settings.h>

using namespace mfcx_ui_test;

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used in the test
// body itself: inside a helper it would leave only the helper.
#define NEED_DISPLAY() \
    if (!HaveDisplay()) GTEST_SKIP() << "no display (Xvfb) for the window tests"

namespace {

// Starts from the default description, so two records made here differ only in the arguments
// given.
mfcx::LogFont Font(const wchar_t* face, int height = -13, int weight = 400)
{
    mfcx::LogFont f = mfcx::CFontDescription::DefaultDescription();
    f.faceName = face;
    f.height = height;
    f.weight = weight;
    return f;
}

} // namespace

TEST(LogFontRecords, EqualityAndHashFollowTheCache)
{
    const auto a = Font(L"Arial");
    auto b = a;
    EXPECT_TRUE(mfcx::LogFontsEqual(a, b));
    b.faceName = L"arial";
    EXPECT_FALSE(mfcx::LogFontsEqual(a, b)) << "face names compare case-sensitively";
    b = a;
    b.quality = 2;
    EXPECT_FALSE(mfcx::LogFontsEqual(a, b));
    // ((((pf * 16 + cs) * 16 + u) * 16 + i) * 64 + w + o) * 64 + h
    mfcx::LogFont h;
    h.pitchAndFamily = 34;
    h.charSet = 1;
    h.underline = 1;
    h.weight = 700;
    h.height = -13;
    // Worked through: 34 * 16 + 1 = 545, 545 * 16 + 1 = 8721, italic 0 gives 8721 * 16, then (8721
    // * 1024 + 700) * 64 - 13 = 571584243.
    EXPECT_EQ(mfcx::LogFontHash(h), uint32_t((((34u * 16 + 1) * 16 + 1) * 16 * 64 + 700) * 64 - 13));
}

TEST(XFont, EqualRecordsShareOneFontReleasedWithTheLastHolder)
{
    NEED_DISPLAY();
    // The cache serves the whole process and may already hold fonts, so counts are taken relative
    // to this one.
    const size_t before = mfcx::CXFont::CacheSize();
    {
        mfcx::CXFont a, b, c;
        ASSERT_TRUE(a.Create(Font(L"Arial")));
        ASSERT_TRUE(b.Create(Font(L"Arial")));
        EXPECT_EQ(a.GetFont(), b.GetFont());
        EXPECT_TRUE(a.GetFont()->IsOk());
        EXPECT_EQ(mfcx::CXFont::CacheSize(), before + 1);
        EXPECT_FALSE(a.Create(Font(L"Times New Roman"))) << "a full holder changes nothing";
        EXPECT_EQ(mfcx::CXFont::CacheSize(), before + 1);
        ASSERT_TRUE(c.Create(Font(L"ARIAL")));
        EXPECT_NE(c.GetFont(), a.GetFont());
        EXPECT_EQ(mfcx::CXFont::CacheSize(), before + 2);

        EXPECT_TRUE(a.Release());
        EXPECT_FALSE(a.Release());
        EXPECT_EQ(a.GetFont(), nullptr);
        EXPECT_TRUE(b.GetFont()->IsOk()) << "kept alive for the other holder";
        EXPECT_EQ(mfcx::CXFont::CacheSize(), before + 2);
        b.Release();
        EXPECT_EQ(mfcx::CXFont::CacheSize(), before + 1);
    }
    // a and b were released by hand; c gives up its font in its destructor at the closing brace.
    EXPECT_EQ(mfcx::CXFont::CacheSize(), before);
}

TEST(XFont, FacesResolveToInstalledFamiliesAndWindowFontsDescribeThemselves)
{
    NEED_DISPLAY();
    EXPECT_EQ(mfcx::ResolveFaceName(L"Arial"), L"Liberation Sans");
    EXPECT_EQ(mfcx::ResolveFaceName(L"Times New Roman"), L"Liberation Serif");
    EXPECT_FALSE(mfcx::ResolveFaceName(L"Microsoft Sans Serif").empty());

    const mfcx::CFontDescription system = mfcx::DescribeWindowFont(nullptr, 5);
    EXPECT_LT(system.GetLogFont().height, 0);
    EXPECT_FALSE(system.GetLogFont().faceName.empty());
    EXPECT_EQ(system.GetExtra(), 5u);

    const wxFont bold = mfcx::MakeWxFont(Font(L"Arial", -20, 700));
    ASSERT_TRUE(bold.IsOk());
    EXPECT_EQ(bold.GetNumericWeight(), 700);
    const mfcx::LogFont back = mfcx::LogFontFromWxFont(bold);
    EXPECT_EQ(back.height, -20);
    EXPECT_EQ(back.weight, 700);
    EXPECT_EQ(back.faceName, L"Liberation Sans");
}

TEST(FontWindows, BigTitleWiderThanItsWindowIsShortenedForGood)
{
    NEED_DISPLAY();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Font windows", wxDefaultPosition, wxSize(400, 200));
    auto* title = new mfcx::CBigBoldFontWnd;
    ASSERT_TRUE(title->Create(frame, 1009, "Installing the raster charts of the whole coast", wxPoint(10, 10),
                              wxSize(200, 30)));
    frame->Show();
    Pump();
    const std::wstring shown = title->GetShownText();
    // Guards the substr below, whose start would wrap round for a text shorter than three
    // characters.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
    // The cut replaces the stored text and the label too, which is why widening the window later
    // has nothing to restore.
    EXPECT_EQ(title->GetFullText(), shown);
    EXPECT_EQ(title->GetLabel().ToStdWstring(), shown);
    ASSERT_NE(title->GetXFont().GetFont(), nullptr);
    EXPECT_EQ(title->GetXFont().GetFont()->GetNumericWeight(), 700);
    int w = 0, h = 0;
    title->GetTextExtent(wxString(shown), &w, &h);
    EXPECT_LE(w, 200);

    title->SetSize(wxSize(380, 30));
    Pump();
    EXPECT_EQ(title->GetShownText(), shown) << "growing does not bring the rest back";

    title->SetLabel("A");
    EXPECT_EQ(title->GetShownText(), L"A");
    title->SetSize(wxSize(4, 30));
    Pump();
    EXPECT_EQ(title->GetShownText(), L"A...") << "one character still gets the ellipsis";
    frame->Destroy();
    Pump();
}
