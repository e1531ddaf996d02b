// The light paragraphs of the sample cells, installed by the importer's
// tool and read through the SDK's SENC, with the values GDAL reads from
// the same files:
//   ogrinfo -ro -q US5HA24M.000 LIGHTS: FIDN 1184230191 (FIDS 103) SECTR1
//     333, SECTR2 142, VALNMR 7, HEIGHT 13.4; FIDN 275512684 (FIDS 4226)
//     SECTR1 40, SECTR2 48, no VALNMR; DSID DSPM_VDAT 16;
//   ogrinfo -ro -q US4MD81M.000 LIGHTS -where "FIDN=32275159": SIGSEQ
//     00.4+(03.6); FOGSIG: FIDN 273033 (FIDS 64281), CATFOG 10;
//   ogrinfo -ro -q AA5C1HIO.000 TS_PAD: two features, TS_TSP present and
//     empty.
// The light policy is the portrayal's own, wrapped to count its drawings
// and keep the texts it is given.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/LightParagraphs.h"
#include "pages/PageText.h"
#include "portrayal/LightPolicy.h"
#include "senc/Senc.h"
#include "senc/SencIteratorLookup.h"

#include <gdix/DibSectionBitmap.h>
#include <pvcui/BrgFormatter.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>
#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace light_paragraphs_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

// Stands in for the light policy of the pages and passes each call on to the real one, so the
// paragraphs under test are the genuine ones.
class CCountingPolicy : public s57::CFeaturePageLightPolicy {
public:
  TextPairs Descriptions(const s57::CFeature& feature) const override { return m_policy.Descriptions(feature); }
  bool DrawDiagram(CDibSectionBitmap& bitmap, const std::wstring& light, uint32_t background) const override
  {
    // Counted before the drawing is tried, so a call that fails to draw shows up as well.
    ++drawings;
    texts.push_back(light);
    return m_policy.DrawDiagram(bitmap, light, background);
  }
  // Mutable because the interface's methods are const, yet have to record their calls.
  mutable int drawings = 0;
  mutable std::vector<std::wstring> texts;

private:
  s57::CLightPolicy m_policy;
};

// Where the pictures of the tests are put to be looked at.
fs::path PictureFolder()
{
  // Lies in the temporary folder and is not removed by the tests, so the pictures can be opened
  // afterwards. Creating it again when it exists does no harm.
  const fs::path folder = fs::path(testing::TempDir()) / "qv_light_paragraph_pictures";
  fs::create_directories(folder);
  return folder;
}

// The SENC is costly to install, so it is built once for the suite; the opened database, the
// processor and the counting policy are new for each test, which lets the counts start at zero.
class SampleLightParagraphs : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    senc = new sencstatetest::CTestSenc("qv_light_paragraphs_samples");
    const std::string folder = plat::text::ToUtf8(senc->Folder().AsString());
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57";
    // The base cell .000 has to come before its updates, and these in rising order, because each
    // update builds on the state the one before it left.
    for (const char* file : {"noaa_US5HA24M/US5HA24M/US5HA24M.000", "noaa_US4MD81M/US4MD81M/US4MD81M.000",
                             "noaa_US4MD81M/US4MD81M/US4MD81M.001", "noaa_US4MD81M/US4MD81M/US4MD81M.002",
                             "noaa_US4MD81M/US4MD81M/US4MD81M.003", "ecdis_chart1/ENC_ROOT/AA5C1HIO.000"})
      EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"cellfile", folder, (data / file).string()})) << file;
  }
  static void TearDownTestSuite()
  {
    delete senc;
    senc = nullptr;
  }

  void SetUp() override
  {
    opened = std::make_shared<s57::CSenc>();
    opened->Open(senc->Folder(), false);
    // The sector bearings are expected with three digits, such as 040, and this is the only
    // absolute bearing format the processor is given.
    std::vector<pvcui::CBrgFormatterAbsDB::Entry> entries{
        {pvc::AngleUnits::Degrees, std::make_shared<pvcui::CBrgFmtAbsDegs>(3, 1)}};
    // Only the bearing formats and the light policy are supplied. A test that needs another of the
    // processor's services has to pass it here first.
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(
        nullptr, nullptr, nullptr, nullptr, std::make_shared<pvcui::CBrgFormatterAbsDB>(entries), nullptr, policy,
        nullptr, nullptr, nullptr);
  }
  void TearDown() override
  {
    // The processor goes first, since it was handed the SENC by Pick and should not outlive its
    // closing.
    processor.reset();
    opened->Close();
  }

  // Shows a single feature as if it had been picked on the chart and returns its node. The
  // reference points into the presentation's own list, so finish with it before the next Pick.
  const CHtmlPresentation::SFeatureNode& Pick(const s57::SCellIdentifier& cell, const s57::SFoid& foid)
  {
    s57::SFeatureInfo record;
    record.identifier = {cell, foid};
    record.drawnPrimitive = 1;
    processor->ShowFeaturesAtPoint({record}, opened, 0, 0, 0, pvc::CDateTime::Now(), pvc::CGeoPoint(20.87, -156.68),
                                   false, false);
    return P().GetFeatures().front();
  }
  CHtmlPresentation& P() { return processor->Presentation(); }
  const s57::CFeature& F(const CHtmlPresentation::SFeatureNode& record)
  {
    const s57::CFeature* f = P().FindRecordFeature(record);
    // A fatal gtest assertion cannot be used in a function that returns a value; the exception
    // ends the test instead of dereferencing null.
    if (f == nullptr) throw std::runtime_error("the picked feature is not in the SENC");
    return *f;
  }

  static sencstatetest::CTestSenc* senc;
  const s57::SCellIdentifier harbour{L"US5HA24M", 0x0105};
  const s57::SCellIdentifier approach{L"US4MD81M", 0x0104};
  pagestest::CTestDataHome home;
  // Declared before the processor, so the locale is set before that is built and remains until
  // after it is destroyed.
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<CCountingPolicy> policy = std::make_shared<CCountingPolicy>();
  std::shared_ptr<s57::CSenc> opened;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

sencstatetest::CTestSenc* SampleLightParagraphs::senc = nullptr;

TEST_F(SampleLightParagraphs, TheSectoredHarbourLightsWithTheirDiagrams)
{
  // The second light has no VALNMR, which is why its last field is false: it checks that no range
  // is made up for it.
  const struct {
    uint32_t fidn;
    uint16_t fids;
    const wchar_t* from;
    const wchar_t* to;
    bool range;
  } lights[] = {{1184230191, 103, L"333", L"142", true}, {275512684, 4226, L"040", L"048", false}};
  for (const auto& light : lights) {
    const CHtmlPresentation::SFeatureNode& record = Pick(harbour, s57::SFoid{550, light.fidn, light.fids});
    const s57::CFeature& feature = F(record);
    const std::wstring paragraph = P().LightParagraph(feature, record, false);
    const std::wstring sector = std::wstring(L"Sector from <a href='clickevent:attr:136,1'>") + light.from +
                                L"\u00B0</a> to <a href='clickevent:attr:137,1'>" + light.to + L"\u00B0</a>";
    EXPECT_NE(paragraph.find(sector), std::wstring::npos) << Narrow(paragraph);
    const std::wstring range = P().AttributeLine(feature, harbour, 178).text;
    // Checks both directions: a range line for the light that has the attribute, and an empty one
    // for the light that lacks it.
    EXPECT_EQ(!range.empty(), light.range);
    if (light.range) {
      EXPECT_NE(paragraph.find(range), std::wstring::npos) << Narrow(paragraph);
    }

    // The description is the policy's, linked to LITCHR.
    const std::wstring description = s57::CLightPolicy().Describe(feature).at(0).first;
    // An empty description would reduce the search below to a link without text.
    ASSERT_FALSE(description.empty());
    std::wstring linked = description;
    // The page writes the description with non-breaking spaces, "Fl R" becoming "Fl&nbsp;R". The
    // inserted text contains no space itself, so searching on from the same position comes to an
    // end.
    for (size_t at = linked.find(L' '); at != std::wstring::npos; at = linked.find(L' ', at)) linked.replace(at, 1, L"&nbsp;");
    EXPECT_NE(paragraph.find(L"<a href='clickevent:attr:107,1'>" + linked + L"</a>   <br />"), std::wstring::npos)
        << Narrow(paragraph);
    EXPECT_NE(paragraph.find(L"(heights relative to <a href='clickevent:attr:185,1'>Mean&nbsp;high&nbsp;water</a>)"),
              std::wstring::npos)
        << Narrow(paragraph);

    // The diagram: a BMP of the policy's width, drawn once per light.
    const std::wstring file = P().CachedFeatureImage(1, record);
    ASSERT_FALSE(file.empty());
    plat::gdi::Status status{};
    const auto bitmap = plat::gdi::Bitmap::FromFile(Narrow(file), status);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), s57::CLightPolicy::kDiagramWidth);
    // A blank picture would have one colour only, so a second one proves that something was drawn.
    EXPECT_GT(pagestest::PictureColours(Narrow(file)).size(), 1u) << "a rhythm drawn on the background";
    bitmap->SavePng((PictureFolder() / ("light_" + std::to_string(light.fidn) + ".png")).string());
    // Building the paragraph again must give the same text without another drawing: the picture is
    // taken from the cache.
    const int drawn = policy->drawings;
    EXPECT_EQ(P().LightParagraph(feature, record, false), paragraph);
    EXPECT_EQ(policy->drawings, drawn);
  }
}

TEST_F(SampleLightParagraphs, TheSequenceOfALightAndTheDescriptionOfAFogSignal)
{
  const CHtmlPresentation::SFeatureNode& light = Pick(approach, s57::SFoid{550, 32275159, 50});
  const std::wstring description = s57::CLightPolicy().Describe(F(light)).at(0).first;
  // The returned paragraph is not needed; the call is made so that the policy receives the text
  // for its diagram.
  P().LightParagraph(F(light), light, false);
  ASSERT_EQ(policy->texts.size(), 1u);
  // The sequence 00.4+(03.6) is appended after " @ " as 0.4,3.6: leading zeros and brackets are
  // gone, and a comma replaces the plus.
  EXPECT_EQ(policy->texts[0], description + L" @ 0.4,3.6");

  const CHtmlPresentation::SFeatureNode& fog = Pick(approach, s57::SFoid{550, 273033, 64281});
  // Makes sure that the pick found the fog signal, as the link checks below would mean little for
  // another class.
  ASSERT_EQ(F(fog).ObjectCode(), 58u);
  const std::wstring paragraph = P().LightParagraph(F(fog), fog, false);
  // A fog signal's description links to CATFOG, 27, and not to LITCHR, 107, which belongs to
  // lights. The comma in the second search keeps longer attribute numbers from matching.
  EXPECT_NE(paragraph.find(L"<a href='clickevent:attr:27,1'>"), std::wstring::npos) << Narrow(paragraph);
  EXPECT_EQ(paragraph.find(L"attr:107,"), std::wstring::npos) << Narrow(paragraph);
}

TEST_F(SampleLightParagraphs, TheTidalStreamPanelsOfChartOne)
{
  const s57::SCellIdentifier chart1(L"AA5C1HIO", 0x0105);
  // The node is not used; the pick gives the presentation the SENC state that the next line reads.
  Pick(chart1, s57::SFoid{1810, 961886225, 31});
  const s57::CCell* cell = s57::FindCellRecord(*P().GetSencState(), chart1);
  ASSERT_NE(cell, nullptr);
  const auto panel = static_cast<uint32_t>(s57::CObjectClass::FromAcronym(L"TS_PAD"));
  int panels = 0;
  // A panel may be stored as a feature of its own or as a slave of another, so both lists are
  // searched, and empty entries are skipped.
  for (const auto* list : {&cell->GetDiscreteFeatures(), &cell->GetSlaveFeatures()})
    for (const s57::CFeature* feature : *list)
      if (feature != nullptr && feature->ObjectCode() == panel) {
        ++panels;
        // The link is expected even though TS_TSP is empty in both panels.
        EXPECT_EQ(s57::TidalStreamLink(*feature), L"<a href='clickevent:tidalStream:'>Tidal stream data</a>");
      }
  // Without this count the test would pass even if the loop found no panel at all.
  EXPECT_EQ(panels, 2);
}

}  // namespace light_paragraphs_sample_test
