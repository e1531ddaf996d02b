// The notes files of real cells on the pages: the harbour cell US5HA24M
// imported from its exchange set and the bay cell US4MD81M installed as a
// cell file, each with its .TXT notes copied into the cell's auxiliary
// folder by the importer. The caution and restricted areas show their
// INFORM and their files' text, the nautical publication its excerpt and,
// through "more", the whole file.
#include "pages/FeatureFiles.h"
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/HtmlFragments.h"
#include "pages/NodeArgument.h"
#include "pages/OpenFeatureFile.h"
#include "pages/PageText.h"
#include "senc/Senc.h"

#include <qvx/HtmlText.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace notes_pages_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;

constexpr uint16_t kHarbour = 0x0105;
constexpr uint16_t kApproach = 0x0104;
constexpr uint32_t kCtnare = 27;
constexpr uint32_t kResare = 112;
constexpr uint32_t kMnpub = 305;
constexpr uint16_t kInform = 102;
constexpr uint16_t kTxtdsc = 158;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

// The bytes of a sample notes file as the page shows them: escaped, CR
// dropped, LF a break.
std::wstring SampleText(const std::string& cell, const std::string& file)
{
  const fs::path path = fs::path(QV_SHARED_DATA) / "s57" / ("noaa_" + cell) / cell / file;
  return s57::PlainTextToHtml(EscapeHtml(s57::ReadTextFile(plat::text::FromUtf8(path.string()))));
}

class SampleNotes : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    senc = new sencstatetest::CTestSenc("qv_notes_pages_sample");
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57";
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds(
        {"import", senc->Path().string(), (data / "noaa_US5HA24M").string()}));
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds(
        {"cellfile", senc->Path().string(), (data / "noaa_US4MD81M" / "US4MD81M" / "US4MD81M.000").string()}));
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
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override
  {
    processor.reset();
    opened->Close();
  }

  // Picks the features of the class in the cell (those naming the file
  // when one is given) and returns how many there are.
  size_t PickClass(const wchar_t* cellName, uint16_t product, uint32_t objectClass, const std::wstring& file = L"")
  {
    const s57::SCellIdentifier cell(cellName, product);
    const auto state = opened->GetState();
    s57::CSencState::CCellSlot* slot = state->FindSlot(cell);
    if (slot == nullptr) return 0;
    slot->Pin(*state, 0);
    std::vector<s57::SFeatureInfo> records;
    if (const s57::CCell* loaded = slot->GetCell(*state, 0))
      for (const s57::CFeature* f : loaded->GetDiscreteFeatures()) {
        std::wstring value;
        if (f->ObjectCode() != objectClass || (!file.empty() && !(f->FindAttribute(kTxtdsc, value) && value == file)))
          continue;
        s57::SFeatureInfo info;
        info.identifier = {cell, f->Foid()};
        info.drawnPrimitive = 3;
        records.push_back(info);
      }
    processor->ShowFeaturesAtPoint(records, opened, 0, 0xFF000000u, 0, pvc::CDateTime::Now(),
                                   pvc::CGeoPoint(20.9, -156.7), false, false);
    slot->Unpin(*state, 0);
    return records.size();
  }
  CHtmlPresentation& P() { return processor->Presentation(); }
  const s57::CFeature& F(const CHtmlPresentation::SFeatureNode& record) { return *P().FindRecordFeature(record); }
  std::wstring Page(const std::wstring& url) { return processor->GetPage(url)->GetText(); }
  std::wstring Aux(const CHtmlPresentation::SFeatureNode& record, const std::wstring& name)
  {
    return s57::AuxiliaryFolderOfCell(*opened->GetState(), record.identifier.cell).AsString() + name;
  }

  static sencstatetest::CTestSenc* senc;
  pagestest::CTestDataHome home;
  std::shared_ptr<s57::CSenc> opened;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

sencstatetest::CTestSenc* SampleNotes::senc = nullptr;

TEST_F(SampleNotes, TheHarbourCautionAreaShowsItsInformAndItsFile)
{
  ASSERT_EQ(PickClass(L"US5HA24M", kHarbour, kCtnare, L"US5HA24D.TXT"), 1u);
  const CHtmlPresentation::SFeatureNode& record = P().GetFeatures()[0];
  const s57::CFeature& area = F(record);
  ASSERT_EQ(s57::GetTextAttribute(area, kInform), L"Submerged submarine operating area");
  // SCAMIN is its one attribute line, shown with the meta attributes.
  P().SetDisplaySwitches(false, true, false);
  const std::wstring page = Page(L"ctnare:" + s57::NodeArgument(record, L""));
  const std::wstring file = SampleText("US5HA24M", "US5HA24D.TXT");
  ASSERT_NE(file.find(L"Submerged submarine operations"), std::wstring::npos);
  // The title, the attribute lines, INFORM (the file does not begin with
  // it), then the file's text.
  const size_t title = page.find(P().FeatureTitle(area, 1, 0));
  const std::wstring attributeLines = P().AttributeLines(area, record.identifier.cell);
  ASSERT_NE(attributeLines.find(L"Scale&nbsp;minimum</a> : 1:"), std::wstring::npos) << Narrow(attributeLines);
  const size_t lines = page.find(attributeLines);
  const size_t inform = page.find(L"Submerged submarine operating area<br />" + file);
  EXPECT_NE(title, std::wstring::npos);
  EXPECT_NE(lines, std::wstring::npos);
  ASSERT_NE(inform, std::wstring::npos) << Narrow(page);
  EXPECT_LT(title, lines);
  EXPECT_LT(lines, inform);
  EXPECT_EQ(page, Page(L"resare:" + s57::NodeArgument(record, L"")));
}

TEST_F(SampleNotes, TheHarbourRestrictedAreaShowsItsFileWithoutCarriageReturns)
{
  ASSERT_EQ(PickClass(L"US5HA24M", kHarbour, kResare, L"US5HA24C.TXT"), 1u);
  const CHtmlPresentation::SFeatureNode& record = P().GetFeatures()[0];
  const std::wstring page = Page(L"resare:" + s57::NodeArgument(record, L""));
  const std::wstring file = SampleText("US5HA24M", "US5HA24C.TXT");
  EXPECT_NE(file.find(L"Navigation regulations are published in Chapter 2"), std::wstring::npos);
  EXPECT_NE(page.find(file), std::wstring::npos) << Narrow(page);
  EXPECT_EQ(file.find(L'\r'), std::wstring::npos);
  EXPECT_NE(file.find(L"Honolulu, Hawaii.<br />Refer to"), std::wstring::npos) << "a CR LF end is one break";
  EXPECT_NE(page.find(P().FeatureTitle(F(record), 1, 0)), std::wstring::npos);
}

TEST_F(SampleNotes, ThePublicationNotesShowTheBeginningAndMoreShowsTheWholeFile)
{
  ASSERT_EQ(PickClass(L"US5HA24M", kHarbour, kMnpub, L"US5HA24A.TXT"), 1u);
  const CHtmlPresentation::SFeatureNode& record = P().GetFeatures()[0];
  const s57::CFeature& publication = F(record);
  const std::wstring path = Aux(record, L"US5HA24A.TXT");
  ASSERT_EQ(fs::file_size(Narrow(path)), 2943u);
  const std::wstring notes = P().NotesParagraph(publication, record);
  const std::wstring more = L"notes:" + s57::NodeArgument(record, path);
  // "NOAA ENC®." with its point trimmed at the cut, and the next two lines.
  EXPECT_EQ(notes, L"NOAA ENC\u00AE<br />NATIONAL OCEANIC AND ATMOSPHERIC ADMINISTRATION<br />US2HA08M - APPROACHES "
                   L"TO LAHAINA...&nbsp;&nbsp;" +
                       s57::ClickEventLink(L"more", more))
      << Narrow(notes);
  const std::wstring page = Page(more);
  EXPECT_EQ(page, P().FramePage(P().FeatureTitle(publication, 1, 0) + L"<br />" + SampleText("US5HA24M", "US5HA24A.TXT"),
                                true));
  EXPECT_NE(page.find(L"WARNING \u2013 PRUDENT MARINER"), std::wstring::npos) << "the file's code page decoded";
}

TEST_F(SampleNotes, TheBayCautionAreasShowTheirFile)
{
  // 12 of the bay cell's 55 caution areas name US4MD81D.TXT.
  ASSERT_EQ(PickClass(L"US4MD81M", kApproach, kCtnare), 55u);
  ASSERT_EQ(PickClass(L"US4MD81M", kApproach, kCtnare, L"US4MD81D.TXT"), 12u);
  const std::wstring file = SampleText("US4MD81M", "US4MD81D.TXT");
  ASSERT_NE(file.find(L"CAUTION - FISH TRAP AREAS AND STRUCTURES"), std::wstring::npos);
  for (const CHtmlPresentation::SFeatureNode& record : P().GetFeatures()) {
    const std::wstring page = Page(L"ctnare:" + s57::NodeArgument(record, L""));
    EXPECT_NE(page.find(file), std::wstring::npos) << Narrow(page);
    EXPECT_NE(page.find(P().FeatureTitle(F(record), 1, 0)), std::wstring::npos);
  }
}

}  // namespace notes_pages_sample_test
