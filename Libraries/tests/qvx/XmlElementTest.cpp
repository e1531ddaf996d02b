/*
 * Compares the XML text written from small element trees with exact expected strings, so any
 * change in indentation, escaping or line breaks shows up here. The trees are built from
 * CXmlElement and written either by ToXml, by Write to a wide stream, or by CXmlOutputDocument,
 * which adds the declaration and encodes to bytes. Whether empty elements appear and how line ends
 * are written are settings carried by the stream or the document, not by the elements. The same
 * tree can therefore give different output without being changed.
 */
#include <qvx/XmlElement.h>
#include <qvx/XmlOutputDocument.h>

#include <env/Exception.h>
#include <xml/XmlText.h>

#include <sstream>

#include <pvc/DateTime.h>
#include <pvc/GeoPos.h>

#include <gtest/gtest.h>

using qvx::CXmlElement;

TEST(XmlElement, WritesTheGoldenForms)
{
    EXPECT_EQ(CXmlElement(L"empty").ToXml(), L"");

    CXmlElement root(L"RouteCheck");
    root.AddAttribute(L"version", L"1");
    root.AddChild(CXmlElement(L"nothing")); // writes nothing, also as a child
    CXmlElement leg(L"Leg");
    // An attribute alone makes an element worth writing, so Leg appears as a self-closed tag while
    // the child with neither attribute nor text vanishes.
    leg.AddAttribute(L"note", L"\"A\" & 'B'\nnext");
    root.AddChild(leg);
    CXmlElement danger(L"Danger", L"Rock < 2m");
    // A comment moves the text off the line of the opening tag: the comment and then the text
    // stand at the element's own indentation, and the end tag follows the text directly.
    danger.AddComment(L"charted");
    CXmlElement group(L"Group");
    group.AddChild(danger);
    root.AddChild(group);

    EXPECT_EQ(root.ToXml(),
              L"<RouteCheck version=\"1\">\n"
              L"  <Leg note=\"&quot;A&quot; &amp; &apos;B&apos;&#10;next\" />\n"
              L"  <Group>\n"
              L"    <Danger>\n"
              L"    <!-- charted -->\n"
              L"    Rock &lt; 2m</Danger>\n"
              L"  </Group>\n"
              L"</RouteCheck>\n");
    EXPECT_EQ(CXmlElement(L"a", L"x\ty").ToXml(), L"<a>x&#09;y</a>\n");
    // Verbatim text replaces the whole element, tags included, and gets neither escaping nor a
    // closing line break.
    EXPECT_EQ(CXmlElement(L"a").SetVerbatim(L"<raw/>").ToXml(), L"<raw/>");
}

TEST(XmlElement, ValueTexts)
{
    struct Row { double v; int decimals; std::wstring text; };
    // Values are rounded to the given decimals, then trailing zeros go, and the point with them:
    // 12.50 gives 12.5, 2.00 gives 2. Zeros before the point must stay, which 1200 checks.
    const Row rows[] = {{0.5, 3, L"0.5"}, {2.0, 2, L"2"}, {1200, 0, L"1200"}, {12.50, 2, L"12.5"}, {-0.126, 2, L"-0.13"}};
    for (const auto& r : rows)
        EXPECT_EQ(CXmlElement::ToText(r.v, r.decimals), r.text) << r.v;
    EXPECT_EQ(CXmlElement::RemoveTrailingZeros(L"1200"), L"1200");
    EXPECT_EQ(CXmlElement::ToText(int32_t(-3)), L"-3");
    // The largest 64-bit value would come out wrong if it passed through a signed type or a
    // double.
    EXPECT_EQ(CXmlElement::ToText(uint64_t(18446744073709551615ULL)), L"18446744073709551615");
    EXPECT_EQ(CXmlElement::ToText(true), L"true");
    // Positions keep their trailing zeros, unlike plain numbers: latitude first, as 50.50 and not
    // 50.5.
    EXPECT_EQ(CXmlElement::ToText(pvc::CGeoPos(pvc::LatToUnits(50.5), pvc::LonToUnits(-1.25)), 2), L"50.50,-1.25");

    // A date that was never set gives an empty text instead of some default date.
    EXPECT_EQ(CXmlElement::ToText(pvc::CDateTime(), true), L"");
    const auto t = pvc::CDateTime::FromUtcFields(2019, 3, 1, 12, 30, 5);
    EXPECT_EQ(CXmlElement::ToText(t, true), L"2019-03-01T12:30:05Z");
    EXPECT_EQ(CXmlElement::ToText(t, false), L"20190301T123005Z");
}

TEST(XmlElement, EmptyElementsOnlyWhenTheStreamAsks)
{
    CXmlElement root(L"r");
    root.AddChild(CXmlElement(L"none"));
    root.AddChild(CXmlElement(L"t", L"\u00e9&"));
    EXPECT_EQ(root.ToXml(), L"<r>\n  <t>\u00e9&amp;</t>\n</r>\n");

    std::wostringstream s;
    // The setting belongs to this one stream, so the ToXml call above is not affected by it.
    xml::WriteEmptyElements(s) = 1;
    root.Write(s);
    EXPECT_EQ(s.str(), L"<r>\n  <none />\n  <t>\u00e9&amp;</t>\n</r>\n");

    // The document: declaration, line break, elements, as UTF-8 bytes.
    EXPECT_EQ(qvx::CXmlOutputDocument(qvx::CXmlOutputDocument::kUtf8, root).Write(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n  <t>\xc3\xa9&amp;</t>\n</r>\n");
    EXPECT_EQ(qvx::CXmlOutputDocument(qvx::CXmlOutputDocument::kUtf8, CXmlElement(L"e"))
                  .SetWriteEmptyElements(true)
                  .Write(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e />\n");
    try {
        // Write returns narrow bytes, which cannot carry the UTF-16 form, so the call must throw
        // instead of returning a document in some other encoding.
        qvx::CXmlOutputDocument(qvx::CXmlOutputDocument::kUtf16, root).Write();
        ADD_FAILURE() << "UTF-16 to bytes must fail";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Failed to output xml");
        EXPECT_EQ(e.GetDetail(), L"Can't output utf16 document to narrow stream");
    }
}

// The shapes of one tree in the line-end modes: where line feeds stay (1, 3,
// 4), a text ending in one stands on its own line, and the end tag or the
// children follow it at their indentation.
TEST(XmlElement, LineEndModesShapeTheOutput)
{
    CXmlElement root(L"Notes");
    root.AddChild(CXmlElement(L"Line", L"one\r\ntwo"));
    root.AddChild(CXmlElement(L"Block", L"ends\n"));
    CXmlElement remark(L"Remark", L"see\n");
    remark.AddComment(L"checked");
    remark.AddChild(CXmlElement(L"Ref", L"x"));
    root.AddChild(remark);
    CXmlElement quiet(L"Quiet");
    quiet.AddComment(L"only a comment");
    root.AddChild(quiet); // comments alone: nothing is written

    // In mode 2 the carriage return is dropped and the line feed becomes &#10;. Mode 1 drops the
    // carriage return too but writes a real line break, and mode 4 writes both characters as
    // references. In modes 1 and 4 text ending in a line feed starts at column 0, as "ends" does.
    const struct {
        int mode;
        std::wstring xml;
    } rows[] = {
        {2, L"<Notes>\n"
            L"  <Line>one&#10;two</Line>\n"
            L"  <Block>ends&#10;</Block>\n"
            L"  <Remark>\n"
            L"  <!-- checked -->\n"
            L"  see&#10;\n"
            L"    <Ref>x</Ref>\n"
            L"  </Remark>\n"
            L"</Notes>\n"},
        {1, L"<Notes>\n"
            L"  <Line>one\ntwo</Line>\n"
            L"  <Block>\n"
            L"ends\n"
            L"  </Block>\n"
            L"  <Remark>\n"
            L"  <!-- checked -->\n"
            L"see\n"
            L"    <Ref>x</Ref>\n"
            L"  </Remark>\n"
            L"</Notes>\n"},
        {4, L"<Notes>\n"
            L"  <Line>one&#xD;&#10;two</Line>\n"
            L"  <Block>\n"
            L"ends&#10;  </Block>\n"
            L"  <Remark>\n"
            L"  <!-- checked -->\n"
            L"see&#10;    <Ref>x</Ref>\n"
            L"  </Remark>\n"
            L"</Notes>\n"},
    };
    for (const auto& r : rows) {
        // A new stream for each row keeps the mode of one row from reaching the next.
        std::wostringstream s;
        qvx::SetXmlLineEndMode(s, r.mode);
        EXPECT_EQ(qvx::GetXmlLineEndMode(s), r.mode);
        root.Write(s);
        EXPECT_EQ(s.str(), r.xml) << "mode " << r.mode;
    }

    std::wostringstream empty;
    xml::WriteEmptyElements(empty) = 1;
    CXmlElement(L"Areas").Write(empty);
    EXPECT_EQ(empty.str(), L"<Areas />\n");
}

// UTF-7 documents name their encoding; the document's own line-end mode is
// the caller's (2 unless set).
TEST(XmlElement, DocumentsInUtf7AndInAGivenLineEndMode)
{
    const CXmlElement text(L"t", L"caf\u00e9\r\n");
    // The letter U+00E9 becomes +AOk-: its 16 bits, padded with two zero bits, split into the
    // values 0, 14 and 36, which are A, O and k in base64.
    EXPECT_EQ(qvx::CXmlOutputDocument(qvx::CXmlOutputDocument::kUtf7, text).Write(),
              "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<t>caf+AOk-&#10;</t>\n");
    // The text ends in a line feed, so in mode 1 it stands on a line of its own between the tags.
    EXPECT_EQ(qvx::CXmlOutputDocument(qvx::CXmlOutputDocument::kUtf8, text).SetLineEndMode(1).Write(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t>\ncaf\xc3\xa9\n</t>\n");
}
