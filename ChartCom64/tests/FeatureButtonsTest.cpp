// The buttons of the feature paragraphs over made-up features of a made-up
// harbour cell: highlight pictures drawn once per kind in the highlight
// colour (and looked at as PNG copies), pressed while the feature is
// highlighted, none while the buttons are off; the viewing and text group
// buttons with the groups of the edition 4.0 library's look-up entries
// (LUPT BOYLAT: LUCM 27010, TE of OBJNAM in text group 21; LUPT BRIDGE
// points: LUCM 1); the register's cached pictures.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/HtmlFragments.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"
#include "preslib/PresentationLibraries.h"
#include "senc/Senc.h"

#include <s57/model/Cell.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>

#include "PaletteTestSupport.h"
#include "PagesTestSupport.h"
#include "PresLibLookupTextSupport.h"
#include "SencIteratorTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace feature_buttons_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;
using senc_iterator_test::Deg;
using senc_iterator_test::MakePoint;

constexpr uint16_t kEncHarbour = 0x0105;
constexpr uint32_t kGreen = 0xFF00FF00u;

std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }

// The attributes of the page's img elements as a browser reads them.
std::vector<std::map<std::string, std::string>> Images(const std::wstring& html)
{
  const std::string page = Narrow(L"<html><body><p>" + html + L"</p></body></html>");
  htmlDocPtr document = htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", "UTF-8",
                                       HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  std::vector<std::map<std::string, std::string>> images;
  std::vector<xmlNodePtr> stack{xmlDocGetRootElement(document)};
  while (!stack.empty()) {
    xmlNodePtr node = stack.back();
    stack.pop_back();
    if (node == nullptr) continue;
    if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>("img")) == 0) {
      std::map<std::string, std::string> attributes;
      for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next) {
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
        attributes[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
      }
      images.push_back(attributes);
    }
    for (xmlNodePtr child = node->last; child != nullptr; child = child->prev) stack.push_back(child);
  }
  xmlFreeDoc(document);
  return images;
}

// The path of a file URL the pages write.
std::wstring PathOfUrl(const std::string& url)
{
  EXPECT_EQ(url.rfind("file://", 0), 0u) << url;
  std::string path;
  for (size_t i = 7; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      path.push_back(static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      path.push_back(url[i]);
    }
  }
  return plat::text::FromUtf8(path);
}

struct SRgb {
  int r, g, b;
};
SRgb PixelOf(const plat::gdi::Bitmap& bitmap, int x, int y)
{
  plat::gdi::ARGB c = 0;
  bitmap.GetPixel(x, y, c);
  return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}
std::unique_ptr<plat::gdi::Bitmap> Decode(const std::wstring& path)
{
  plat::gdi::Status status{};
  auto bitmap = plat::gdi::Bitmap::FromFile(Narrow(path), status);
  if (!bitmap || bitmap->Width() != 16 || bitmap->Height() != 16) throw std::runtime_error("no 16 x 16 picture");
  return bitmap;
}

// The picture eight times its size as PNG in a folder outside the sources,
// to be looked at.
void SaveEnlarged(const plat::gdi::Bitmap& picture, const std::string& name)
{
  const fs::path folder = fs::path(testing::TempDir()) / "qv_feature_buttons";
  fs::create_directories(folder);
  plat::gdi::Bitmap large(128, 128, plat::gdi::PixelFormat::Argb32);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      plat::gdi::ARGB c = 0;
      picture.GetPixel(x / 8, y / 8, c);
      large.SetPixel(x, y, c | 0xFF000000u);
    }
  EXPECT_EQ(large.SavePng((folder / (name + ".png")).string()), plat::gdi::Status::Ok);
}

class MadeUpButtons : public testing::Test {
protected:
  enum : uint32_t { kBuoy = 1, kOtherBuoy, kBridge, kCable, kDepthArea, kUnnamedBuoy, kPile };

  static void SetUpTestSuite()
  {
    palette_test_support::UseTestMachineRegistry();
    s57test::SLookupMonitor monitor;
    const fs::path file = fs::path(QV_SHARED_DATA) / "s52" / "PresLib_e4.0.0.dai";
    libraries = new std::shared_ptr<const s57::CPresentationLibraries>(
        std::make_shared<s57::CPresentationLibraries>(8, monitor.monitor, 0, plat::text::FromUtf8(file.string())));
  }
  static void TearDownTestSuite()
  {
    delete libraries;
    libraries = nullptr;
  }

  void SetUp() override
  {
    const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(L"GB5X01SW", kEncHarbour, 51, 50, 1, 0);
    made.AddCell(entry, {{0, [] {
                            const pvc::CGeoPos at(Deg(50.5), Deg(0.5));
                            return senc_iterator_test::FeatureList{
                                MakePoint(17, at, kBuoy, {{4, "1"}, {75, "3,4,3"}, {116, "No 6"}}),
                                MakePoint(17, at, kOtherBuoy, {{4, "2"}, {75, "4,3,4"}, {116, "No 7"}}),
                                MakePoint(11, at, kBridge),
                                MakePoint(21, at, kCable),  // picked where it is drawn as a line
                                senc_iterator_test::MakeArea(42, {{87, "5"}, {88, "10"}},
                                                             senc_iterator_test::Rect(50.6, 50.4, 0.6, 0.4), kDepthArea),
                                MakePoint(17, at, kUnnamedBuoy, {{4, "1"}, {75, "3,4,3"}}),
                                MakePoint(90, at, kPile, {{116, "Old pile"}}),  // PILPNT
                            };
                          }}});
    // The same pile in a cell of an AML product (51).
    made.AddCell(sencstatetest::CTestSenc::Entry(L"GB5X01AM", 0x3305, 51, 50, 1, 0),
                 {{0, [] {
                     return senc_iterator_test::FeatureList{
                         MakePoint(90, pvc::CGeoPos(Deg(50.5), Deg(0.5)), kPile, {{116, "Old pile"}})};
                   }}});
    made.senc.SaveDirectory();
    opened = std::make_shared<s57::CSenc>();
    opened->SetCellReader(made.Reader());
    opened->Open(made.senc.Folder(), false);
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                  *libraries, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override
  {
    processor.reset();
    opened->Close();
  }

  static s57::SFeatureInfo Record(uint32_t fidn, int32_t drawn, int32_t reason = 0, uint16_t product = kEncHarbour)
  {
    s57::SFeatureInfo info;
    info.identifier = {s57::SCellIdentifier(product == kEncHarbour ? L"GB5X01SW" : L"GB5X01AM", product),
                       s57::SFoid{550, fidn, 1}};
    info.drawnPrimitive = drawn;
    info.invisibilityReason = reason;
    return info;
  }
  void Pick(const std::vector<s57::SFeatureInfo>& records, uint32_t colour)
  {
    processor->ShowFeaturesAtPoint(records, opened, 0, colour, 0, pvc::CDateTime::Now(), pvc::CGeoPoint(50.5, 0.5),
                                   false, false);
  }
  CHtmlPresentation& P() { return processor->Presentation(); }
  const s57::CFeature& F(const CHtmlPresentation::SFeatureNode& record)
  {
    const s57::CFeature* f = P().FindRecordFeature(record);
    if (f == nullptr) throw std::runtime_error("the record's feature is not found");
    return *f;
  }
  std::wstring Highlight(size_t i)
  {
    const CHtmlPresentation::SFeatureNode& record = P().GetFeatures().at(i);
    return P().HighlightButton(F(record), record, true);
  }
  std::wstring Groups(size_t i)
  {
    const CHtmlPresentation::SFeatureNode& record = P().GetFeatures().at(i);
    return P().ViewingGroupButton(F(record), record.identifier.cell) +
           P().TextGroupButton(F(record), record.identifier.cell);
  }
  // The single picture of a button.
  std::map<std::string, std::string> Image(const std::wstring& html)
  {
    const auto images = Images(html);
    EXPECT_EQ(images.size(), 1u) << Narrow(html);
    return images.empty() ? std::map<std::string, std::string>() : images.front();
  }

  static std::shared_ptr<const s57::CPresentationLibraries>* libraries;
  senc_iterator_test::CMadeUpSenc made{"qv_feature_buttons_made_up"};
  pagestest::CTestDataHome home;
  std::shared_ptr<s57::CSenc> opened;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
};

std::shared_ptr<const s57::CPresentationLibraries>* MadeUpButtons::libraries = nullptr;

TEST_F(MadeUpButtons, HighlightPicturesAreDrawnOncePerKind)
{
  // Two points, the area picked on its boundary, a line, the area, and a
  // buoy whose viewing group is hidden.
  Pick({Record(kBuoy, 1), Record(kOtherBuoy, 1), Record(kDepthArea, 2), Record(kCable, 2), Record(kDepthArea, 3),
        Record(kUnnamedBuoy, 0, 1)},
       kGreen);
  std::vector<std::wstring> paths;
  for (size_t i = 0; i < 6; ++i) {
    const std::wstring button = Highlight(i);
    EXPECT_EQ(button.rfind(L"&nbsp;&nbsp;&nbsp;<img ", 0), 0u) << Narrow(button);
    const auto image = Image(button);
    EXPECT_EQ(image.at("class"), "HighlightButtonRaisedFmt");
    EXPECT_EQ(image.at("title"), "Click to highlight this feature on the chart");
    // The argument names the record inside the script's string.
    EXPECT_EQ(image.at("onclick"), "javascript:PressButton(this,'" +
                                       Narrow(s57::EscapeScriptString(s57::NodeArgument(P().GetFeatures()[i], L""))) +
                                       "');");
    paths.push_back(PathOfUrl(image.at("src")));
  }
  EXPECT_EQ(paths[0], paths[1]) << "two points share a picture";
  EXPECT_EQ(paths[2], paths[3]) << "the boundary is a line";
  EXPECT_NE(paths[0], paths[2]);
  EXPECT_NE(paths[4], paths[0]);
  EXPECT_NE(paths[4], paths[2]);
  EXPECT_NE(paths[5], paths[0]) << "a record drawn not at all has the kind of no geometry";
  EXPECT_EQ(P().CachedButtonImage(3), paths[0]);
  EXPECT_EQ(P().CachedButtonImage(2), paths[2]);
  EXPECT_EQ(P().CachedButtonImage(1), paths[4]);
  EXPECT_EQ(P().CachedButtonImage(0), paths[5]);
  EXPECT_EQ(P().CachedButtonImage(4), L"") << "no group picture asked for";
  EXPECT_EQ(P().GetTemporaryFiles().size(), 4u);

  // The pictures in the highlight colour on the button face: a square
  // outline filled lighter than the face, a stroke rising to the right, a
  // pentagon; the hidden buoy's drawn as its point geometry.
  const struct {
    size_t record;
    const char* name;
    int x, y;         // on the outline or stroke
    int fx, fy;       // inside the shape (the stroke: beside it)
  } pictures[] = {
      {0, "hl_point", 3, 7, 7, 7},
      {2, "hl_line", 7, 7, 2, 2},
      {4, "hl_area", 1, 1, 8, 7},
      {5, "hl_nogeo", 12, 8, 7, 7},
  };
  for (const auto& p : pictures) {
    const auto picture = Decode(paths[p.record]);
    SaveEnlarged(*picture, p.name);
    const SRgb edge = PixelOf(*picture, p.x, p.y);
    EXPECT_GT(edge.g, edge.r + 60) << p.name << " " << edge.r << "," << edge.g << "," << edge.b;
    EXPECT_GT(edge.g, edge.b + 60) << p.name;
    const SRgb fill = PixelOf(*picture, p.fx, p.fy);
    EXPECT_GT(fill.r, 0xE0) << p.name << " " << fill.r << "," << fill.g << "," << fill.b;
    EXPECT_LT(std::abs(fill.r - fill.b), 16) << p.name;
    // A corner far from every shape keeps the button face.
    const SRgb corner = PixelOf(*picture, 15, 15);
    EXPECT_NEAR(corner.r, 0xF0, 12) << p.name;
    EXPECT_NEAR(corner.g, 0xF0, 12) << p.name;
  }
  // A new pick draws afresh.
  Pick({Record(kBuoy, 1)}, kGreen);
  EXPECT_EQ(P().CachedButtonImage(3), L"");
  EXPECT_FALSE(fs::exists(Narrow(paths[0])));
}

TEST_F(MadeUpButtons, AHighlightedFeatureIsPressedAndButtonsNeedAColourAbove0x10)
{
  Pick({Record(kBuoy, 1), Record(kOtherBuoy, 1)}, kGreen);
  const std::wstring argument = s57::NodeArgument(P().GetFeatures()[0], L"");
  EXPECT_EQ(processor->ProcessEvent(L"highlight:" + argument), mfcx::SHA_UpdatePages);
  EXPECT_EQ(Image(Highlight(0)).at("class"), "HighlightButtonPressedFmt");
  EXPECT_EQ(Image(Highlight(1)).at("class"), "HighlightButtonRaisedFmt");
  processor->ProcessEvent(L"unhighlight:" + argument);
  EXPECT_EQ(Image(Highlight(0)).at("class"), "HighlightButtonRaisedFmt");
  const CHtmlPresentation::SFeatureNode& record = P().GetFeatures()[0];
  EXPECT_EQ(P().HighlightButton(F(record), record, false), L"") << "not asked for";

  for (const uint32_t colour : {0x10FF0000u, 0x0000FF00u, 0u}) {
    Pick({Record(kBuoy, 1)}, colour);
    EXPECT_EQ(Highlight(0), L"") << std::hex << colour;
    EXPECT_EQ(Groups(0), L"");
    EXPECT_TRUE(P().GetTemporaryFiles().empty());
  }
  Pick({Record(kBuoy, 1)}, 0x11000000u);
  EXPECT_NE(Highlight(0), L"");
}

TEST_F(MadeUpButtons, GroupButtonsCarryTheGroupsOfTheLookUpEntry)
{
  Pick({Record(kBuoy, 1), Record(kOtherBuoy, 1), Record(kBridge, 1), Record(kUnnamedBuoy, 1)}, kGreen);
  const auto buoy = Images(Groups(0));
  ASSERT_EQ(buoy.size(), 2u) << Narrow(Groups(0));
  EXPECT_EQ(buoy[0].at("onclick"), "javascript:ClickButton(this,'showviewinggroup:27010');");
  EXPECT_EQ(buoy[0].at("title"), "Click to display the viewing group for this feature");
  EXPECT_EQ(buoy[1].at("onclick"), "javascript:ClickButton(this,'showtextgroup:21');");
  EXPECT_EQ(buoy[1].at("title"), "Click to display the text group for this feature");
  for (const auto& image : buoy) EXPECT_EQ(image.at("class"), "HighlightButtonRaisedFmt");
  EXPECT_EQ(Groups(0).rfind(L"&nbsp;<img ", 0), 0u);

  // The same kinds for the other buoy: the same files.
  const auto other = Images(Groups(1));
  ASSERT_EQ(other.size(), 2u);
  EXPECT_EQ(other[0].at("src"), buoy[0].at("src"));
  EXPECT_EQ(other[1].at("src"), buoy[1].at("src"));
  EXPECT_NE(buoy[0].at("src"), buoy[1].at("src"));
  EXPECT_EQ(PathOfUrl(buoy[0].at("src")), P().CachedButtonImage(4));
  EXPECT_EQ(PathOfUrl(buoy[1].at("src")), P().CachedButtonImage(5));

  // A bridge's entry is in viewing group 1: no buttons. A buoy without a
  // name writes no text: its viewing group alone.
  EXPECT_EQ(Groups(2), L"");
  const auto unnamed = Images(Groups(3));
  ASSERT_EQ(unnamed.size(), 1u);
  EXPECT_EQ(unnamed[0].at("onclick"), "javascript:ClickButton(this,'showviewinggroup:27010');");

  // The pictures: the eye and the letter on the button face.
  for (const auto& [kind, name] : {std::pair{4, "viewinggroup"}, std::pair{5, "textgroup"}}) {
    const auto picture = Decode(P().CachedButtonImage(kind));
    SaveEnlarged(*picture, name);
    const SRgb corner = PixelOf(*picture, 0, 15);
    EXPECT_NEAR(corner.r, 0xF0, 12) << name;
    const SRgb ink = kind == 4 ? PixelOf(*picture, 7, 7) : PixelOf(*picture, 5, 6);
    EXPECT_LT(ink.r, 0x80) << name << " " << ink.r << "," << ink.g << "," << ink.b;
  }
  // The paragraph of the buoy carries its three buttons in order.
  const CHtmlPresentation::SFeatureNode& record = P().GetFeatures()[0];
  const auto all = Images(P().FeatureParagraph(F(record), record, true));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].at("title"), "Click to highlight this feature on the chart");
  EXPECT_EQ(all[1].at("onclick"), buoy[0].at("onclick"));
  EXPECT_EQ(all[2].at("onclick"), buoy[1].at("onclick"));
}

TEST_F(MadeUpButtons, AnAmlProductTakesTheSecondLibrary)
{
  // The pair of type 10 imports the file twice: a base without the added
  // object name texts, and a second with them. The pile's entry draws a
  // symbol alone, so only the second library writes its name.
  palette_test_support::UseTestMachineRegistry();
  s57test::SLookupMonitor monitor;
  const fs::path file = fs::path(QV_SHARED_DATA) / "s52" / "PresLib_e4.0.0.dai";
  const auto pair =
      std::make_shared<s57::CPresentationLibraries>(10, monitor.monitor, 0, plat::text::FromUtf8(file.string()));
  ASSERT_NE(pair->GetSecond(), nullptr);
  processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr, pair,
                                                                nullptr, nullptr, nullptr, nullptr);
  Pick({Record(kPile, 1), Record(kPile, 1, 0, 0x3305)}, kGreen);
  const std::wstring enc = Groups(0), aml = Groups(1);
  EXPECT_EQ(enc.find(L"showtextgroup:"), std::wstring::npos) << Narrow(enc);
  EXPECT_NE(aml.find(L"showtextgroup:"), std::wstring::npos) << Narrow(aml);
  EXPECT_NE(enc.find(L"showviewinggroup:"), std::wstring::npos) << Narrow(enc);

  // Without a second library the base serves the AML cell too.
  processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                *libraries, nullptr, nullptr, nullptr, nullptr);
  Pick({Record(kPile, 1, 0, 0x3305)}, kGreen);
  EXPECT_NE(Groups(0).find(L"showtextgroup:"), std::wstring::npos) << "the base of type 8 adds the names";
}

TEST_F(MadeUpButtons, WithoutLibrariesOrButtonsNoGroupPictureIsWritten)
{
  // Buttons off: the buoy's paragraph has none, and no file is made.
  Pick({Record(kBuoy, 1), Record(kOtherBuoy, 1)}, 0);
  const CHtmlPresentation::SFeatureNode& record = P().GetFeatures()[0];
  EXPECT_TRUE(Images(P().FeatureParagraph(F(record), record, true)).empty());
  EXPECT_TRUE(Images(P().LandAreaParagraph(F(record), record, true)).empty());
  EXPECT_TRUE(P().GetTemporaryFiles().empty());
  EXPECT_TRUE(fs::is_empty(Narrow(P().GetTemporaryFolder().AsString())));

  // No presentation libraries: the highlight button alone.
  processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr);
  Pick({Record(kBuoy, 1)}, kGreen);
  EXPECT_EQ(Groups(0), L"");
  EXPECT_EQ(Images(P().RecordButtons(F(P().GetFeatures()[0]), P().GetFeatures()[0], true)).size(), 1u);
}

TEST_F(MadeUpButtons, CachedFeaturePicturesAreFoundNotMade)
{
  Pick({Record(kBuoy, 1), Record(kOtherBuoy, 1)}, kGreen);
  const CHtmlPresentation::SFeatureNode& first = P().GetFeatures()[0];
  EXPECT_EQ(P().CachedFeatureImage(1, first), L"");
  EXPECT_TRUE(P().GetTemporaryFiles().empty()) << "asking registers nothing";
  const std::wstring light = P().FeatureImageFile(1, first);
  EXPECT_EQ(P().CachedFeatureImage(1, first), light);
  EXPECT_EQ(P().CachedFeatureImage(0, first), L"");
  EXPECT_EQ(P().CachedFeatureImage(1, P().GetFeatures()[1]), L"");
  EXPECT_EQ(P().CachedButtonImage(99), L"");
  // An icon of an unknown kind has the empty key, which is then found.
  const std::wstring unknown = P().IconFile(99);
  EXPECT_EQ(P().CachedButtonImage(-1), unknown);
}

}  // namespace feature_buttons_test
