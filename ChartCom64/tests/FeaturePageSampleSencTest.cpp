// The feature page over SENCs installed by the importer's tool from the
// harbour cell US5HA24M and the ECDIS Chart 1 set, and over a made-up cell
// whose feature carries markup in its name; the picture files of a pick
// (the same key gives the same file until the next pick); the notes files
// of the harbour cell as its auxiliary folder holds them; and a feature page
// rendered by a real browser.
//
// FOIDs and values come from GDAL's listings of the sample cells:
//   ogrinfo -ro -q US5HA24M.000 LIGHTS -where "FIDN=1184230191"
//     AGEN 550, FIDN 1184230191, FIDS 103, SECTR1 333, SECTR2 142
//   ogrinfo -ro -q AA4C1XMS.000 NEWOBJ   (OGRFeature(NEWOBJ):280)
//     AGEN 1810, FIDN -363475922 (0xEA55CC2E), FIDS 286,
//     SYMINS "SY(BRTHNO01);SY(BCNCAR01);TX('V-AIS',3,2,2,'15110',2,0,CHMGD,11)"
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/HtmlPresentation.h"
#include "pages/NodeArgument.h"
#include "pages/PageText.h"
#include "senc/Senc.h"
#include "senc/SencIteratorLookup.h"

#include <env/ContextScope.h>
#include <file/FileName.h>
#include <qvx/HtmlText.h>
#include <s57/catalogue/ProductAndUsage.h>
#include <s57/model/Feature.h>

#include <plat/Locale.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace feature_page_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;

// Product and usage as one number, the form SProductAndUsage::FromValue takes. It is part of the
// cell identifier, so a record has to carry the value its cell has in the SENC, not just the right
// cell name.
constexpr uint16_t kHarbour = 0x0105;
constexpr uint16_t kChart1Approach = 0x0104;
const s57::SFoid kSectorLight{550, 1184230191, 103};
// SFoid takes agency, FIDN and FIDS in that order. The FIDN is written unsigned here, while
// ogrinfo prints it signed: 4294967296 - 363475922 = 3931491374 = 0xEA55CC2E.
const s57::SFoid kVirtualCardinal{1810, 0xEA55CC2Eu, 286};
// S-57 catalogue codes: object class 74 is LNDMRK and attribute 116 is OBJNAM. The made-up cell
// needs both to give its area a name.
constexpr uint16_t kLndmrk = 74;
constexpr uint16_t kObjnam = 116;

// Nothing here checks that the cell or the feature exists. The tests rely on that to pick a FOID
// the cell lacks and a cell name the SENC lacks.
s57::SFeatureInfo Record(const std::wstring& cell, uint16_t productAndUsage, const s57::SFoid& foid)
{
  s57::SFeatureInfo info;
  info.identifier = {s57::SCellIdentifier(cell, productAndUsage), foid};
  info.drawnPrimitive = 1;
  return info;
}

// All ten collaborators are null, so the processor is fit only for what these tests drive: a pick,
// its presentation and the feature pages. A test that takes another path may need real ones.
std::unique_ptr<CFeaturePropertiesHtmlProcessor> MakeProcessor()
{
  return std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr);
}

// Each call starts a new pick, which replaces the features and deletes the picture files of the
// one before. The position is the same for all tests, even for the made-up cell near 50 degrees
// north: the records decide what is picked, not the point.
void Pick(CFeaturePropertiesHtmlProcessor& processor, const std::vector<s57::SFeatureInfo>& records,
          const std::shared_ptr<s57::CSenc>& senc)
{
  processor.ShowFeaturesAtPoint(records, senc, 0, 0xFF000000u, 0, pvc::CDateTime::Now(),
                                pvc::CGeoPoint(20.87, -156.68), false, false);
}

// Needs a pick first: at() throws if there is no record of that number. The page is asked for as a
// link in a page would ask for it, by "feature:" or "featureg:" followed by the node's argument.
std::wstring FeaturePageOf(CFeaturePropertiesHtmlProcessor& processor, size_t record, bool geometry)
{
  const auto& node = processor.Presentation().GetFeatures().at(record);
  return processor.GetPage((geometry ? L"featureg:" : L"feature:") + s57::NodeArgument(node, L""))->GetText();
}

// "Quarvane_", twelve lower-case hexadecimal digits, ".jpg" or ".bmp".
bool IsReservedPictureName(const std::string& name)
{
  const std::string prefix = "Quarvane_";
  // 16 is the twelve digits plus the four characters of the extension, so a good name has 9 + 16 =
  // 25 characters. The length has to be tested first: it keeps the two substr calls below within
  // the string.
  if (name.size() != prefix.size() + 16 || name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string digits = name.substr(prefix.size(), 12);
  const std::string extension = name.substr(prefix.size() + 12);
  return digits.find_first_not_of("0123456789abcdef") == std::string::npos &&
         (extension == ".jpg" || extension == ".bmp");
}

// The dump as the feature model writes it, as the page must carry it.
std::wstring PageDump(const s57::CFeature& feature, uint32_t flags)
{
  std::wostringstream dump;
  // The page has a line break between the header and the dump, so it is put in front here and goes
  // through the same conversion as the rest.
  dump << L'\n';
  feature.Dump(dump, 0, flags);
  // Escaping comes first. The other way round, the markup that PlainTextToHtml puts in for line
  // breaks would itself be escaped and would show as text.
  return s57::PlainTextToHtml(EscapeHtml(dump.str()));
}

// A page parsed by libxml2's HTML parser: the text a browser shows of its
// body (references decoded, no-break spaces as blanks) and its elements.
class CParsedPage {
public:
  explicit CParsedPage(const std::wstring& page)
  {
    // The bytes are UTF-8 and the parser is told so, which keeps it from having to guess the
    // encoding from the page. Messages about odd markup are switched off, and NONET keeps the
    // parser from fetching anything over the network.
    const std::string utf8 = plat::text::ToUtf8(page);
    m_doc = htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), "page.htm", "UTF-8",
                           HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    // Without a document the text stays empty and each count is 0. A test has to assert Parsed()
    // before it checks that an element is absent, or that check would pass on a page that was
    // never read.
    if (m_doc == nullptr) return;
    Walk(xmlDocGetRootElement(m_doc));
  }
  // The object owns the document, and xmlFreeDoc accepts null. Copying is deleted because two
  // copies would free the same document twice.
  ~CParsedPage() { xmlFreeDoc(m_doc); }
  CParsedPage(const CParsedPage&) = delete;
  CParsedPage& operator=(const CParsedPage&) = delete;

  bool Parsed() const { return m_doc != nullptr; }
  const std::string& BodyText() const { return m_text; }
  // Element names are to be given in lower case, as libxml2's HTML parser stores them.
  size_t Count(const std::string& element) const { return m_elements.count(element); }

private:
  // Goes through the siblings in a loop and the children by recursion, so the text is collected in
  // document order. A null node, such as the children of an empty element, ends the walk at once.
  void Walk(xmlNode* node, bool inBody = false)
  {
    for (; node != nullptr; node = node->next) {
      // Worked out afresh for each node and handed only to its children, so the title and styles
      // in the head stay out of the text and the counts.
      const bool body = inBody || (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST "body") == 0);
      if (node->type == XML_ELEMENT_NODE && body) {
        m_elements.insert(reinterpret_cast<const char*>(node->name));
        // A break becomes a line end so that lines can be compared: "Cell US5HA24M<br />" followed
        // by six no-break spaces and "Compilation" reads as "Cell US5HA24M\n      Compilation".
        if (xmlStrcmp(node->name, BAD_CAST "br") == 0) m_text += "\n";
      }
      if (node->type == XML_TEXT_NODE && body && node->content != nullptr) {
        std::string text = reinterpret_cast<const char*>(node->content);
        // C2 A0 is the no-break space in UTF-8. Two bytes become one blank, and the search goes on
        // from that same place, so a run of them is replaced one by one and none is skipped.
        for (size_t at = text.find("\xC2\xA0"); at != std::string::npos; at = text.find("\xC2\xA0", at))
          text.replace(at, 2, " ");
        m_text += text;
      }
      Walk(node->children, body);
    }
  }

  htmlDocPtr m_doc = nullptr;
  std::string m_text;
  std::multiset<std::string> m_elements;
};

// The two SENCs are imported once for the whole suite, and each test opens its own CSenc over
// them. A test that changed the installed files would therefore change them for the tests after
// it.
class FeaturePageSenc : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    harbour = new sencstatetest::CTestSenc("qv_feature_page_harbour");
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds(
        {"import", harbour->Path().string(), (fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M").string()}));
    chart1 = new sencstatetest::CTestSenc("qv_feature_page_chart1");
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds(
        {"import", chart1->Path().string(), (fs::path(QV_SHARED_DATA) / "s57" / "ecdis_chart1").string()}));
  }
  static void TearDownTestSuite()
  {
    delete harbour;
    delete chart1;
    harbour = chart1 = nullptr;
  }

  void SetUp() override
  {
    harbourSenc = Open(*harbour);
    chart1Senc = Open(*chart1);
  }
  void TearDown() override
  {
    // Runs after the test body has ended, so a processor made there is already gone when its SENC
    // is closed.
    harbourSenc->Close();
    chart1Senc->Close();
  }
  static std::shared_ptr<s57::CSenc> Open(const sencstatetest::CTestSenc& senc)
  {
    auto opened = std::make_shared<s57::CSenc>();
    opened->Open(senc.Folder(), false);
    return opened;
  }

  // Static, since the suite's setup runs before there is a fixture object. TearDownTestSuite
  // deletes both.
  static sencstatetest::CTestSenc* harbour;
  static sencstatetest::CTestSenc* chart1;
  pagestest::CTestDataHome home;
  // The expected pages hold English text and a grouped number, "1:15,000", so the locale is fixed
  // for the length of each test instead of being taken from the machine.
  plat::locale::CScopedLocale english{plat::locale::EnglishUS()};
  std::shared_ptr<s57::CSenc> harbourSenc;
  std::shared_ptr<s57::CSenc> chart1Senc;
};

sencstatetest::CTestSenc* FeaturePageSenc::harbour = nullptr;
sencstatetest::CTestSenc* FeaturePageSenc::chart1 = nullptr;

TEST_F(FeaturePageSenc, ShowsTheCellAndTheFeatureDumpWithOrWithoutGeometry)
{
  auto processor = MakeProcessor();
  Pick(*processor, {Record(L"US5HA24M", kHarbour, kSectorLight)}, harbourSenc);
  const CHtmlPresentation& presentation = processor->Presentation();
  // The feature is taken from the presentation itself, so the expected dump is made from the same
  // object that the page shows.
  const s57::CFeature* light = presentation.FindRecordFeature(presentation.GetFeatures()[0]);
  ASSERT_NE(light, nullptr);
  const std::wstring argument = s57::NodeArgument(presentation.GetFeatures()[0], L"");
  const std::wstring header =
      s57::DescribeProductAndUsage(s57::SProductAndUsage::FromValue(kHarbour)) +
      L"<br />Cell US5HA24M<br />&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Compilation scale 1:15,000<br />";
  // The description is part of the expected header, so comparing the page with that header cannot
  // show that the description is a poor one. This looks at it on its own.
  EXPECT_EQ(header.find(L"(Product"), std::wstring::npos) << "a known band";

  const std::wstring plain = FeaturePageOf(*processor, 0, false);
  const std::wstring geometry = FeaturePageOf(*processor, 0, true);
  // The two pages differ in the dump flags, 0x33 against 0x3F, and each links to the other. The
  // rows hold references to the page strings, which have to outlive the table.
  const struct {
    const char* what;
    const std::wstring& page;
    uint32_t flags, otherFlags;
    std::wstring link;
  } pages[] = {
      {"feature:", plain, 0x33, 0x3F, L"<a href='clickevent:featureg:" + argument + L"'>show geometry</a>"},
      {"featureg:", geometry, 0x3F, 0x33, L"<a href='clickevent:feature:" + argument + L"'>hide geometry</a>"},
  };
  // If the two dumps were equal, the loop would ask for the same text to be both present and
  // absent.
  ASSERT_NE(PageDump(*light, 0x33), PageDump(*light, 0x3F));
  for (const auto& row : pages) {
    const size_t body = row.page.find(header);
    ASSERT_NE(body, std::wstring::npos) << row.what;
    // Dump, break and link are searched for as one string, so nothing may stand between them. The
    // place found has to be exactly where the header ends, so nothing may stand before them
    // either.
    EXPECT_EQ(row.page.find(PageDump(*light, row.flags) + L"<br />" + row.link), body + header.size())
        << row.what << ": the dump right after the header, the switch after it";
    EXPECT_EQ(row.page.find(PageDump(*light, row.otherFlags)), std::wstring::npos) << row.what;
    EXPECT_EQ(row.page.find(L"Feature not found"), std::wstring::npos) << row.what;
    EXPECT_NE(row.page.find(L"clickevent:gohome"), std::wstring::npos) << row.what << ": the frame's links";

    const CParsedPage parsed(row.page);
    ASSERT_TRUE(parsed.Parsed()) << row.what;
    EXPECT_NE(parsed.BodyText().find("Cell US5HA24M\n      Compilation scale 1:15,000\n"), std::string::npos);
    EXPECT_NE(parsed.BodyText().find("Object class: LIGHTS"), std::string::npos) << parsed.BodyText();
    // The sector limits SECTR1 and SECTR2 of this light.
    for (const char* value : {"333", "142"}) EXPECT_NE(parsed.BodyText().find(value), std::string::npos) << value;
  }
}

TEST_F(FeaturePageSenc, ChartTextWithQuotesIsShownAsWritten)
{
  auto processor = MakeProcessor();
  Pick(*processor, {Record(L"AA4C1XMS", kChart1Approach, kVirtualCardinal)}, chart1Senc);
  const std::wstring page = FeaturePageOf(*processor, 0, false);
  EXPECT_NE(page.find(L"Cell AA4C1XMS<br />"), std::wstring::npos);
  // The source of the page has each quote as &#39;, and the parsed text below has it back as a
  // plain quote. The two checks together show that it was escaped once, not twice.
  EXPECT_NE(page.find(L"TX(&#39;V-AIS&#39;,3,2,2,&#39;15110&#39;,2,0,CHMGD,11)"), std::wstring::npos);
  const CParsedPage parsed(page);
  ASSERT_TRUE(parsed.Parsed());
  EXPECT_NE(parsed.BodyText().find("SY(BRTHNO01);SY(BCNCAR01);TX('V-AIS',3,2,2,'15110',2,0,CHMGD,11)"),
            std::string::npos)
      << parsed.BodyText();
}

TEST_F(FeaturePageSenc, ARecordWhoseFeatureIsGoneSaysSoAfterTheHeader)
{
  auto processor = MakeProcessor();
  // The cell exists but has no such FOID. The page can still give the header with the scale, and
  // it keeps the geometry switch after the message.
  Pick(*processor, {Record(L"US5HA24M", kHarbour, s57::SFoid{550, 1, 1})}, harbourSenc);
  const std::wstring argument = s57::NodeArgument(processor->Presentation().GetFeatures()[0], L"");
  EXPECT_NE(FeaturePageOf(*processor, 0, true)
                .find(L"Compilation scale 1:15,000<br /><br />Feature not found<br /><a href='clickevent:feature:" +
                      argument + L"'>hide geometry</a>"),
            std::wstring::npos);
  // A handle of no record of the pick names nothing to show.
  const std::wstring nothing = processor->GetPage(L"feature:,12345")->GetText();
  EXPECT_NE(nothing.find(L"<p>Nothing to display</p>"), std::wstring::npos);
  EXPECT_EQ(nothing.find(L"Cell "), std::wstring::npos);
}

TEST_F(FeaturePageSenc, NotesFilesAreReadFromTheCellsAuxiliaryFolder)
{
  // The trail belongs to the thread, so entries left by an earlier test would fail the check at
  // the end of this one.
  env::ThreadContextTrail().clear();
  const std::shared_ptr<s57::CSencState> state = harbourSenc->GetState();
  // The file names below are appended directly, so the folder name has to end with its separator.
  const std::wstring folder =
      s57::AuxiliaryFolderOfCell(*state, s57::SCellIdentifier(L"US5HA24M", kHarbour)).AsString();
  const std::wstring warning = s57::ReadTextFile(folder + L"US5HA24D.TXT");
  EXPECT_EQ(warning.size(), 122u);
  EXPECT_EQ(warning.find(L'\n'), std::wstring::npos) << "one line";
  EXPECT_EQ(warning.substr(0, 20), L"Submerged submarine ");
  // US5HA24A.TXT is in Windows-1252: "NOAA ENC" and the registered sign,
  // "WARNING", an en dash, "PRUDENT MARINER".
  const std::wstring notes = s57::ReadTextFile(folder + L"US5HA24A.TXT");
  // Eleven characters: eight of "NOAA ENC", the registered sign, CR and LF. The line ends are kept
  // as the file has them, and the sign counts as one character only if the bytes were decoded as
  // Windows-1252.
  EXPECT_EQ(notes.substr(0, 11), L"NOAA ENC\u00ae\r\n");
  EXPECT_NE(notes.find(L"WARNING \u2013 PRUDENT MARINER"), std::wstring::npos);
  for (const wchar_t* name : {L"US5HA24B.TXT", L"US5HA24C.TXT"}) {
    const std::wstring text = s57::ReadTextFile(folder + name);
    EXPECT_GT(text.size(), 300u) << plat::text::ToUtf8(name);
    EXPECT_EQ(text.find(L"Failed to read file"), std::wstring::npos);
    // The page form has no CR left.
    EXPECT_EQ(s57::PlainTextToHtml(text).find(L'\r'), std::wstring::npos);
  }
  // A file that cannot be read gives a text with its full path instead of an exception, and the
  // next check shows that it leaves nothing in the trail.
  EXPECT_EQ(s57::ReadTextFile(folder + L"US5HA24E.TXT"), L"Failed to read file " + folder + L"US5HA24E.TXT");
  EXPECT_TRUE(env::ThreadContextTrail().empty());
}

TEST_F(FeaturePageSenc, PictureFilesAreKeptPerKeyUntilTheNextPick)
{
  auto processor = MakeProcessor();
  const std::vector<s57::SFeatureInfo> records = {Record(L"US5HA24M", kHarbour, kSectorLight),
                                                  Record(L"US5HA24M", kHarbour, s57::SFoid{550, 275512654, 4226})};
  Pick(*processor, records, harbourSenc);
  CHtmlPresentation& presentation = processor->Presentation();
  // Refers into the list of the current pick, so it must not be used after the second Pick below.
  // That is why the last line of the test takes the feature from the list again.
  const auto& light = presentation.GetFeatures()[0];
  const std::wstring diagram = presentation.FeatureImageFile(1, light);
  EXPECT_EQ(presentation.FeatureImageFile(1, light), diagram) << "the same light twice";
  const std::wstring picture = presentation.FeatureImageFile(0, light);
  EXPECT_NE(picture, diagram);
  EXPECT_NE(presentation.FeatureImageFile(1, presentation.GetFeatures()[1]), diagram) << "another light";
  std::set<std::wstring> icons;
  for (int kind = 0; kind <= 6; ++kind) icons.insert(presentation.IconFile(kind));
  // A set drops equal names, so seven entries for the kinds 0 to 6 mean that no two kinds share a
  // file.
  EXPECT_EQ(icons.size(), 7u);
  EXPECT_EQ(presentation.IconFile(3), presentation.IconFile(3));

  // Each name is reserved in the private folder as it is handed out.
  const fs::path folder = fs::path(plat::text::ToUtf8(presentation.GetTemporaryFolder().AsString()));
  for (const std::wstring& path : std::set<std::wstring>(icons.begin(), icons.end()))
    EXPECT_EQ(fs::path(plat::text::ToUtf8(path)).extension(), ".jpg");
  EXPECT_EQ(fs::path(plat::text::ToUtf8(diagram)).extension(), ".bmp");
  EXPECT_EQ(fs::path(plat::text::ToUtf8(picture)).extension(), ".jpg");
  for (const auto& [key, path] : presentation.GetTemporaryFiles()) {
    const fs::path file(plat::text::ToUtf8(path));
    // No picture has been drawn by this test, yet each file is already on disk: handing out the
    // name creates it, which keeps the name from being given out again.
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(file.parent_path(), folder.parent_path());
    EXPECT_TRUE(IsReservedPictureName(file.filename().string())) << file;
  }
  for (const wchar_t* key : {L"hl_nogeo", L"textgroup", L""})
    EXPECT_EQ(presentation.GetTemporaryFiles().count(key), 1u) << plat::text::ToUtf8(key);

  // "/", "\", ".", blank, "*" and "$" count as "_".
  const std::wstring marked = presentation.TemporaryFile(L"x/y\\z.a b*c$d", L".bmp");
  EXPECT_EQ(presentation.TemporaryFile(L"x_y_z_a_b_c_d", L".bmp"), marked);
  EXPECT_EQ(presentation.GetTemporaryFiles().count(L"x_y_z_a_b_c_d"), 1u);
  EXPECT_NE(presentation.TemporaryFile(L"x_y_z_a_b_c_e", L".bmp"), marked);

  Pick(*processor, records, harbourSenc);
  // The new pick removes the old files from disk, so a path must not be kept from one pick to the
  // next.
  EXPECT_FALSE(fs::exists(plat::text::ToUtf8(diagram)));
  EXPECT_NE(presentation.FeatureImageFile(1, presentation.GetFeatures()[0]), diagram) << "a new pick, a new file";
}

TEST(FeaturePageFolders, AFolderThatCannotBeMadeAnswersFalseWithoutATrail)
{
  env::ThreadContextTrail().clear();
  const fs::path root = fs::path(testing::TempDir()) / "qv_feature_page_folders";
  // Clears what an interrupted run may have left. With "a/b" still there, the test would no longer
  // show that the folders are made.
  fs::remove_all(root);
  fs::create_directories(root);
  // The temporary stream closes at the end of the statement, so the file exists before the next
  // line. A folder below a plain file cannot be made by any user, so the failure does not depend
  // on access rights.
  std::ofstream(root / "file") << "a file, not a folder";
  EXPECT_FALSE(s57::EnsureFolder(file::CFolderName(plat::text::FromUtf8((root / "file" / "sub").string() + "/"))));
  EXPECT_TRUE(env::ThreadContextTrail().empty());
  const fs::path made = root / "a" / "b";
  // Neither "a" nor "b" exists yet, so this also shows that missing parent folders are made.
  EXPECT_TRUE(s57::EnsureFolder(file::CFolderName(plat::text::FromUtf8(made.string() + "/"))));
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_TRUE(s57::EnsureFolder(file::CFolderName(plat::text::FromUtf8(made.string() + "/")))) << "already there";
  fs::remove_all(root);
}

// A made-up cell whose landmark is named in markup, under a name from an
// exchange set that holds markup too.
TEST(FeaturePageMadeUp, MarkupInChartTextIsShownAsItsCharacters)
{
  senc_iterator_test::CMadeUpSenc made("qv_feature_page_markup");
  pagestest::CTestDataHome home;
  const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(L"GB5X01SW", kHarbour, 51, 50, 1, 0, 1);
  made.AddCell(entry, {{0, [] {
                          return senc_iterator_test::FeatureList{senc_iterator_test::MakeArea(
                              kLndmrk, {{kObjnam, "<b>&amp;</b>"}}, senc_iterator_test::Rect(50.6, 50.4, 0.6, 0.4), 7)};
                        }}});
  // The directory has to be on disk before Open, which is given only the folder.
  made.senc.SaveDirectory();
  auto opened = std::make_shared<s57::CSenc>();
  // The cell's features come from the function passed to AddCell, so the SENC is given the made-up
  // reader and is not left to look for an installed cell file.
  opened->SetCellReader(made.Reader());
  opened->Open(made.senc.Folder(), false);

  auto processor = MakeProcessor();
  // This has to be the FOID that MakeArea gave the landmark, whose last argument is the same 7.
  // With another one the page would say that the feature was not found.
  s57::SFeatureInfo record = Record(L"GB5X01SW", kHarbour, s57::SFoid{550, 7, 1});
  Pick(*processor, {record}, opened);
  const std::wstring page = FeaturePageOf(*processor, 0, false);
  // Each character of the name is escaped, also the ampersand of what already looks like a
  // reference: "&amp;" becomes "&amp;amp;". Left alone, it would show as a bare "&".
  EXPECT_NE(page.find(L"&lt;b&gt;&amp;amp;&lt;/b&gt;"), std::wstring::npos);
  EXPECT_EQ(page.find(L"Compilation scale"), std::wstring::npos) << "an unscaled cell has no scale line";
  const CParsedPage parsed(page);
  ASSERT_TRUE(parsed.Parsed());
  EXPECT_NE(parsed.BodyText().find("<b>&amp;</b>"), std::string::npos) << parsed.BodyText();
  EXPECT_EQ(parsed.Count("b"), 0u) << "the name made no element";
  // The references are decoded exactly once. Decoding twice would turn the name into "<b>&</b>".
  EXPECT_EQ(s57::HtmlToPlainText(page).find(L"<b>&amp;</b>") != std::wstring::npos, true)
      << "taken back out of the page, the name is as the chart wrote it";

  // A cell name with markup in it (the record names it as the exchange set
  // did) is escaped too.
  Pick(*processor, {Record(L"GB<i>X", kHarbour, s57::SFoid{550, 7, 1})}, opened);
  const std::wstring odd = FeaturePageOf(*processor, 0, false);
  EXPECT_NE(odd.find(L"Cell GB&lt;i&gt;X<br />"), std::wstring::npos);
  EXPECT_NE(odd.find(L"Feature not found"), std::wstring::npos);
  // The processor was given the SENC, so it is let go before the SENC is closed.
  processor.reset();
  opened->Close();
}

// The first whole page in a browser: the feature page of the sector light
// with the day palette, written with the files it links and rendered by
// headless Chromium into the build folder's test pictures, to be looked at.
TEST_F(FeaturePageSenc, TheFeaturePageRendersInABrowser)
{
  if (!pagestest::ProgramOnPath("chromium")) GTEST_SKIP() << "chromium is not on PATH: the page was not rendered";
  auto processor = MakeProcessor();
  Pick(*processor, {Record(L"US5HA24M", kHarbour, kSectorLight)}, harbourSenc);
  const fs::path folder = fs::path(QV_BINARY_DIR) / "test-pictures" / "chartcom";
  const fs::path pageFolder = folder / "feature-page";
  // Emptied first, because copy_file fails on a target that exists. The picture itself is written
  // one level up, outside this folder.
  fs::remove_all(pageFolder);
  fs::create_directories(pageFolder);
  // Copied while the pick stands, since the files are deleted by the next one. They are put next
  // to the page under their own names.
  for (const auto& [key, path] : processor->Presentation().GetTemporaryFiles())
    fs::copy_file(plat::text::ToUtf8(path), pageFolder / fs::path(plat::text::ToUtf8(path)).filename());
  const fs::path page = pageFolder / "feature-page.htm";
  // Binary mode keeps the line ends as the page has them. The temporary stream is closed at the
  // end of the statement, so the file is complete when the browser reads it.
  std::ofstream(page, std::ios::binary) << plat::text::ToUtf8(FeaturePageOf(*processor, 0, true));
  const fs::path png = folder / "feature-page-sector-light.png";
  const std::string why = pagestest::RenderPageWithBrowser(page, png);
  // An empty string means success. Otherwise it is the reason, which the assertion prints.
  ASSERT_EQ(why, "");
  // More than one colour shows only that something was drawn on the page. Whether it looks right
  // is left to the eye.
  EXPECT_GT(pagestest::PictureColours(png).size(), 1u) << "a page of one colour: " << png;
}

}  // namespace feature_page_sample_test
