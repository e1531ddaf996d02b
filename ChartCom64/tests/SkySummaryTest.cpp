// The magnetic variation and system-of-marks paragraphs and the two
// sections of the front page over made-up one-level records of a made-up
// cell: the variation's parts and their links, the zero parts of the
// annual change dropped, the sections' fallbacks without a pick time or
// without features, equal texts once and a text contained in the next one
// left out, and the model's sentence at the pick with its note for a date
// beyond the models' span.
#include "pages/AstroEventsDescription.h"
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/PageText.h"
#include "senc/Senc.h"

#include <pvc/MagneticVariation.h>
#include <pvcui/BrgFormatter.h>
#include <qvx/HtmlText.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sky_summary_test {

using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;
using senc_iterator_test::Deg;
using senc_iterator_test::MakePoint;

constexpr uint16_t kEncHarbour = 0x0105;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

class MadeUpSky : public testing::Test {
protected:
  enum : uint32_t {
    kWestVariation = 1, kVariationOnly, kYearOnly, kIalaA, kIalaAAgain, kIalaAOriented, kIalaB,
  };

  void SetUp() override
  {
    const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(L"GB5X01SK", kEncHarbour, 51, 50, 1, 0);
    made.AddCellMakers(entry, {{0, [](const s57::CCellDirectoryEntry& e) {
                                  return senc_iterator_test::MakeCell(e, Features());
                                }}});
    made.senc.SaveDirectory();
    opened = std::make_shared<s57::CSenc>();
    opened->SetCellReader(made.Reader());
    opened->Open(made.senc.Folder(), false);
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override
  {
    processor.reset();
    opened->Close();
  }

  static senc_iterator_test::FeatureList Features()
  {
    const pvc::CGeoPos at(Deg(50.5), Deg(0.5));
    return {
        MakePoint(81, at, kWestVariation, {{176, "-4.5"}, {130, "2020"}, {173, "5"}}),
        MakePoint(81, at, kVariationOnly, {{176, "3"}, {173, "5"}}),
        MakePoint(81, at, kYearOnly, {{130, "2020"}, {173, "5"}}),
        MakePoint(306, at, kIalaA, {{109, "1"}}),
        MakePoint(306, at, kIalaAAgain, {{109, "1"}}),
        MakePoint(306, at, kIalaAOriented, {{109, "1"}, {117, "45"}}),
        MakePoint(306, at, kIalaB, {{109, "2"}}),
    };
  }

  // The records picked, at a time and position or without.
  std::vector<const CHtmlPresentation::SFeatureNode*> Pick(const std::vector<uint32_t>& fidns,
                                                           const pvc::CDateTime& when = pvc::CDateTime(),
                                                           const pvc::CGeoPoint& where = pvc::CGeoPoint())
  {
    std::vector<s57::SFeatureInfo> records;
    for (const uint32_t fidn : fidns) {
      s57::SFeatureInfo info;
      info.identifier = {key, s57::SFoid{550, fidn, 1}};
      info.drawnPrimitive = 1;
      records.push_back(info);
    }
    processor->ShowFeaturesAtPoint(records, opened, 0, 0, 0, when, where, false, false);
    std::vector<const CHtmlPresentation::SFeatureNode*> group;
    for (const auto& record : P().GetFeatures()) group.push_back(&record);
    return group;
  }
  CHtmlPresentation& P() { return processor->Presentation(); }
  std::wstring Paragraph(uint32_t fidn)
  {
    const CHtmlPresentation::SFeatureNode& record = *Pick({fidn}).front();
    const s57::CFeature* feature = P().FindRecordFeature(record);
    if (feature == nullptr) throw std::runtime_error("the record's feature is not found");
    return feature->ObjectCode() == 81 ? P().MagneticVariationParagraph(*feature, record, false)
                                       : P().NavigationalSystemParagraph(*feature, record, false);
  }

  const s57::SCellIdentifier key{L"GB5X01SK", kEncHarbour};
  senc_iterator_test::CMadeUpSenc made{"qv_sky_summary_made_up"};
  pagestest::CTestDataHome home;
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<s57::CSenc> opened;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

TEST_F(MadeUpSky, TheVariationParagraphsParts)
{
  const std::wstring label = L"<a href='clickevent:objclass:81,1'>Magnetic&nbsp;variation</a>";
  // -4.5 is 355.5: 4 degrees 30 minutes west; 5 minutes a year without its
  // zero degrees and seconds.
  const std::wstring west = Paragraph(kWestVariation);
  EXPECT_EQ(west.substr(0, west.find(L"&nbsp;&nbsp;&nbsp;<a")),
            label + L":  <a href='clickevent:attr:176,1'>4\u00B0&nbsp;30&#39;&nbsp;W</a>"
                    L" in <a href='clickevent:attr:130,1'>2020</a>"
                    L", changing by <a href='clickevent:attr:173,1'>05&#39;&nbsp;E</a> annually")
      << Narrow(west);
  // The "..." link follows.
  EXPECT_NE(west.find(L">...</a>"), std::wstring::npos);
  // Without RYRMGV neither year nor change; without VALMAG nothing more.
  const std::wstring only = Paragraph(kVariationOnly);
  EXPECT_EQ(only.substr(0, only.find(L"&nbsp;&nbsp;&nbsp;<a")),
            label + L":  <a href='clickevent:attr:176,1'>3\u00B0&nbsp;00&#39;&nbsp;E</a>")
      << Narrow(only);
  const std::wstring year = Paragraph(kYearOnly);
  EXPECT_EQ(year.substr(0, year.find(L"&nbsp;&nbsp;&nbsp;<a")), label) << Narrow(year);
}

TEST_F(MadeUpSky, TheSystemOfMarksParagraph)
{
  const std::wstring label =
      L"<a href='clickevent:objclass:306,1'>Navigational&nbsp;system&nbsp;of&nbsp;marks</a>:&nbsp;&nbsp;&nbsp;";
  const std::wstring a = Paragraph(kIalaA);
  EXPECT_EQ(a.substr(0, a.find(L"&nbsp;&nbsp;&nbsp;<a")), label + L"<b>IALA A</b>") << Narrow(a);
  const std::wstring oriented = Paragraph(kIalaAOriented);
  EXPECT_EQ(oriented.substr(0, oriented.find(L"&nbsp;&nbsp;&nbsp;<a")),
            label + L"<b>IALA A</b>&nbsp;&nbsp;&nbsp;<b>045\u00B0</b>")
      << Narrow(oriented);
}

TEST_F(MadeUpSky, TheSystemOfMarksSection)
{
  EXPECT_EQ(P().NavigationalSystemSection({}), L"Navigational system of marks not known<br />");
  // Equal texts once; "IALA A" is contained in "IALA A 045°", which follows
  // it in key order, and is left out; "IALA B" stays.
  const std::wstring section = P().NavigationalSystemSection(Pick({kIalaB, kIalaA, kIalaAAgain, kIalaAOriented}));
  const std::wstring plain = s57::HtmlToPlainText(section);
  EXPECT_EQ(plain, L"Navigational system of marks:   IALA A   045\u00B0   ...\n"
                   L"Navigational system of marks:   IALA B   ...")
      << Narrow(plain);
  EXPECT_EQ(section.substr(section.size() - 6), L"<br />");
}

TEST_F(MadeUpSky, TheSkySummaryWithAndWithoutAPickTime)
{
  // Without a time: the features' texts once each, else "not known".
  EXPECT_EQ(P().AstroSummarySection({}), L"Magnetic variation not known<br />");
  const auto twice = Pick({kWestVariation, kWestVariation});
  const std::wstring one = P().AstroSummarySection({twice[0]});
  EXPECT_EQ(P().AstroSummarySection(twice), one);
  EXPECT_EQ(one.substr(one.size() - 6), L"<br />");
  EXPECT_EQ(one.find(L"astro'"), std::wstring::npos);

  // With a time and position: the model's sentence for an empty group, the
  // next twilight and the link to the astro page.
  const pvc::CGeoPoint where(50.5, 0.5);
  for (const int year : {2026, 2030}) {
    const pvc::CDateTime when = pvc::CDateTime::FromUtcFields(year, 1, 10, 3);
    Pick({}, when, where);
    const std::wstring text = P().AstroSummarySection({});
    std::wstring variation;
    pvcui::FormatRelBrg(pvc::CMagneticVariation(when, where).GetVariation().Degrees(), variation,
                        pvcui::CBrgFmtRelMinutes(true, 15));
    EXPECT_EQ(text.rfind(L"Magnetic variation " + EscapeHtml(variation) + L" changing by ", 0), 0u) << Narrow(text);
    EXPECT_EQ(text.find(s57::kExtrapolatedVariationNote) != std::wstring::npos, year == 2030) << Narrow(text);
    EXPECT_NE(text.find(L"<br />Nautical Sun Rise at "), std::wstring::npos) << Narrow(text);
    EXPECT_NE(text.find(L" today.&nbsp;&nbsp;&nbsp;<a href='clickevent:astro'>more</a><br />"), std::wstring::npos)
        << Narrow(text);
  }
  // With a feature the model says nothing.
  const auto group = Pick({kWestVariation}, pvc::CDateTime::FromUtcFields(2026, 1, 10, 3), where);
  const std::wstring featured = P().AstroSummarySection(group);
  EXPECT_EQ(featured.rfind(L"<a href='clickevent:objclass:81,1'>", 0), 0u) << Narrow(featured);
  EXPECT_EQ(featured.find(L"changing by", featured.find(L"annually") + 1), std::wstring::npos);

  // At Tromso in midsummer there is no nautical twilight.
  Pick({}, pvc::CDateTime::FromUtcFields(2026, 6, 21, 12), pvc::CGeoPoint(69.65, 18.96));
  EXPECT_NE(P().AstroSummarySection({}).find(L"<br />No nautical sun rise or sun set today.&nbsp;"),
            std::wstring::npos);
}

}  // namespace sky_summary_test
