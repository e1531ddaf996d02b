#include <xml/Dom.h>
#include <xml/XmlText.h>

#include <env/Exception.h>
#include <plat/ComError.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace xml;

namespace {
CDomNode TextNode(const std::wstring& text)
{
    static std::vector<CDomDocument> keep;
    keep.emplace_back(L"<v>" + text + L"</v>");
    return keep.back().Root();
}
} // namespace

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
    IndentLevel(s) = 4;
    WriteComment(s, L"note");
    EXPECT_EQ(s.str(), L"    <!-- note -->\n");
}

TEST(Dom, ValueReadersFollowTheirRules)
{
    struct BoolRow { std::wstring text; bool value; };
    const BoolRow bools[] = {{L"  TRUE ", true}, {L"t", true}, {L"1", true}, {L"01", true}, {L"0x1", true},
                             {L"2", false}, {L"yes", false}, {L"", false}, {L"F", false}, {L"false", false}};
    for (const auto& r : bools)
        EXPECT_EQ(GetNodeBool(TextNode(r.text)), r.value) << r.text;

    struct IntRow { std::wstring text; int32_t value; };
    const IntRow ints[] = {{L"007", 7}, {L"0x1F", 31}, {L"010", 10}, {L"12abc", 0}, {L"", 0}, {L"-5", -5}};
    for (const auto& r : ints)
        EXPECT_EQ(GetNodeInt(TextNode(r.text)), r.value) << r.text;

    struct NumberRow { std::wstring text; uint32_t value; bool ok; };
    const NumberRow numbers[] = {{L"007", 7, true},          {L"0x10", 16, true},      {L"08", 8, true},
                                 {L"12a", 0, false},         {L"", 0, true},           {L"000", 0, true},
                                 {L"4294967295", 4294967295u, true}, {L"4294967296", 0, false},
                                 {L"-4", 4294967292u, true}, {L"-010", 4294967286u, true}, {L"--4", 0, false},
                                 {L" 4", 0, false},          {L"0x", 0, false},        {L"-", 0, false}};
    for (const auto& r : numbers) {
        uint32_t v = 99;
        EXPECT_EQ(NumberFromText(r.text, v), r.ok) << r.text;
        EXPECT_EQ(GetNodeNumber(TextNode(r.text)), r.value) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    EXPECT_EQ(GetNodeNumber(CDomNode()), 0u);

    struct DoubleRow { std::wstring text; double value; };
    const DoubleRow doubles[] = {{L"0.5", 0.5}, {L"1e999", 0.0}, {L"-", 0.0}, {L"-2.25", -2.25}, {L"x", 0.0}};
    for (const auto& r : doubles)
        EXPECT_EQ(GetNodeDouble(TextNode(r.text)), r.value) << r.text;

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
        red += GetNodeInt(GetNamedItem(GetAttributes(colour), L"r"));
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"DEPDW", L"LANDA"}));
    EXPECT_EQ(red, 201 + 0x8B);
    EXPECT_TRUE(GetNodeBool(SelectSingleNode(doc, L"//Option[@name='ShowLights']")));
    EXPECT_FALSE(SelectSingleNode(doc, L"//Missing"));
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
        const std::wstring detail = e.GetDetail();
        ASSERT_GE(detail.size(), 40u);
        EXPECT_EQ(detail.substr(detail.size() - 40), bad.substr(0, 40));
    }
    // An external entity is never fetched: its content does not appear.
    const CDomDocument doc(L"<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><r>&x;</r>");
    EXPECT_EQ(GetNodeText(doc.Root()).find(L"localhost"), std::wstring::npos);
    EXPECT_LT(GetNodeText(doc.Root()).size(), 2u);
}
