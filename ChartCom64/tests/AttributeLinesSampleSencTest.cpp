// Attribute lines of the lights of the sample cells, installed by the
// importer's tool and read through the SDK's SENC: a light of US4MD81M
// (with its updates) in metres and in feet, and every light of the harbour
// cell US5HA24M, whose HEIGHT, SIGPER and VALNMR lines are written from the
// numbers GDAL reads from the same file
// (Libraries/tests/s57/fixtures/US5HA24M_LIGHTS.txt).
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "senc/Senc.h"
#include "senc/SencIteratorLookup.h"

#include <pvcui/DistanceFormatter.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "../../Libraries/tests/s57/HarbourGdalChecks.h"
#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace attribute_lines_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;

// S-57 attribute codes. The same numbers look up the raw value in a feature and choose the line
// the presentation writes.
constexpr uint16_t kHeight = 95, kSigper = 142, kSigseq = 143, kValnmr = 178;


// The value of a labelled line (after " : "); empty for an empty line.
std::wstring ValueOf(const CHtmlPresentation::SAttributeLine& line)
{
  // The first " : " ends the label, and the three characters are skipped: "Height</a> : 4.6 m"
  // gives "4.6 m". A line that is a value alone has no separator and also comes back empty.
  const size_t colon = line.text.find(L" : ");
  return colon == std::wstring::npos ? std::wstring() : line.text.substr(colon + 3);
}

// The SENC is built once for the suite, because each cell file is a run of the importer's tool.
// Each test then opens it anew and makes its own processor through PickCell.
class SampleLights : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    senc = new sencstatetest::CTestSenc("qv_attribute_lines_samples");
    const std::string folder = plat::text::ToUtf8(senc->Folder().AsString());
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57";
    // The base cell comes first and its updates follow in number order, since an update applies to
    // the state its predecessor left. The flashing light's test relies on this when it expects
    // update number 3.
    for (const char* file : {"noaa_US4MD81M/US4MD81M/US4MD81M.000", "noaa_US4MD81M/US4MD81M/US4MD81M.001",
                             "noaa_US4MD81M/US4MD81M/US4MD81M.002", "noaa_US4MD81M/US4MD81M/US4MD81M.003",
                             "noaa_US5HA24M/US5HA24M/US5HA24M.000"})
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
  }
  void TearDown() override
  {
    // The pick handed the open SENC to the processor, so the processor goes first and the SENC is
    // closed after it.
    processor.reset();
    opened->Close();
  }

  // A processor writing heights and ranges with the tables, and the cell
  // of the record picked (loaded and pinned by the pick).
  const s57::CCell* PickCell(const s57::SCellIdentifier& cell, const s57::SFoid& foid, bool echo)
  {
    // New tables for each pick, so a unit selected in an earlier round does not carry over. With
    // echo a table writes the metres it was given, as in "[4.600000]", instead of a rounded text
    // with its unit.
    heights = pagestest::DistanceTable(echo, {pvc::DistanceUnits::Metres, pvc::DistanceUnits::Feet});
    distances = pagestest::DistanceTable(echo, {pvc::DistanceUnits::Metres, pvc::DistanceUnits::NauticalMiles});
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, heights, distances, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
    s57::SFeatureInfo record;
    record.identifier = {cell, foid};
    record.drawnPrimitive = 1;
    processor->ShowFeaturesAtPoint({record}, opened, 0, 0xFF000000u, 0, pvc::CDateTime::Now(),
                                   pvc::CGeoPoint(38.5, -76.5), false, false);
    // Null when the picked cell has no record in the state, so callers assert on it before reading
    // the cell. The pointer belongs to the current pick; take it again after another PickCell.
    return s57::FindCellRecord(*Presentation().GetSencState(), cell);
  }
  const CHtmlPresentation& Presentation() const { return processor->Presentation(); }

  static std::vector<const s57::CFeature*> Lights(const s57::CCell& cell)
  {
    std::vector<const s57::CFeature*> lights;
    for (const auto* list : {&cell.GetDiscreteFeatures(), &cell.GetSlaveFeatures()})
      for (const s57::CFeature* feature : *list)
        if (feature != nullptr && feature->ObjectCode() == 75) lights.push_back(feature);
    return lights;
  }

  static sencstatetest::CTestSenc* senc;
  pagestest::CTestDataHome home;
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<s57::CSenc> opened;
  // Shared with the processor: selecting a unit here changes the lines it writes next, without a
  // new pick.
  std::shared_ptr<pvcui::CDistanceFormatterDB> heights;
  std::shared_ptr<pvcui::CDistanceFormatterDB> distances;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

sencstatetest::CTestSenc* SampleLights::senc = nullptr;

TEST_F(SampleLights, AFlashingLightOfTheUpdatedCellInMetresAndFeet)
{
  // ogrinfo -ro -q US4MD81M.000 LIGHTS -where "FIDN=32275159": HEIGHT 4.6,
  // LITCHR 2, SIGPER 4, SIGSEQ 00.4+(03.6).
  const s57::SCellIdentifier key(L"US4MD81M", 0x0104);
  // Agency, feature number and subdivision, in the order of AGEN, FIDN and FIDS.
  const s57::SFoid foid{550, 32275159, 50};
  for (const bool echo : {false, true}) {
    const s57::CCell* cell = PickCell(key, foid, echo);
    ASSERT_NE(cell, nullptr);
    // Height unit 1 is metres, so the stored 4.6 needs no conversion.
    EXPECT_EQ(cell->GetHeightUnits(), 1);
    EXPECT_EQ(cell->GetUpdateNumber(), 3) << "the updates applied";
    const s57::CFeature* light = s57::FindFeature(*Presentation().GetSencState(), {key, foid});
    ASSERT_NE(light, nullptr);
    std::wstring sigseq;
    ASSERT_TRUE(light->FindAttribute(kSigseq, sigseq));
    EXPECT_EQ(sigseq, L"00.4+(03.6)");

    const CHtmlPresentation& p = Presentation();
    const std::wstring metres = ValueOf(p.AttributeLine(*light, key, kHeight));
    EXPECT_EQ(metres, echo ? L"[4.600000]" : L"4.6 m");
    EXPECT_EQ(ValueOf(p.AttributeLine(*light, key, kSigper)), L"4 s");
    // The phase words alternate from flash to eclipse, and the leading zeros go: 00.4 becomes "fl
    // 0.4s", (03.6) becomes "oc 3.6s". Together they make the period of 4 s.
    EXPECT_EQ(ValueOf(p.AttributeLine(*light, key, kSigseq)), L"fl 0.4s, oc 3.6s");
    heights->SelectedUnit = pvc::DistanceUnits::Feet;
    // 4.6 m is 15.09 ft, rounded to 15 ft. The echo shows that the rounding happens before
    // formatting: 15 * 0.3048 = 4.572 m.
    EXPECT_EQ(ValueOf(p.AttributeLine(*light, key, kHeight)), echo ? L"[4.572000]" : L"15 ft");
    // The light's own lines: SIGPER and SIGSEQ are shown by the light
    // paragraph, not listed.
    const std::wstring lines = p.AttributeLines(*light, key);
    // AttributeLine writes the period when asked for it by code, but the joined list leaves it out
    // and keeps the signal sequence.
    EXPECT_EQ(lines.find(L"Signal&nbsp;period"), std::wstring::npos) << plat::text::ToUtf8(lines);
    EXPECT_NE(lines.find(L"'>Signal&nbsp;sequence</a> : fl 0.4s, oc 3.6s"), std::wstring::npos);
  }
}

TEST_F(SampleLights, TheHarbourLightsLinesAreWrittenFromTheNumbersGdalReads)
{
  const s57::SCellIdentifier key(L"US5HA24M", 0x0105);
  // Picking one light loads the cell; the other lights are then found in the same state. Echo is
  // on so that numbers are compared, not rounded texts.
  const s57::CCell* cell = PickCell(key, s57::SFoid{550, 275512654, 4226}, true);
  ASSERT_NE(cell, nullptr);
  distances->SelectedUnit = pvc::DistanceUnits::NauticalMiles;
  const CHtmlPresentation& p = Presentation();
  const fs::path fixtures = fs::path(QV_TEST_SOURCE_DIR) / "../../Libraries/tests/s57/fixtures";
  size_t valnmr7 = 0;
  // The first callback finds the feature a GDAL row describes, the second compares that row with
  // the lines written for it.
  s57test::ForEachListed(
      fixtures / "US5HA24M_LIGHTS.txt", 18,
      [&](const s57test::OgrFields& gdal) -> const s57::CFeature* {
        const s57::SFoid foid{static_cast<uint16_t>(std::stoul(gdal.at("AGEN"))),
                              static_cast<uint32_t>(std::stoul(gdal.at("FIDN"))),
                              static_cast<uint16_t>(std::stoul(gdal.at("FIDS")))};
        return s57::FindFeature(*p.GetSencState(), {key, foid});
      },
      [&](const s57test::OgrFields& gdal, const s57::CFeature& light) {
        // An attribute missing from the GDAL row must give an empty line. Otherwise the number
        // times the factor, in metres, must match the echo; the return ends this one check, not
        // the row.
        const auto expect = [&](const char* acronym, uint16_t code, double factor) {
          const std::wstring value = ValueOf(p.AttributeLine(light, key, code));
          if (gdal.count(acronym) == 0) {
            EXPECT_EQ(value, L"") << acronym;
            return;
          }
          EXPECT_EQ(value, L"[" + pagestest::CMetresEcho::Fixed(std::stod(gdal.at(acronym)) * factor) + L"]") << acronym;
        };
        expect("HEIGHT", kHeight, 1.0);
        // VALNMR is stored in nautical miles of 1852 m.
        expect("VALNMR", kValnmr, 1852.0);
        if (gdal.count("VALNMR") != 0 && gdal.at("VALNMR") == "7") {
          ++valnmr7;
          // 7 * 1852 written out, so this check does not depend on the factor or on the helper
          // that formats the expected number.
          EXPECT_EQ(ValueOf(p.AttributeLine(light, key, kValnmr)), L"[12964.000000]");
        }
        // The period as the user's locale writes it, read back.
        const std::wstring period = ValueOf(p.AttributeLine(light, key, kSigper));
        if (gdal.count("SIGPER") == 0) {
          EXPECT_EQ(period, L"");
        } else {
          // On a shorter text size() - 2 would wrap around and substr would throw.
          ASSERT_GE(period.size(), 2u);
          EXPECT_EQ(period.substr(period.size() - 2), L" s");
          // Compared as numbers, because the two sides may spell one period differently, such as
          // "4" and "4.0".
          EXPECT_EQ(std::stod(plat::text::ToUtf8(period.substr(0, period.size() - 2))), std::stod(gdal.at("SIGPER")))
              << plat::text::ToUtf8(period);
        }
      });
  // Without a light of 7 miles in the list, the written-out check above would pass by never
  // running.
  EXPECT_GT(valnmr7, 0u);
}

}  // namespace attribute_lines_sample_test
