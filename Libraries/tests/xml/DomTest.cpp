/*
 * Checks the XML layer from raw text to typed value: documents are parsed from strings or files,
 * nodes are picked by XPath, and readers turn node text into bool, integer or floating-point
 * values. The tests also pin down how failure shows itself: an absent node gives null, empty or
 * zero results, while malformed input and a bad XPath throw. TextNode feeds the value tables, and
 * LoadFailure catches an exception together with its context steps. The last test drives the fuzz
 * entry point and leaves its seed files in the build folder.
 */
#include <xml/Dom.h>
#include <xml/XmlText.h>

#include <env/Exception.h>
#include <env/ContextScope.h>
#include <plat/ComError.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include "FuzzReplay.h"

#include <filesystem>
#include <sstream>

using namespace xml;

namespace {
// The static list keeps every parsed document for the rest of the run, so the document behind a
// returned node is not destroyed when this function returns. The text is pasted between the tags
// unescaped, so a row holding '<' or '&' would be read as markup.
CDomNode TextNode(const std::wstring& text)
{
    static std::vector<CDomDocument> keep;
    keep.emplace_back(L"<v>" + text + L"</v>");
    return keep.back().Root();
}
} // namespace

// The rows show that the mode decides how line breaks come out. Mode 1 reduces CR LF to a bare LF,
// mode 2 writes the pair as one &#10;, and modes 3 and 4 keep the CR as &#xD;. In mode 3 the LF
// after it becomes &#10; only when quotes are escaped too; mode 4 does that without the quotes
// flag.
TEST(XmlText, EscapeModes)
{
    struct Row { std::wstring in; bool quotes; int mode; std::wstring out; };
    const Row rows[] = {
        {L"a&b<c>d", false, 2, L"a&amp;b&lt;c&gt;d"},
        {L"\"'", true, 2, L"&quot;&apos;"},
        {L"\"'", false, 2, L"\"'"},
        {L"a\r\nb\nc\td", false, 2, L"a&#10;b&#10;c&#09;d"},
        {L"a\r\nb", false, 1, L"a\nb"},
        {L"a\r\nb", true, 3, L"a&#xD;&#10;b"},
        {L"a\r\nb", false, 3, L"a&#xD;\nb"},
        {L"a\r\nb", false, 4, L"a&#xD;&#10;b"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Escape(r.in, r.quotes, r.mode), r.out) << r.mode;

    std::wostringstream s;
    // The indent is set on the stream itself, so WriteComment needs no extra argument: a level of
    // 4 gives four leading spaces.
    IndentLevel(s) = 4;
    WriteComment(s, L"note");
    EXPECT_EQ(s.str(), L"    <!-- note -->\n");
}

TEST(Dom, ValueReadersFollowTheirRules)
{
    struct BoolRow { std::wstring text; bool value; };
    // Surrounding blanks and letter case do not matter, and a number counts by its value: 01 and
    // 0x1 are true, but 2 is false, as is any other word such as yes.
    const BoolRow bools[] = {{L"  TRUE ", true}, {L"t", true}, {L"1", true}, {L"01", true}, {L"0x1", true},
                             {L"2", false}, {L"yes", false}, {L"", false}, {L"F", false}, {L"false", false}};
    for (const auto& r : bools)
        EXPECT_EQ(GetNodeBool(TextNode(r.text)), r.value) << r.text;

    struct IntRow { std::wstring text; int32_t value; };
    // A leading zero does not mean octal, so 010 is 10, while 0x selects hexadecimal. Trailing
    // letters spoil the whole text: 12abc gives 0, not 12.
    const IntRow ints[] = {{L"007", 7}, {L"0x1F", 31}, {L"010", 10}, {L"12abc", 0}, {L"", 0}, {L"-5", -5}};
    for (const auto& r : ints)
        EXPECT_EQ(GetNodeInt(TextNode(r.text)), r.value) << r.text;

    struct NumberRow { std::wstring text; uint32_t value; bool ok; };
    // A minus sign wraps modulo 2^32, so -4 becomes 4294967296 - 4 = 4294967292. Empty text is
    // accepted as 0, but a leading blank, a lone sign or a bare 0x is refused, as is 4294967296,
    // one past the largest value.
    const NumberRow numbers[] = {{L"007", 7, true},          {L"0x10", 16, true},      {L"08", 8, true},
                                 {L"12a", 0, false},         {L"", 0, true},           {L"000", 0, true},
                                 {L"4294967295", 4294967295u, true}, {L"4294967296", 0, false},
                                 {L"-4", 4294967292u, true}, {L"-010", 4294967286u, true}, {L"--4", 0, false},
                                 {L" 4", 0, false},          {L"0x", 0, false},        {L"-", 0, false}};
    for (const auto& r : numbers) {
        // The start value 99 appears in no row, so the rows that succeed with 0, such as the empty
        // text, prove that the output was really written.
        uint32_t v = 99;
        EXPECT_EQ(NumberFromText(r.text, v), r.ok) << r.text;
        // GetNodeNumber has no way to report failure, so the refused rows list 0 as the value it
        // must give.
        EXPECT_EQ(GetNodeNumber(TextNode(r.text)), r.value) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    EXPECT_EQ(GetNodeNumber(CDomNode()), 0u);

    struct DoubleRow { std::wstring text; double value; };
    // A number too large for a double reads as 0, not as infinity. The comparison can be exact
    // because 0.5 and -2.25 have exact binary forms.
    const DoubleRow doubles[] = {{L"0.5", 0.5}, {L"1e999", 0.0}, {L"-", 0.0}, {L"-2.25", -2.25}, {L"x", 0.0}};
    for (const auto& r : doubles)
        EXPECT_EQ(GetNodeDouble(TextNode(r.text)), r.value) << r.text;

    // A null node may be passed down a whole chain of calls: each step gives a null or empty
    // result, so callers need to test only the end.
    const CDomNode null;
    EXPECT_EQ(GetNodeText(null), L"");
    EXPECT_FALSE(GetNodeBool(null));
    EXPECT_FALSE(GetAttributes(null));
    EXPECT_FALSE(GetNamedItem(GetAttributes(null), L"x"));
    EXPECT_FALSE(SelectSingleNode(null, L"a"));
    EXPECT_EQ(SelectNodes(null, L"a").GetLength(), 0);
}

TEST(Dom, DisplaySettingsReadBackThroughXPath)
{
    const CDomDocument doc(
        L"<?xml version=\"1.0\"?>\n"
        L"<DisplaySettings version=\"3\">\n"
        L"  <Colour name=\"DEPDW\" r=\"201\" g=\"237\" b=\"255\" />\n"
        L"  <Colour name=\"LANDA\" r=\"0x8B\" g=\"0\" b=\"15\" />\n"
        L"  <Option name=\"ShowLights\">true</Option>\n"
        L"</DisplaySettings>\n");
    const CDomNode root = SelectSingleNode(doc, L"/DisplaySettings");
    ASSERT_TRUE(root);
    EXPECT_EQ(GetNodeInt(GetNamedItem(GetAttributes(root), L"version")), 3);
    std::vector<std::wstring> names;
    int red = 0;
    for (const CDomNode& colour : SelectNodes(root, L"Colour")) {
        names.push_back(GetNodeText(GetNamedItem(GetAttributes(colour), L"name")));
        // The two rows mix notations on purpose: 201 is decimal and 0x8B is 139, so the sum is 340
        // only if both are read correctly.
        red += GetNodeInt(GetNamedItem(GetAttributes(colour), L"r"));
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"DEPDW", L"LANDA"}));
    EXPECT_EQ(red, 201 + 0x8B);
    EXPECT_TRUE(GetNodeBool(SelectSingleNode(doc, L"//Option[@name='ShowLights']")));
    EXPECT_FALSE(SelectSingleNode(doc, L"//Missing"));
    // A malformed expression throws, unlike the valid one above that merely matches nothing and
    // gives a null node.
    EXPECT_THROW(SelectNodes(doc, L"///["), plat::com::CComError);
}

TEST(Dom, ParseFailuresAndOutsideReferences)
{
    const std::wstring bad = L"<root><unclosed></root> and a long tail of more than forty characters";
    try {
        CDomDocument doc(bad);
        FAIL() << "malformed XML must be refused";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to load XML");
        EXPECT_EQ(e.GetSourceLine(), 177);
        // The detail must end with the first 40 characters of the refused text, the rest being cut
        // off. The size check comes first because the subtraction would wrap around on a shorter
        // detail.
        const std::wstring detail = e.GetDetail();
        ASSERT_GE(detail.size(), 40u);
        EXPECT_EQ(detail.substr(detail.size() - 40), bad.substr(0, 40));
    }
    // An external entity is never fetched: its content does not appear.
    const CDomDocument doc(L"<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><r>&x;</r>");
    EXPECT_EQ(GetNodeText(doc.Root()).find(L"localhost"), std::wstring::npos);
    // The length limit catches a host name other than localhost, which the search above would let
    // through.
    EXPECT_LT(GetNodeText(doc.Root()).size(), 2u);
}

namespace {
// The failure of the call, with the steps it passed through.
template <class F>
std::pair<env::CExceptionUser, env::CContextTrail> LoadFailure(F&& load)
{
    // Discards the steps left by earlier work on this thread, so that the trail read after the
    // failure belongs to this load alone.
    env::TakeContextTrail(env::ThreadContextTrail());
    try {
        load();
    } catch (const env::CExceptionUser& e) {
        // The exception is copied into the pair because the reference ends with the handler.
        return {e, env::TakeContextTrail(env::ThreadContextTrail())};
    }
    // ADD_FAILURE is used since FAIL returns without a value and so cannot stand in a function
    // that returns one.
    ADD_FAILURE() << "the load must fail";
    return {env::CExceptionUser(L"", L"", L"", 0), {}};
}

const std::wstring kGeoTiffData = plat::text::FromUtf8(QV_SHARED_DATA) + L"/geotiff/";
} // namespace

TEST(Dom, EmptyResultsAndTheIteratorPastTheEnd)
{
    const CDomDocument doc = CDomDocument::FromXml(L"<r><i>a</i><i b='2'>b</i><i>c</i></r>");
    const CDomNode none = SelectSingleNode(doc, L"//missing");
    EXPECT_FALSE(none);
    EXPECT_EQ(GetNodeText(none), L"");
    EXPECT_FALSE(GetAttributes(none).GetNamedItem(L"b"));
    const CDomNodeList fromNothing = SelectNodes(none, L"*");
    EXPECT_EQ(fromNothing.size(), 0);
    EXPECT_TRUE(fromNothing.begin() == fromNothing.end());

    const CDomNodeList items = SelectNodes(doc, L"/r/i");
    ASSERT_EQ(items.size(), 3);
    std::wstring walked;
    auto it = items.begin();
    // Counts three fixed steps instead of comparing with end(), so that the iterator itself is
    // left one past the last node for the checks below. Reading it there is a promise of this
    // iterator, not of iterators in general.
    for (int step = 0; step < 3; ++step, ++it)
        walked += GetNodeText(*it);
    EXPECT_EQ(walked, L"abc");
    EXPECT_TRUE(it == items.end());
    EXPECT_EQ(GetNodeText(*it), L"c") << "past the end the iterator keeps the last node";
    EXPECT_EQ(GetNodeText(GetAttributes(items.Item(1)).GetNamedItem(L"b")), L"2");
}

TEST(Dom, LoadFailuresNameTheTextOrThePath)
{
    // A short text is given whole, in the detail and in the step's value.
    const std::wstring shortText = L"<a><b></a>xx";
    ASSERT_EQ(shortText.size(), 12u);
    auto [textError, textTrail] = LoadFailure([&] { CDomDocument::FromXml(shortText); });
    EXPECT_EQ(textError.GetProblem(), L"Failed to load XML");
    const std::wstring detail = textError.GetDetail();
    ASSERT_GT(detail.size(), shortText.size());
    // Takes one character more than the text, 13 here, to show that a blank separates it from what
    // comes before.
    EXPECT_EQ(detail.substr(detail.size() - shortText.size() - 1), L" " + shortText);
    ASSERT_FALSE(textTrail.empty());
    EXPECT_EQ(textTrail.front().description, L"Loading from memory");
    EXPECT_EQ(textTrail.front().value, shortText);

    const std::wstring missing = L"/nonexistent/folder/panel_all.gml";
    auto [fileError, fileTrail] = LoadFailure([&] { CDomDocument::FromFile(missing); });
    EXPECT_EQ(fileError.GetProblem(), L"Failed to load XML");
    const std::wstring fileDetail = fileError.GetDetail();
    ASSERT_GT(fileDetail.size(), missing.size());
    EXPECT_EQ(fileDetail.substr(fileDetail.size() - missing.size() - 1), L" " + missing);
    ASSERT_FALSE(fileTrail.empty());
    // For a file the path is part of the step's description and the value stays empty; for text in
    // memory the description is fixed and the value carries the text.
    EXPECT_EQ(fileTrail.front().description, L"Loading " + missing);
    EXPECT_EQ(fileTrail.front().value, L"");

    // A default document loads text without CreateInstance.
    CDomDocument fresh;
    fresh.LoadXml(L"<x>1</x>");
    EXPECT_EQ(GetNodeText(SelectSingleNode(fresh, L"/x")), L"1");
}

TEST(Dom, SelectionNamespacesBeforeOrAfterTheLoad)
{
    const std::wstring text = L"<r xmlns='urn:d' xmlns:g='http://www.opengis.net/gml'><g:p>1</g:p><g:p>2</g:p>"
                              L"<q>3</q></r>";
    // The list mixes both quote styles, a double blank and a default declaration to exercise its
    // parsing. The prefix gml differs from the document's g on purpose: only the URI has to agree.
    const wchar_t* declarations = L"xmlns:gml='http://www.opengis.net/gml'  xmlns:d=\"urn:d\" xmlns='urn:other'";
    CDomDocument before;
    before.SetSelectionNamespaces(declarations);
    before.LoadXml(text);
    CDomDocument after = CDomDocument::FromXml(text);
    after.SetSelectionNamespaces(declarations);
    // Both orders of declaring and loading must give the same selections, so a load may not drop
    // namespaces set before it.
    for (const CDomDocument* doc : {&before, &after}) {
        EXPECT_EQ(SelectNodes(*doc, L"//gml:p").size(), 2);
        EXPECT_EQ(GetNodeText(SelectSingleNode(*doc, L"/d:r/d:q")), L"3");
        // The default declaration qualifies nothing.
        EXPECT_EQ(SelectNodes(*doc, L"//q").size(), 0);
    }
    // Without the declaration the prefix is unknown to XPath.
    const CDomDocument plain = CDomDocument::FromXml(text);
    EXPECT_THROW(SelectNodes(plain, L"//gml:p"), plat::com::CComError);
}

TEST(Dom, AuxiliaryFilesOfSampleImages)
{
    for (const wchar_t* file : {L"rasterio/RGB.byte.tif.aux.xml", L"mapserver/toronto.tif.aux.xml"}) {
        const CDomDocument doc = CDomDocument::FromFile(kGeoTiffData + file);
        EXPECT_FALSE(SelectSingleNode(doc, L"//GeodataXform"));
        const CDomNodeList bands = SelectNodes(doc, L"//PAMRasterBand");
        ASSERT_EQ(bands.size(), 3);
        std::wstring numbers;
        for (const CDomNode& band : bands)
            numbers += GetNodeText(GetAttributes(band).GetNamedItem(L"band"));
        EXPECT_EQ(numbers, L"123");
    }
}

// Declared by hand with C linkage, the form in which libFuzzer looks for its entry point.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The fuzz entry point over the two auxiliary files of the sample images and
// mutations of them; they are also the seeds of the libFuzzer program.
TEST(Dom, FuzzReplayOverAuxiliaryFiles)
{
    std::vector<std::vector<uint8_t>> seeds;
    const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "fuzz-seeds" / "FuzzDom";
    std::filesystem::create_directories(folder);
    for (const char* file : {"rasterio/RGB.byte.tif.aux.xml", "mapserver/toronto.tif.aux.xml"}) {
        const std::filesystem::path path = std::filesystem::path(QV_SHARED_DATA) / "geotiff" / file;
        seeds.push_back(qvfuzz::ReadSeed(path));
        // An unreadable or empty seed stops the test here, before the copy and the replay.
        ASSERT_FALSE(seeds.back().empty()) << file;
        // Overwriting lets the test run again in the same build folder, where copy_file would
        // otherwise fail on the existing file.
        std::filesystem::copy_file(path, folder / path.filename(), std::filesystem::copy_options::overwrite_existing);
    }
    // Each of the two seeds accounts for 300 runs and one more, 602 in all.
    EXPECT_EQ(qvfuzz::Replay(&LLVMFuzzerTestOneInput, seeds, 300), 2u * 301u);
}
