// A feature's text and picture files on the pages: the excerpt of a notes
// file, the file look-up in the cell's auxiliary folder (plain names only,
// exact spelling first, then ignoring case, never out of the folder), the
// picture paragraph (inline, converted to a reused JPEG, linked to the image
// page, or offered to the desktop), the notes paragraph, and the notes,
// image and area pages, which serve only the record's own files and never
// pass markup of a file on.
#include "pages/FeatureFiles.h"
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/HtmlFragments.h"
#include "pages/NodeArgument.h"
#include "pages/OpenFeatureFile.h"
#include "pages/PageText.h"
#include "senc/Senc.h"

#include <qvx/HtmlText.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>

#include <unistd.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace feature_files_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;

constexpr uint16_t kHarbour = 0x0105;
// LNDMRK carries most of the file names and CTNARE the area page cases. TXTDSC and NTXTDS name
// text files and PICREP a picture, while INFORM and NINFOM hold the text itself. The N forms are
// the national language ones.
constexpr uint16_t kLndmrk = 74;
constexpr uint16_t kCtnare = 27;
constexpr uint16_t kInform = 102;
constexpr uint16_t kPicrep = 120;
constexpr uint16_t kTxtdsc = 158;
constexpr uint16_t kNinfom = 300;
constexpr uint16_t kNtxtds = 304;

// Pages and attributes are wide strings, while file names and bytes on disk are UTF-8. The tests
// cross between the two with this pair.
std::string Narrow(const std::wstring& text) { return plat::text::ToUtf8(text); }
std::wstring Wide(const std::string& text) { return plat::text::FromUtf8(text); }

// Binary mode leaves the \r\n ends and the TIFF bytes as they are given. The stream closes on
// return, so the file is complete before the code under test opens it.
void WriteFile(const fs::path& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// An uncompressed 8-bit RGB TIFF of the size, every pixel one colour.
void WriteTiff(const fs::path& path, uint32_t width, uint32_t height)
{
  // "II" announces little-endian numbers. The fourth header byte is zero and is appended by
  // itself, because a string built from a literal ends at the first zero.
  std::string bytes = "II*";
  bytes.push_back('\0');
  const auto u16 = [&](uint32_t v) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  // The low half goes first, in keeping with the byte order announced in the header.
  const auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // The directory begins at byte 8, directly behind this offset, which completes the header.
  u32(8);
  // Everything is written in one pass, so the offsets are worked out beforehand: 8 header bytes, 2
  // for the count, 10 entries of 12 bytes and 4 for the next directory put the bit depths at 134
  // and the pixels at 140. Another entry needs only the count changed, but the writes below must
  // keep this order.
  const uint32_t entries = 10, bitsAt = 8 + 2 + entries * 12 + 4, pixelsAt = bitsAt + 6;
  const uint32_t pixelBytes = width * height * 3;
  u16(entries);
  // An entry takes 12 bytes. A single 16-bit value may be written as 32 bits, since in
  // little-endian order it still lies in the first two bytes of the field.
  const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    u32(value);
  };
  // TIFF wants the tags in ascending order. The bit depths are three 16-bit numbers, 6 bytes,
  // which do not fit the 4-byte value field, so that entry holds their offset. As the rows per
  // strip equal the height, a single strip offset and byte count are enough.
  entry(256, 4, 1, width);
  entry(257, 4, 1, height);
  entry(258, 3, 3, bitsAt);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, 1, pixelsAt);
  entry(277, 3, 1, 3);
  entry(278, 4, 1, height);
  entry(279, 4, 1, pixelBytes);
  entry(284, 3, 1, 1);
  // A zero offset says that no further directory follows.
  u32(0);
  for (int i = 0; i < 3; ++i) u16(8);
  // The colour matters: the browser test at the end finds the picture in its screenshot by these
  // three values.
  for (uint32_t i = 0; i < width * height; ++i) bytes += std::string("\x20\x80\xC0", 3);
  WriteFile(path, bytes);
}

void WriteJpeg(const fs::path& path, int width, int height)
{
  // The sizes are what the tests rely on: they decide between an inline picture and a linked one,
  // and the image page writes them into its script.
  plat::gdi::Bitmap bitmap(width, height, plat::gdi::PixelFormat::Rgb24);
  ASSERT_EQ(bitmap.SaveJpeg(path.string()), plat::gdi::Status::Ok);
}

// The elements and event attributes of a page as a browser reads it.
struct SPageMarkup {
  int scripts = 0;
  std::vector<std::string> eventAttributes;
};
// Parses the page first, so text that merely looks like markup is not counted once it is escaped.
// Attributes count as events when their name starts with "on" in either case and goes on after it.
// The tests compare the result with that of an empty frame page, which shows what a file added.
SPageMarkup ReadMarkup(const std::wstring& html)
{
  const pagestest::SParsedPage page = pagestest::ParsePage(html);
  SPageMarkup markup;
  markup.scripts = page.Count("script");
  for (const std::string& name : page.attributes)
    if (name.size() > 2 && (name[0] == 'o' || name[0] == 'O') && (name[1] == 'n' || name[1] == 'N'))
      markup.eventAttributes.push_back(name);
  return markup;
}

// --- The excerpt works on files alone.

class Excerpts : public testing::Test {
protected:
  void SetUp() override
  {
    // A folder of each test's own: CTest runs them side by side.
    folder = fs::path(testing::TempDir()) /
             ("qv_feature_files_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
              std::to_string(::getpid()));
    // Clears what an aborted run with the same process number may have left behind.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // The extension in the name matters, as it decides between plain text and HTML. A second call
  // with the same name overwrites the file, and the event "notes:x" turns up unchanged in the
  // expected link.
  std::wstring Excerpt(const std::string& name, const std::string& content, std::wstring* plain = nullptr)
  {
    WriteFile(folder / name, content);
    return s57::TextFileExcerpt(Wide((folder / name).string()), L"notes:x", plain);
  }
  fs::path folder;
};

TEST_F(Excerpts, ThreeLinesAnd240CharactersAtMost)
{
  // Expected only where something was left out. Text of three lines or fewer that fits gets no
  // points and no link.
  const std::wstring more = L"...&nbsp;&nbsp;" + s57::ClickEventLink(L"more", L"notes:x");
  std::string word300;
  // 29 words of 9 letters and a blank (290 characters), then ten more.
  for (int i = 0; i < 29; ++i) word300 += "abcdefghi ";
  // This makes 300 characters with a blank at every tenth place. The last blank within 240
  // characters is at index 239, so 239 characters are kept and the blank itself goes.
  word300 += "abcdefghij";
  // The only blank is at index 50. Cutting there would leave too little, so the row expects a hard
  // cut at 80 characters, in the middle of the b's.
  std::string lonely = std::string(50, 'a') + " " + std::string(249, 'b');
  // Empty lines do not count towards the three, and blanks around a line are dropped. Full stops
  // at the end are taken off only at the cut, where the three points follow: "Three..." becomes
  // "Three", but "One." keeps its stop. Blanks alone give an empty excerpt without a link.
  const struct {
    const char* why;
    std::string content;
    std::wstring excerpt;
  } rows[] = {
      {"five short lines", "one\r\ntwo\r\n\r\n  three \r\nfour\r\nfive\r\n", L"one<br />two<br />three" + more},
      {"two lines", "\r\n first\tline \r\nsecond line\r\n\r\n", L"first line<br />second line"},
      {"three lines exactly", "a\nb\nc", L"a<br />b<br />c"},
      {"a line of 300 characters", word300, Wide(word300.substr(0, 239)) + more},
      {"the only blank below 80", lonely, Wide(lonely.substr(0, 80)) + more},
      {"points and blanks at a cut", "One.\nTwo.\nThree...\nFour", L"One.<br />Two.<br />Three" + more},
      {"markup in the text", "a <b>bold</b> & \"quoted\"", L"a &lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;"},
      {"nothing but blanks", " \r\n\t\r\n", L""},
  };
  for (const auto& row : rows) EXPECT_EQ(Excerpt("notes.txt", row.content), row.excerpt) << row.why;
  // The plain text the information texts are compared with.
  std::wstring plain;
  // The plain text has the same three lines, parted by line feeds, without the points and the
  // link. This makes it fit for comparison with INFORM.
  Excerpt("notes.txt", "one\ntwo\nthree\nfour", &plain);
  EXPECT_EQ(plain, L"one\ntwo\nthree");
}

TEST_F(Excerpts, AnHtmlFileGivesItsTitleOrItsTextNeverItsMarkup)
{
  // The title's entity is not decoded before escaping, so "&amp;" comes out as "&amp;amp;". The
  // four lines of the body would be too many for an excerpt, but with a title they play no part.
  EXPECT_EQ(Excerpt("titled.HTM", "<html><head><title> Rules <b>&amp; more</title></head><body>x\ny\nz\nw</body>"),
            L"Rules &lt;b&gt;&amp;amp; more")
      << "the title alone, escaped as it stands, and no link";
  // Without a title the text of the body is used. Script and img must vanish, whereas the escaped
  // "<A>" is text and has to stay escaped.
  const std::wstring untitled =
      Excerpt("page.html", "<html><body onload=\"steal()\"><script>alert(1)</script><p>Anchorage</p>"
                           "<p><img src=x onerror=alert(2)>Area &lt;A&gt;</p></body></html>");
  EXPECT_EQ(untitled.find(L"<script"), std::wstring::npos) << Narrow(untitled);
  EXPECT_EQ(untitled.find(L"<img"), std::wstring::npos) << Narrow(untitled);
  EXPECT_NE(untitled.find(L"Anchorage"), std::wstring::npos) << Narrow(untitled);
  EXPECT_NE(untitled.find(L"Area &lt;A&gt;"), std::wstring::npos) << Narrow(untitled);
}

TEST_F(Excerpts, AFileThatCannotBeReadSaysSo)
{
  // The path is never created. The message shows it escaped, since file names may hold markup
  // characters, and there is no link to a file that cannot be read.
  const std::wstring missing = Wide((folder / "gone.txt").string());
  EXPECT_EQ(s57::TextFileExcerpt(missing, L"notes:x"), L"Failed to read file " + EscapeHtml(missing));
}

// --- A made-up harbour cell whose features name the files of its auxiliary
// folder.

struct SNamed {
  uint16_t objectClass;
  s57::AttributeList attributes;
};

// Feature i + 1 of the cell.
const std::vector<SNamed>& CellFeatures()
{
  // The position decides the feature number, and the tests address features by that number. New
  // rows belong at the end, as one put in between would shift all that follow.
  static const std::vector<SNamed> features = {
      {kLndmrk, {{kPicrep, "chart.tif"}}},                                                    // 1
      {kLndmrk, {{kPicrep, "small.jpg"}}},                                                    // 2
      {kLndmrk, {{kPicrep, "wide.jpg"}}},                                                     // 3
      {kLndmrk, {{kPicrep, "manual.pdf"}}},                                                   // 4
      {kLndmrk, {{kPicrep, "setup.exe"}}},                                                    // 5
      {kLndmrk, {{kTxtdsc, "five"}, {kInform, " first LINE\r\n"}}},                           // 6
      {kLndmrk, {{kTxtdsc, "two.txt"}, {kInform, "Something <else>"}}},                       // 7
      {kLndmrk, {{kTxtdsc, "page.htm"}}},                                                     // 8
      {kLndmrk, {{kTxtdsc, "../five.txt"}}},                                                  // 9
      {kLndmrk, {{kTxtdsc, "sub/five.txt"}}},                                                 // 10
      {kLndmrk, {{kTxtdsc, "c:five.txt"}}},                                                   // 11
      {kLndmrk, {{kTxtdsc, ".."}}},                                                           // 12
      {kLndmrk, {{kTxtdsc, "a\\five.txt"}}},                                                  // 13
      {kLndmrk, {{kTxtdsc, "link.txt"}, {kPicrep, "link.jpg"}}},                              // 14
      {kLndmrk, {{kTxtdsc, "mixed.txt"}, {kNtxtds, "notice.pdf"}, {kNinfom, "Zone"}}},        // 15
      {kCtnare, {{kTxtdsc, "notice.pdf"}, {kInform, "Keep clear"}}},                          // 16
      {kCtnare,
       {{kInform, "caution AREA"}, {kTxtdsc, "area.txt"}, {kNinfom, "zone"}, {kNtxtds, "national"},
        {kPicrep, "small.jpg"}}},                                                             // 17
      {kCtnare, {{kInform, "Submarines"}, {kTxtdsc, "area.txt"}, {kNinfom, "Caution area"}}}, // 18
      {kLndmrk, {{kPicrep, "it's \"q\"<b>.jpg"}}},                                            // 19
      {kCtnare, {{kTxtdsc, "setup.exe"}}},                                                    // 20
      {kLndmrk, {{kPicrep, "MANUAL.PDF"}}},                                                   // 21
  };
  return features;
}

// Writes a cell, opens it, and has the processor show all its features as one pick. The tests then
// ask the presentation for paragraphs or the processor for pages, with arguments that name a
// record and a file. What they expect depends on the files SetUp puts into the cell's auxiliary
// folder.
class FeatureFiles : public testing::Test {
protected:
  void SetUp() override
  {
    const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(L"GB5X01SW", kHarbour, 51, 50, 1, 0);
    id = entry.identifier;
    // All features are the same rectangle around the picked position, so they differ in class and
    // attributes alone. The counter gives them the numbers 1 upwards in table order.
    made.AddCell(entry, {{0, [] {
                            senc_iterator_test::FeatureList features;
                            uint32_t fidn = 1;
                            for (const SNamed& f : CellFeatures())
                              features.push_back(senc_iterator_test::MakeArea(
                                  f.objectClass, f.attributes, senc_iterator_test::Rect(50.6, 50.4, 0.6, 0.4), fidn++));
                            return features;
                          }}});
    // The directory must be on disk before the folder is opened below.
    made.senc.SaveDirectory();
    opened = std::make_shared<s57::CSenc>();
    opened->SetCellReader(made.Reader());
    opened->Open(made.senc.Folder(), false);
    processor = std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<s57::SFeatureInfo> records;
    // Picking in order of the numbers puts feature n at index n - 1, which is what N relies on.
    for (uint32_t fidn = 1; fidn <= CellFeatures().size(); ++fidn) records.push_back(Record(fidn));
    // Must stay the last record, because Gone takes the one at the back.
    records.push_back(Record(999));  // gone from the cell
    // The highlight colour 0 keeps the feature buttons off, so no button pictures are among the
    // expected markup.
    processor->ShowFeaturesAtPoint(records, opened, 0, 0x00000000u, 0, pvc::CDateTime::Now(),
                                   pvc::CGeoPoint(50.5, 0.5), false, false);

    // The folder is kept in two forms. The text ends in a separator, so a name can be appended to
    // it directly and gives the spelling the pages use; the parent path of that text is the same
    // folder without the separator, for the file functions.
    auxText = Narrow(s57::AuxiliaryFolderOfCell(*opened->GetState(), id).AsString());
    aux = fs::path(auxText).parent_path();
    const fs::path root = made.senc.Root();
    fs::create_directories(aux);
    // The widths cover the ways a picture is shown: 150 stands inline as it is, 320 and 640 are
    // reduced to 200 and linked. The files are written after the pick, so they are looked up when
    // a paragraph or page is asked for.
    WriteTiff(aux / "chart.tif", 320, 240);
    WriteJpeg(aux / "small.jpg", 150, 100);
    WriteJpeg(aux / "wide.jpg", 640, 480);
    WriteJpeg(aux / "it's \"q\"<b>.jpg", 120, 80);
    WriteFile(aux / "manual.pdf", "%PDF-1.4\n% not a picture\n");
    WriteFile(aux / "notice.pdf", "%PDF-1.4\n% regulations\n");
    WriteFile(aux / "setup.exe", "MZ\x90");
    WriteFile(aux / "five.txt", "First line\r\nsecond\r\nthird\r\nfourth\r\nfifth\r\n");
    WriteFile(aux / "two.txt", "Alpha\r\nBeta\r\n");
    WriteFile(aux / "page.htm", "<html><head><script>alert('owned')</script></head><body onload=\"steal()\">"
                                "<p>Harbour rules</p><p onclick=\"x()\">Keep &lt;left&gt;</p></body></html>");
    // Feature 15 names this file in small letters, so the exact spelling fails and the search
    // ignoring case has to find it.
    WriteFile(aux / "MIXED.TXT", "Found ignoring case\r\n");
    WriteFile(aux / "area.txt", "Caution Area\r\n\r\n\tSubmarines exercise here.\r\n");
    WriteFile(aux / "national.txt", "ZONE interdite\r\n");
    fs::create_directories(root / "elsewhere");
    // The links below lead to files that exist and can be read. A refusal therefore comes from
    // where they lie and not from their being absent.
    WriteFile(root / "elsewhere" / "secret.txt", "not the cell's");
    WriteFile(root / "elsewhere" / "secret.jpg", "not the cell's");
    fs::create_symlink(root / "elsewhere" / "secret.txt", aux / "link.txt");
    fs::create_symlink(root / "elsewhere" / "secret.jpg", aux / "link.jpg");
    // Has the name of a file in the folder but other content. "../five.txt" would thus reach a
    // real file if climbing were possible.
    WriteFile(aux.parent_path() / "five.txt", "beside the folder");
  }
  void TearDown() override
  {
    // The processor was given the opened SENC, so it goes before that is closed.
    processor.reset();
    opened->Close();
  }

  // Primitive 3 is the area, as MakeArea builds it. The agency 550 and the subdivision 1 return in
  // the message for the missing feature, where the numbers are padded to "550 0000000999 00001".
  s57::SFeatureInfo Record(uint32_t fidn) const
  {
    s57::SFeatureInfo info;
    info.identifier = {id, s57::SFoid{550, fidn, 1}};
    info.drawnPrimitive = 3;
    return info;
  }
  CHtmlPresentation& P() { return processor->Presentation(); }
  // The record of feature n (1-based), and the one of a feature gone.
  const CHtmlPresentation::SFeatureNode& N(size_t n) { return P().GetFeatures().at(n - 1); }
  const CHtmlPresentation::SFeatureNode& Gone() { return P().GetFeatures().back(); }
  // Throws because a fatal gtest assertion cannot be used in a function that returns a value. Do
  // not call it for the record of the missing feature.
  const s57::CFeature& F(size_t n)
  {
    const s57::CFeature* f = P().FindRecordFeature(N(n));
    if (f == nullptr) throw std::runtime_error("the record's feature is not found");
    return *f;
  }
  // Joins the text without looking at the disk, so it also serves for paths that climb or do not
  // exist.
  std::wstring Aux(const std::string& name) const { return Wide(auxText + name); }
  // A URL that yields no page gives an empty text here.
  std::wstring Page(const std::wstring& url)
  {
    const auto page = processor->GetPage(url);
    return page ? page->GetText() : std::wstring();
  }
  std::wstring TextPath(size_t n, uint16_t code)
  {
    return s57::FeatureTextFilePath(*opened->GetState(), F(n), N(n), code);
  }

  // Declared first and so destroyed last: the opened SENC reads its cells through a reader taken
  // from this object.
  senc_iterator_test::CMadeUpSenc made{"qv_feature_files"};
  pagestest::CTestDataHome home;
  s57::SCellIdentifier id;
  std::shared_ptr<s57::CSenc> opened;
  std::unique_ptr<CFeaturePropertiesHtmlProcessor> processor;
  std::string auxText;
  fs::path aux;
};

TEST_F(FeatureFiles, TextFilesArePlainNamesOfTheAuxiliaryFolder)
{
  EXPECT_EQ(TextPath(6, kTxtdsc), Aux("five.txt")) << "\".txt\" added to a name without a point";
  EXPECT_EQ(TextPath(7, kTxtdsc), Aux("two.txt"));
  EXPECT_EQ(TextPath(15, kTxtdsc), Aux("MIXED.TXT")) << "found ignoring case, under the name it has";
  EXPECT_EQ(TextPath(15, kNtxtds), Aux("notice.pdf"));
  // These names cover the slash, the backslash, the drive colon and "..". Most of them end in
  // "five.txt", which does exist in the folder, so cutting off the folder part and using the rest
  // would fail here.
  for (const size_t n : {9, 10, 11, 12, 13}) EXPECT_EQ(TextPath(n, kTxtdsc), L"") << "a folder part, feature " << n;
  EXPECT_EQ(TextPath(14, kTxtdsc), L"") << "a link leading out of the folder";
  EXPECT_EQ(TextPath(1, kTxtdsc), L"") << "no TXTDSC";
  EXPECT_EQ(TextPath(6, kNtxtds), L"") << "no NTXTDS";
  // The file was found a few lines above. An empty path now shows that the look-up goes to the
  // disk again and remembers nothing.
  fs::remove(aux / "two.txt");
  EXPECT_EQ(TextPath(7, kTxtdsc), L"") << "a file that is not there";
  EXPECT_EQ(s57::GetTextAttribute(F(7), kInform), L"Something <else>");
  EXPECT_EQ(s57::GetTextAttribute(F(1), kInform), L"");
  EXPECT_TRUE(s57::IsHtmlFile(L"a.HTM"));
  EXPECT_TRUE(s57::IsHtmlFile(L"a.Html"));
  // The last extension counts, so ".htm" in the middle does not make a file HTML, and neither does
  // a name without a point.
  EXPECT_FALSE(s57::IsHtmlFile(L"a.htm.txt"));
  EXPECT_FALSE(s57::IsHtmlFile(L"htm"));
}

TEST_F(FeatureFiles, PicturesAreShownInlineConvertedOrLinked)
{
  // A TIFF goes through a JPEG copy in the record's temporary picture file,
  // written once and named again by the next page.
  const std::wstring tif = P().PictureParagraph(F(1), N(1));
  // This look-up finds a picture but makes none, so it has to come after the paragraph that writes
  // the copy.
  const std::wstring copy = P().CachedFeatureImage(0, N(1));
  ASSERT_FALSE(copy.empty()) << Narrow(tif);
  EXPECT_EQ(fs::path(Narrow(copy)).extension(), ".jpg");
  EXPECT_EQ(tif, L"<a href='clickevent:" + EscapeHtml(L"image:" + s57::NodeArgument(N(1), copy)) + L"'><img src='" +
                     EscapeHtml(s57::FileUrl(copy)) + L"' width=200></a>");
  plat::gdi::Status status{};
  // The copy keeps the full 320 x 240. The width of 200 is set in the markup alone, and the image
  // page can show the picture at its own size.
  const auto converted = plat::gdi::Bitmap::FromFile(Narrow(copy), status);
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->Width(), 320);
  EXPECT_EQ(converted->Height(), 240);
  // Spoils the copy on purpose. The markup of the second call would be the same after a new
  // conversion, so the unchanged content is the proof that the file was reused.
  WriteFile(Narrow(copy), "kept");
  EXPECT_EQ(P().PictureParagraph(F(1), N(1)), tif);
  std::ifstream kept(Narrow(copy));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept") << "not converted again";

  EXPECT_EQ(P().PictureParagraph(F(2), N(2)), L"<img src='" + EscapeHtml(s57::FileUrl(Aux("small.jpg"))) + L"'>");
  EXPECT_EQ(P().PictureParagraph(F(3), N(3)),
            L"<a href='clickevent:" + EscapeHtml(L"image:" + s57::NodeArgument(N(3), Aux("wide.jpg"))) +
                L"'><img src='" + EscapeHtml(s57::FileUrl(Aux("wide.jpg"))) + L"' width=200></a>");
  EXPECT_EQ(P().CachedFeatureImage(0, N(3)), L"") << "a JPEG is shown as it is";
  // A document that cannot be drawn gets a link that hands it to the desktop, with the record and
  // the full path as argument.
  EXPECT_EQ(P().PictureParagraph(F(4), N(4)),
            s57::AttributeLink(L"Image", kPicrep, 1) + L" : " +
                s57::ClickEventLink(L"view", L"shellexecute:" + s57::NodeArgument(N(4), Aux("manual.pdf"))));
  // Found ignoring case, and so opened.
  EXPECT_EQ(P().PictureParagraph(F(21), N(21)),
            s57::AttributeLink(L"Image", kPicrep, 1) + L" : " +
                s57::ClickEventLink(L"view", L"shellexecute:" + s57::NodeArgument(N(21), Aux("manual.pdf"))));
  // The expected folder is made canonical, since the temporary folder may itself be reached
  // through a link.
  EXPECT_EQ(s57::OpenableFeatureFile(P(), N(21), Aux("manual.pdf")), (fs::canonical(aux) / "manual.pdf").string());
  // Opening takes the path literally. The search ignoring case belongs to the step before, which
  // already wrote the real name into the link.
  EXPECT_EQ(s57::OpenableFeatureFile(P(), N(21), Aux("MANUAL.PDF")), "") << "not there under that name";
  EXPECT_EQ(P().PictureParagraph(F(5), N(5)), L"") << "a program is never offered";
  EXPECT_EQ(P().PictureParagraph(F(14), N(14)), L"") << "a link out of the folder";
  EXPECT_EQ(P().PictureParagraph(F(6), N(6)), L"") << "no PICREP";
}

TEST_F(FeatureFiles, TheImagePageShowsTheRecordsOwnPictureOnly)
{
  // The page's address holds the record and the file. Its script receives the picture's real size,
  // not the 200 of the paragraph.
  const std::wstring page = Page(L"image:" + s57::NodeArgument(N(3), Aux("wide.jpg")));
  EXPECT_NE(page.find(L"var imgWidth = 640;"), std::wstring::npos);
  EXPECT_NE(page.find(L"var imgHeight = 480;"), std::wstring::npos);
  EXPECT_NE(page.find(L"\"" + s57::FileUrl(Aux("wide.jpg")) + L"\""), std::wstring::npos);
  EXPECT_NE(page.find(P().FeatureTitle(F(3), 1, 0) + L"<br />"), std::wstring::npos) << "the title in place of %TEXT1";
  EXPECT_NE(page.find(L"body { color:" + ColourToHtml(s57::PageDisplayColour(0)) +
                      L"; background:" + ColourToHtml(s57::PageDisplayColour(18)) + L"; }"),
            std::wstring::npos)
      << "day colours";
  // A placeholder left in the page would mean that the template was filled in only partly.
  for (const wchar_t* placeholder : {L"%IMG_", L"%TEXT", L"*text_colour"})
    EXPECT_EQ(page.find(placeholder), std::wstring::npos) << Narrow(placeholder);
  EXPECT_EQ(page.find(L"clickevent:goback"), std::wstring::npos) << "the template is the whole page";

  // The JPEG copy of a TIFF is the record's too.
  P().PictureParagraph(F(1), N(1));
  // The copy is known only once the picture paragraph has run. It is used again below as a file
  // that belongs to another record.
  const std::wstring copy = P().CachedFeatureImage(0, N(1));
  EXPECT_NE(Page(L"image:" + s57::NodeArgument(N(1), copy)).find(L"var imgWidth = 320;"), std::wstring::npos);

  // A name a script string must not take as it is.
  const std::wstring quoted = Page(L"image:" + s57::NodeArgument(N(19), Aux("it's \"q\"<b>.jpg")));
  // The right width shows that the picture was opened under its odd name. The next two checks are
  // about how that name is written into the page.
  EXPECT_NE(quoted.find(L"var imgWidth = 120;"), std::wstring::npos);
  EXPECT_NE(quoted.find(s57::EscapeScriptString(s57::FileUrl(Aux("it's \"q\"<b>.jpg")))), std::wstring::npos);
  EXPECT_EQ(quoted.find(L"<b>.jpg"), std::wstring::npos);

  // Nearly all of these paths lead to something that exists, so being readable is not enough. The
  // one that climbs even ends at the record's own picture and is still refused for its spelling.
  const struct {
    size_t record;
    std::wstring file;
    const char* why;
  } refused[] = {
      {3, L"/etc/passwd", "a file of the system"},
      {3, Aux("../") + Wide(aux.filename().string()) + L"/wide.jpg", "a path that climbs"},
      {2, Aux("wide.jpg"), "another feature's picture"},
      {14, Aux("link.jpg"), "a link leading out of the folder"},
      {3, copy, "another record's copy"},
      {3, L"", "no file"},
  };
  for (const auto& row : refused) {
    const std::wstring refusal = Page(L"image:" + s57::NodeArgument(N(row.record), row.file));
    EXPECT_EQ(refusal, P().FramePage(L"Failed to read file " + EscapeHtml(row.file), true)) << row.why;
  }
  // The file is a good picture, but without the feature nothing can say whose it is, so the
  // missing feature is reported and not the file.
  EXPECT_EQ(Page(L"image:" + s57::NodeArgument(Gone(), Aux("wide.jpg"))),
            P().FramePage(L"550 0000000999 00001 not found", true));
}

TEST_F(FeatureFiles, TheNotesParagraphShowsInformationAndExcerpts)
{
  // Just the part before the link, since here the link's argument differs from record to record.
  const std::wstring more = L"...&nbsp;&nbsp;";
  // The file begins with INFORM (case and blanks aside): INFORM once.
  EXPECT_EQ(P().NotesParagraph(F(6), N(6)),
            L"First line<br />second<br />third" + more +
                s57::ClickEventLink(L"more", L"notes:" + s57::NodeArgument(N(6), Aux("five.txt"))));
  // "Something <else>" is not how the file begins, so it is shown, escaped, above the excerpt. The
  // file has two lines, which fit, and so there is no link.
  EXPECT_EQ(P().NotesParagraph(F(7), N(7)), L"Something &lt;else&gt;<br />Alpha<br />Beta") << "INFORM above";
  // The order is text file, NINFOM, then the national file. That one is a PDF and cannot be
  // excerpted, so a link to open it takes its place.
  EXPECT_EQ(P().NotesParagraph(F(15), N(15)),
            L"Found ignoring case<br />Zone<br />" +
                s57::ClickEventLink(L"Notes (national language)",
                                    L"shellexecute:" + s57::NodeArgument(N(15), Aux("notice.pdf"))));
  EXPECT_EQ(P().NotesParagraph(F(20), N(20)), L"") << "a program is never offered";
  EXPECT_EQ(P().NotesParagraph(F(9), N(9)), L"") << "a name that climbs";
}

TEST_F(FeatureFiles, TheNotesPageServesTheRecordsOwnTextFileAsText)
{
  const std::wstring title = P().FeatureTitle(F(6), 1, 0);
  // Unlike the excerpt, the page gives all five lines, and each ends in a break.
  EXPECT_EQ(Page(L"notes:" + s57::NodeArgument(N(6), Aux("five.txt"))),
            P().FramePage(title + L"<br />First line<br />second<br />third<br />fourth<br />fifth<br />", true));

  // An HTML file is shown as text: no script, no event attribute of it.
  const std::wstring html = Page(L"notes:" + s57::NodeArgument(N(8), Aux("page.htm")));
  // The frame may have scripts and event attributes of its own. An empty one is therefore the
  // measure, and not a count of zero.
  const SPageMarkup frame = ReadMarkup(P().FramePage(L"", true));
  const SPageMarkup shown = ReadMarkup(html);
  EXPECT_EQ(shown.scripts, frame.scripts) << Narrow(html);
  EXPECT_EQ(shown.eventAttributes, frame.eventAttributes) << Narrow(html);
  EXPECT_NE(html.find(P().FeatureTitle(F(8), 1, 0) + L"<br />"), std::wstring::npos);
  EXPECT_NE(html.find(L"Harbour rules"), std::wstring::npos);
  EXPECT_NE(html.find(L"Keep &lt;left&gt;"), std::wstring::npos);

  // Two rows are subtler than the rest: feature 16 does own the PDF, but the notes page serves
  // text files only, and a bare name fails although feature 6 owns that file, because the argument
  // must be the full path.
  const struct {
    size_t record;
    std::wstring file;
    const char* why;
  } refused[] = {
      {6, L"/etc/passwd", "a file of the system"},
      {6, Aux("../five.txt"), "a path that climbs"},
      {6, Wide((aux.parent_path() / "five.txt").string()), "the file beside the folder"},
      {14, Aux("link.txt"), "a link leading out of the folder"},
      {7, Aux("five.txt"), "another feature's file"},
      {16, Aux("notice.pdf"), "a document that is no notes file"},
      {6, L"five.txt", "a bare name"},
  };
  for (const auto& row : refused)
    EXPECT_EQ(Page(L"notes:" + s57::NodeArgument(N(row.record), row.file)),
              P().FramePage(L"Failed to read file " + EscapeHtml(row.file), true))
        << row.why;
  EXPECT_EQ(Page(L"notes:" + s57::NodeArgument(Gone(), Aux("page.htm"))),
            P().FramePage(L"550 0000000999 00001 not found", true))
      << "an HTML file of a feature that is gone is not shown either";
}

TEST_F(FeatureFiles, AreaPagesShowTheirTextsFilesAndPicture)
{
  const auto frameOf = [&](const std::wstring& body) { return P().FramePage(body, true); };
  // Put together from the presentation's own pieces, so the test fixes their order and leaves
  // their content to other tests.
  const std::wstring head17 = P().FeatureTitle(F(17), 1, 0) + P().RecordButtons(F(17), N(17), true) +
                              L"&nbsp;&nbsp;&nbsp;" + s57::ClickEventLink(L"...", L"feature:" + s57::NodeArgument(N(17), L""));
  // Built up in page order: heading, attribute lines and text file parted by breaks, then the
  // national file and the picture, each behind a rule. In the text the empty line stays as a
  // second break and the tab becomes four hard blanks. "zone" matches "ZONE interdite" because
  // case is ignored.
  std::wstring body17 = head17;
  s57::AppendWithSeparator(body17, P().AttributeLines(F(17), id), L"<br />");
  // INFORM and NINFOM both begin their files: neither is shown.
  s57::AppendWithSeparator(body17, L"Caution Area<br /><br />&nbsp;&nbsp;&nbsp;&nbsp;Submarines exercise here.<br />",
                           L"<br />");
  s57::AppendWithSeparator(body17, L"ZONE interdite<br />", L"<hr />");
  s57::AppendWithSeparator(body17, L"<img src='" + EscapeHtml(s57::FileUrl(Aux("small.jpg"))) + L"'>", L"<hr />");
  EXPECT_EQ(Page(L"ctnare:" + s57::NodeArgument(N(17), L"")), frameOf(body17));
  EXPECT_EQ(Page(L"resare:" + s57::NodeArgument(N(17), L"")), frameOf(body17)) << "the same body";

  // A PDF is offered, not read; INFORM stays.
  const std::wstring page16 = Page(L"ctnare:" + s57::NodeArgument(N(16), L""));
  EXPECT_NE(page16.find(L"Keep clear<br />" + s57::ClickEventLink(L"Notes", L"shellexecute:" +
                                                                              s57::NodeArgument(N(16), Aux("notice.pdf")))),
            std::wstring::npos)
      << Narrow(page16);
  // The word stands inside the PDF, so finding it would mean that the file had been read into the
  // page.
  EXPECT_EQ(page16.find(L"regulations"), std::wstring::npos);
  // INFORM's file never removes NINFOM.
  const std::wstring page18 = Page(L"resare:" + s57::NodeArgument(N(18), L""));
  // "Submarines" occurs in the file, but not at its beginning, so INFORM stays. NINFOM equals the
  // file's first line and stays as well, since it is compared with the national file, which
  // feature 18 does not have.
  EXPECT_NE(page18.find(L"Submarines<br />Caution Area<br />"), std::wstring::npos) << Narrow(page18);
  EXPECT_NE(page18.find(L"<hr />Caution area"), std::wstring::npos) << Narrow(page18);
  // A program is never offered.
  EXPECT_EQ(Page(L"ctnare:" + s57::NodeArgument(N(20), L"")).find(L"shellexecute:"), std::wstring::npos);
  // An HTML file's text, not its markup.
  const std::wstring html = Page(L"ctnare:" + s57::NodeArgument(N(8), L""));
  // Feature 8 is a landmark. The page takes it all the same, which lets the HTML file of the notes
  // test serve here too.
  const SPageMarkup frame = ReadMarkup(P().FramePage(L"", true));
  const SPageMarkup shown = ReadMarkup(html);
  EXPECT_EQ(shown.scripts, frame.scripts) << Narrow(html);
  EXPECT_EQ(shown.eventAttributes, frame.eventAttributes) << Narrow(html);
  EXPECT_NE(html.find(L"Harbour rules"), std::wstring::npos) << Narrow(html);
  EXPECT_EQ(Page(L"ctnare:" + s57::NodeArgument(Gone(), L"")), frameOf(L"550 0000000999 00001 not found"));
}

// The image page of the TIFF's copy in a browser: its script must run with
// the file written into it and show the picture (one colour, 320 x 240)
// at its size. Rendered into the build folder's test pictures.
TEST_F(FeatureFiles, TheImagePageShowsThePictureInABrowser)
{
  if (!pagestest::ProgramOnPath("chromium")) GTEST_SKIP() << "chromium is not on PATH: the page was not rendered";
  P().PictureParagraph(F(1), N(1));
  const std::wstring copy = P().CachedFeatureImage(0, N(1));
  const fs::path folder = fs::path(QV_BINARY_DIR) / "test-pictures" / "chartcom";
  fs::create_directories(folder);
  const fs::path page = folder / "image-page.htm";
  // The client's view hands the page's "clickevent:" navigation (it tells
  // the processor the size was changed) to the processor; a bare browser
  // would wait on a program for the scheme, so the copy leaves it out.
  std::wstring html = Page(L"image:" + s57::NodeArgument(N(1), copy));
  const std::wstring navigation = L"window.location.href = \"clickevent:manualresize:\" + (!bFullSize);";
  // Must be fatal: erasing at a position that was not found would throw. It also fails when the
  // template's script changes, and then the text above has to follow.
  ASSERT_NE(html.find(navigation), std::wstring::npos);
  html.erase(html.find(navigation), navigation.size());
  // The temporary stream closes at the end of the statement, so the browser reads a complete file.
  std::ofstream(page, std::ios::binary) << Narrow(html);
  const fs::path png = folder / "image-page-tiff-copy.png";
  // An empty string means success; otherwise the text is shown in the failure. The window of 800 x
  // 600 has room for the picture at its full size.
  ASSERT_EQ(pagestest::RenderPageWithBrowser(page, png, 800, 600), "");
  plat::gdi::Status status{};
  const auto shot = plat::gdi::Bitmap::FromFile(png.string(), status);
  ASSERT_NE(shot, nullptr);
  // The picture's pixels, give or take the JPEG's error.
  int pictured = 0;
  for (int y = 0; y < shot->Height(); ++y)
    for (int x = 0; x < shot->Width(); ++x) {
      plat::gdi::ARGB c = 0;
      shot->GetPixel(x, y, c);
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      // The colour WriteTiff gives to all pixels. A tolerance below 12 per channel allows for the
      // JPEG and keeps text and background out of the count.
      if (std::abs(r - 0x20) < 12 && std::abs(g - 0x80) < 12 && std::abs(b - 0xC0) < 12) ++pictured;
    }
  // Of 76800 pixels, between 69120 and 84480 must have the colour. A picture reduced to 200 x 150
  // would give only 30000, and one stretched to the window would exceed the upper bound.
  EXPECT_GT(pictured, 320 * 240 * 9 / 10) << png;
  EXPECT_LT(pictured, 320 * 240 * 11 / 10) << png;

  // The caution area page with its texts and the inline picture.
  const fs::path areaPage = folder / "caution-area-page.htm";
  std::ofstream(areaPage, std::ios::binary) << Narrow(Page(L"ctnare:" + s57::NodeArgument(N(17), L"")));
  const fs::path areaPng = folder / "caution-area-page.png";
  ASSERT_EQ(pagestest::RenderPageWithBrowser(areaPage, areaPng, 800, 600), "");
  // A weaker check than for the image page: more than one colour shows that something was drawn,
  // and the markup itself is compared in the area page test.
  EXPECT_GT(pagestest::PictureColours(areaPng).size(), 1u) << "a page of one colour: " << areaPng;
}

}  // namespace feature_files_test
