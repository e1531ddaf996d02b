/*
 * Drives the catalogue reader with a sample file and with small XML texts built in memory, and
 * checks the parsed model, the exact failures and the limits on what a document may make the
 * parser do. Most tests follow one path: a helper assembles a document, `Read` or `ReadText` fills
 * a `CCatalog`, and the getters or `FindCell` are compared with literals. Failure tests compare
 * problem, detail and sometimes source position, so a changed message breaks them. The network
 * test needs a listener thread running while the parser works. The last test checks ordering,
 * provider and id helpers without parsing anything.
 */
#include <nydrac/Catalog.h>
#include <nydrac/Requests.h>

#include <env/Exception.h>
#include <pvc/TimeZone.h>
#include <s57/model/CoverageArea.h>
#include <xml/Dom2.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The directory macro must expand to a string literal, because it is joined to the file name at
// compile time. The path is widened here since `Read` takes a wide string.
const std::wstring kFixture = fs::path(QV_TEST_SOURCE_DIR "/data/noaa_catalog.xml").wstring();

// A catalogue document around the given cells.
std::string CatalogText(const std::string& cells, const std::string& head = "<Catalog Version=\"1\">")
{
    // The XML declaration is exactly 21 characters, and several tests cut it off with `substr(21)`
    // to nest the catalogue or to put a document type before it. A change to its text must be
    // carried into those calls. `head` must leave the Catalog element open, since the closing tag
    // is added below; it may also carry children such as tag groups.
    return "<?xml version=\"1.0\"?>" + head +
           "<Provider><Id>x</Id></Provider><Update><To>2024-01-02T03:04:05</To></Update><Cells>" + cells +
           "</Cells></Catalog>";
}

// Includes an empty Coverages element because a cell without one is refused. `inside` goes in as
// raw XML, so callers can add elements, entity references or even another cell.
std::string Cell(const std::string& name, const std::string& inside = "")
{
    return "<Cell><Name>" + name + "</Name><Coverages/>" + inside + "</Cell>";
}

TEST(Catalog, TheSampleCellsCatalogue)
{
    nydrac::CCatalog catalog;
    // The counts and names below are those of the sample file, so editing that file means editing
    // these expectations too.
    catalog.Read(kFixture);
    EXPECT_EQ(catalog.GetVersion(), 3);
    EXPECT_TRUE(nydrac::IsNoaa(catalog.GetProvider()));
    EXPECT_FALSE(nydrac::IsAvcs(catalog.GetProvider()));
    EXPECT_EQ(catalog.GetProvider().Name, L"NOAA");
    EXPECT_FALSE(catalog.GetProvider().Encrypted);
    const pvc::CDateTime to = pvc::CDateTime::FromLocalFields(2025, 9, 23, 14, 30, 5, 0.0, pvc::CTimeZone::Utc(),
                                                              pvc::DaylightModes::Automatic);
    // The date is held as a floating-point value, so it is compared within a tolerance and not for
    // equality.
    EXPECT_NEAR(catalog.GetUpdate().Value(), to.Value(), 1e-9);

    // ASSERT is used where the following lines index or call `at` on the result: it ends the test
    // on a wrong size, where EXPECT would run on into an element that isn't there.
    ASSERT_EQ(catalog.GetTagGroups().size(), 1u);
    const nydrac::STagGroup& usage = catalog.GetTagGroups().at(L"Usage");
    EXPECT_EQ(usage.Desc, L"Navigational purpose");
    ASSERT_EQ(usage.TagDefs.size(), 2u);
    EXPECT_EQ(usage.TagDefs.at(L"U5").Name, L"Harbour");

    EXPECT_EQ(catalog.GetCells().size(), 16u);
    EXPECT_EQ(catalog.GetCells().begin()->Name, L"AA4C1XMS"); // name order

    // `FindCell` returns the cell together with the provider of its catalogue, and the result
    // tests false when the name is unknown, as the lower-case lookup further down shows.
    const nydrac::SCatalogCell md = catalog.FindCell(L"US4MD81M");
    ASSERT_TRUE(md);
    EXPECT_TRUE(nydrac::IsNoaa(md.Provider));
    ASSERT_EQ(md.Cell.Versions.size(), 4u);
    EXPECT_TRUE(md.Cell.Versions[0].IsBase);
    EXPECT_EQ(md.Cell.Versions[0].Size, 1328818);
    nydrac::CEncCellVersion latest;
    // `latest` is an output argument, filled only when the call succeeds in finding a version.
    // Here it is edition 31, update 3, the last of four versions. The same variable is overwritten
    // later for the withdrawn cell, so the result of the call must be checked before its fields
    // are read.
    ASSERT_TRUE(md.Cell.GetLatestVersion(latest));
    EXPECT_EQ(latest.Edition, 31);
    EXPECT_EQ(latest.UpdateNo, 3);
    EXPECT_EQ(md.Cell.Tags, std::set<std::wstring>{L"U4"});
    EXPECT_EQ(md.Cell.Scale, 80000u);
    EXPECT_FALSE(catalog.FindCell(L"us4md81m")); // names are case-sensitive

    const nydrac::SCatalogCell withdrawn = catalog.FindCell(L"AA5C1WOO");
    // A withdrawn cell is still found by name and still has a latest version; the withdrawal shows
    // only in that version's flag.
    ASSERT_TRUE(withdrawn.Cell.GetLatestVersion(latest));
    EXPECT_TRUE(latest.IsWithdrawal);
    EXPECT_TRUE(withdrawn.Cell.GeneratedFromCatalog);
    EXPECT_EQ(catalog.GetSuppressedCellNames(), std::vector<std::wstring>{L"AA5C1MNS"});

    // The harbour cell's vertices are written over several lines.
    const nydrac::SCatalogCell harbour = catalog.FindCell(L"US5HA24M");
    // Line breaks inside the vertex text must count as separators like spaces, or the number of
    // points would not come out as four.
    ASSERT_EQ(harbour.Cell.Coverages.size(), 1u);
    ASSERT_EQ(harbour.Cell.Coverages[0].size(), 4u);
    // This vertex also explains the hit below: 207856650 lies between 205000000 and 212000000, and
    // -1566049210 lies between -1567500000 and -1558000000.
    EXPECT_EQ(harbour.Cell.Coverages[0][2], pvc::CGeoPos(207856650, -1566049210));

    // An area around Maui meets the harbour cell only.
    const std::vector<geo::CGeoArea_Cylindrical> maui = {s57::MakeCoverageArea(
        {pvc::CGeoPos(212000000, -1567500000), pvc::CGeoPos(212000000, -1558000000),
         pvc::CGeoPos(205000000, -1558000000), pvc::CGeoPos(205000000, -1567500000)})};
    std::vector<std::wstring> hits;
    for (const nydrac::CEncCell& cell : catalog.GetCells())
        if (cell.IntersectsAny(maui))
            hits.push_back(cell.Name);
    EXPECT_EQ(hits, std::vector<std::wstring>{L"US5HA24M"});
    // With no areas to test against there is nothing to meet, so an empty list answers false and
    // does not mean "everywhere".
    EXPECT_FALSE(harbour.Cell.IntersectsAny({}));
}

TEST(Catalog, ValueSyntaxes)
{
    // A number must be valid through to its end: "12abc" gives 0, not 12. Leading blanks are
    // allowed, a 0x prefix selects hexadecimal, so "0x10" is 16, and empty text gives 0 without an
    // exception.
    const struct {
        std::string version;
        int32_t expected;
    } versions[] = {{"007", 7}, {"0x10", 16}, {"12abc", 0}, {" 42", 42}, {"", 0}};
    for (const auto& v : versions) {
        nydrac::CCatalog catalog;
        catalog.ReadText(CatalogText("", "<Catalog Version=\"" + v.version + "\">"));
        EXPECT_EQ(catalog.GetVersion(), v.expected) << v.version;
    }

    // The scale is unsigned but a minus sign is accepted and wraps: "-1" becomes 4294967295, which
    // is 2^32 - 1. Text that isn't wholly a number gives 0, as for the version.
    const struct {
        std::string scale;
        uint32_t expected;
    } scales[] = {{"-1", 4294967295u}, {" 22000", 22000u}, {"0x10", 16u}, {"12abc", 0u}};
    for (const auto& s : scales) {
        nydrac::CCatalog catalog;
        catalog.ReadText(CatalogText(Cell("C", "<Scale>" + s.scale + "</Scale>")));
        EXPECT_EQ(catalog.FindCell(L"C").Cell.Scale, s.expected) << s.scale;
    }

    // Only "1" and the word true count as true, the word in any case and with blanks around it.
    // Other text, "yes" and "2" included, reads as false and isn't an error.
    const struct {
        std::string text;
        bool expected;
    } bools[] = {{" TRUE ", true}, {"1", true}, {"False", false}, {"2", false}, {"yes", false}, {"t", false}};
    for (const auto& b : bools) {
        nydrac::CCatalog catalog;
        catalog.ReadText("<Catalog Version=\"1\"><Provider><Encrypted>" + b.text +
                         "</Encrypted></Provider><Update/><Cells/></Catalog>");
        EXPECT_EQ(catalog.GetProvider().Encrypted, b.expected) << b.text;
        // An empty Update element satisfies the requirement for the node and leaves the date null,
        // which is why other tests can write `<Update/>`.
        EXPECT_TRUE(catalog.GetUpdate().IsNull());
    }

    nydrac::CCatalog catalog;
    // "A,,B, A " is split at the commas and trimmed, giving A, an empty item, B and A again. The
    // empty item is dropped and the set merges the two As, leaving A and B.
    catalog.ReadText(CatalogText(Cell("C", "<Tags>A,,B, A </Tags>") + Cell("D", "<Tags/>")));
    EXPECT_EQ(catalog.FindCell(L"C").Cell.Tags, (std::set<std::wstring>{L"A", L"B"}));
    EXPECT_TRUE(catalog.FindCell(L"D").Cell.Tags.empty());
}

TEST(Catalog, CellsGroupsAndNesting)
{
    nydrac::CCatalog catalog;
    // The catalogue sits two levels below the root and must still be found. Its XML declaration is
    // cut off because XML allows one only at the very start of a document.
    catalog.ReadText("<Root><Wrap>" +
                     CatalogText(
                         "<Cell><Name>A</Name><Title>first</Title><Coverages><Coverage/>"
                         "<Coverage><Vertices>1,2 3,4</Vertices></Coverage></Coverages></Cell>"
                         "<Cell><Name>A</Name><Title>second</Title><Coverages/></Cell>"
                         "<Cell><Name>a</Name><Coverages/>" + Cell("Inner") + "</Cell>",
                         "<Catalog Version=\"1\"><TagGroups><TagGroup Name=\"G\"/>"
                         "<TagGroup Name=\"G\" Desc=\"last\"><TagDefs><TagDef ID=\"1\" Name=\"x\"/>"
                         "<TagDef ID=\"1\" Name=\"y\"/><TagDef Name=\"no id\"/></TagDefs></TagGroup></TagGroups>")
                         .substr(21) +
                     "</Wrap></Root>");
    const nydrac::SCatalogCell a = catalog.FindCell(L"A");
    EXPECT_EQ(a.Cell.Title, L"first"); // the second cell of the name is dropped
    ASSERT_EQ(a.Cell.Coverages.size(), 2u);
    EXPECT_TRUE(a.Cell.Coverages[0].empty()); // a coverage without vertices
    EXPECT_EQ(a.Cell.Coverages[1].size(), 2u);
    EXPECT_TRUE(catalog.FindCell(L"a"));
    EXPECT_TRUE(catalog.FindCell(L"Inner")); // a cell inside a cell is a cell too
    // Repeated groups and tags follow the opposite rule to repeated cells: the last one wins.
    // Group G ends with the description "last", and tag 1 with the name "y".
    EXPECT_EQ(catalog.GetTagGroups().at(L"G").Desc, L"last");
    EXPECT_EQ(catalog.GetTagGroups().at(L"G").TagDefs.at(L"1").Name, L"y");
    // A tag without an ID isn't refused; it is filed under the empty string.
    EXPECT_EQ(catalog.GetTagGroups().at(L"G").TagDefs.at(L"").Name, L"no id");

    try {
        // Two Catalog elements under one root are an error, not a choice of the first. This reuses
        // a `CCatalog` that has already been read once.
        catalog.ReadText("<Two>" + CatalogText("").substr(21) + CatalogText("").substr(21) + "</Two>");
        ADD_FAILURE() << "two catalogues must fail";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Couldn't understand XML");
        EXPECT_EQ(e.GetDetail(), L"Expected only one element");
        EXPECT_EQ(e.GetSourceFile(), L"Dom2.cpp");
        EXPECT_EQ(e.GetSourceLine(), 109);
    }
}

TEST(Catalog, MissingRequiredItems)
{
    const std::string version =
        "<Version><Edition>1</Edition><UpdateNo>0</UpdateNo><IsBase>1</IsBase><Size>9</Size>"
        "<IsWithdrawal>0</IsWithdrawal></Version>";
    // Returns a copy of the whole version with one element cut out. The length runs from the
    // opening tag to the end of the closing tag, whose size is the name plus three characters. For
    // Size, the closing tag starts 7 characters in, and 7 + 4 + 3 = 14 is the length of
    // `<Size>9</Size>`.
    const auto without = [&](const std::string& element) {
        std::string v = version;
        const size_t at = v.find("<" + element + ">");
        return v.erase(at, v.find("</" + element + ">") - at + element.size() + 3);
    };
    // Each row after the first lacks one required item and has the others needed to get that far,
    // so the failure can come only from that item. The source and line matter: a missing Update in
    // the catalogue and a missing UpdateNo in a version give the same detail text, and only the
    // position tells them apart.
    const struct {
        std::string xml;
        const wchar_t* detail;
        const wchar_t* source;
        int line;
    } rows[] = {
        {"<Other/>", L"Expected Catalog node in catalog xml", L"Catalog", 76},
        {"<Catalog><Provider/><Update/><Cells/></Catalog>", L"Expected version in catalog xml", L"Catalog", 80},
        {"<Catalog Version=\"1\"><Update/><Cells/></Catalog>", L"Expected provider node in catalog xml", L"Catalog", 85},
        {"<Catalog Version=\"1\"><Provider/><Cells/></Catalog>", L"Expected update node in catalog xml", L"Catalog", 90},
        {"<Catalog Version=\"1\"><Provider/><Update/></Catalog>", L"Expected cells node in catalog xml", L"Catalog", 107},
        {CatalogText("<Cell><Coverages/></Cell>"), L"Expected name node in catalog xml", L"EncCell", 21},
        {CatalogText("<Cell><Name>A</Name></Cell>"), L"Expected coverages node in catalog xml", L"EncCell", 33},
        {CatalogText(Cell("A", "<Versions>" + without("Edition") + "</Versions>")),
         L"Expected edition node in catalog xml", L"EncCellVersion", 21},
        {CatalogText(Cell("A", "<Versions>" + without("UpdateNo") + "</Versions>")),
         L"Expected update node in catalog xml", L"EncCellVersion", 26},
        {CatalogText(Cell("A", "<Versions>" + without("IsBase") + "</Versions>")),
         L"Expected base node in catalog xml", L"EncCellVersion", 31},
        {CatalogText(Cell("A", "<Versions>" + without("Size") + "</Versions>")),
         L"Expected size node in catalog xml", L"EncCellVersion", 36},
        {CatalogText(Cell("A", "<Versions>" + without("IsWithdrawal") + "</Versions>")),
         L"Expected withdrawal node in catalog xml", L"EncCellVersion", 41},
    };
    for (const auto& r : rows) {
        try {
            nydrac::CCatalog().ReadText(r.xml);
            // Reached only if the read succeeds. Without it a row that wrongly parses would pass
            // in silence, since all the checks are in the handler.
            ADD_FAILURE() << r.xml;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Unable to read catalog") << r.xml;
            EXPECT_EQ(e.GetDetail(), r.detail) << r.xml;
            EXPECT_EQ(e.GetSourceFile(), r.source) << r.xml;
            EXPECT_EQ(e.GetSourceLine(), r.line) << r.xml;
        }
    }
    // A whole version is read.
    nydrac::CCatalog catalog;
    // The control for the rows above: the same version text with nothing removed is accepted, so
    // their failures come from the cut and not from the template.
    catalog.ReadText(CatalogText(Cell("A", "<Versions>" + version + "</Versions>")));
    ASSERT_EQ(catalog.FindCell(L"A").Cell.Versions.size(), 1u);
    EXPECT_TRUE(catalog.FindCell(L"A").Cell.Versions[0].IsBase);
}

// As many cells as a catalogue may hold are read; one more is refused as
// it ends, before the rest of the document (here cut short) is read.
TEST(Catalog, CellsBeyondTheBound)
{
    // The names C0, C1 and so on are all different. Repeated names would be dropped as duplicates,
    // and the size check below would fail.
    std::string cells;
    for (size_t i = 0; i < nydrac::CCatalog::kMaxCells; ++i)
        cells += Cell("C" + std::to_string(i));
    nydrac::CCatalog catalog;
    catalog.ReadText(CatalogText(cells));
    EXPECT_EQ(catalog.GetCells().size(), nydrac::CCatalog::kMaxCells);
    try {
        const std::string more = CatalogText(cells + Cell("C" + std::to_string(nydrac::CCatalog::kMaxCells)));
        // Removes the closing `</Cells></Catalog>`, leaving the extra cell complete but the
        // document malformed. A reader that counted cells only after parsing would report an XML
        // error here and not the size limit.
        catalog.ReadText(more.substr(0, more.size() - std::string("</Cells></Catalog>").size()));
        ADD_FAILURE() << "one cell too many must fail";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"Catalogue too large");
        // The number is written out, so this line has to change together with `kMaxCells`.
        EXPECT_EQ(e.GetDetail(), L"catalogue: more than 250000 cells");
    }
}

TEST(Catalog, MalformedXmlAndMissingFiles)
{
    try {
        // Both elements are left open. A parse error arrives as the Xerces exception type, unlike
        // well-formed XML with items missing, which gives `CExceptionUser`.
        nydrac::CCatalog().ReadText("<Catalog Version=\"1\"><Provider>");
        ADD_FAILURE() << "malformed XML must fail";
    } catch (const xml::CExceptionXercesSAX& e) {
        EXPECT_EQ(e.GetProblem(), L"XML parse error");
        EXPECT_FALSE(e.GetDetail().empty());
        EXPECT_EQ(e.GetSourceFile(), L"Catalog");
        EXPECT_EQ(e.GetSourceLine(), 69);
    }
    EXPECT_THROW(nydrac::CCatalog().Read(L"/nonexistent/catalog.xml"), env::CExceptionBase);
}

// A listening socket on the loopback that counts the connections made to it
// and closes each at once, so that a parser that does connect fails rather
// than waits.
class CLoopbackListener {
public:
    // The address starts zeroed, so `bind` is asked for port 0 and the system picks a free one,
    // which `getsockname` then reads back. Test runs side by side therefore don't compete for a
    // fixed port. The thread starts last, once the socket it uses is listening.
    CLoopbackListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_socket, POLLIN, 0};
                // The wait is limited to 50 ms so that the loop gets back to `m_stop` even when
                // nobody connects. A plain blocking `accept` would leave the destructor waiting in
                // `join`.
                if (::poll(&p, 1, 50) > 0) {
                    const int client = ::accept(m_socket, nullptr, nullptr);
                    if (client >= 0) {
                        // Counted before the close, so a client that has seen its connection end
                        // is already in the count when the test reads it.
                        ++m_connections;
                        ::close(client);
                    }
                }
            }
        });
    }
    ~CLoopbackListener()
    {
        // The order matters: stop, join, then close. Closing first would let the thread poll a
        // descriptor that is gone or already reused, and destroying a thread that hasn't been
        // joined ends the program.
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    int Port() const { return m_port; }
    int Connections() const { return m_connections; }

private:
    int m_socket = -1;
    int m_port = 0;
    // Written by the test's thread and read by the listener's, while the counter below goes the
    // other way; both are atomic for that reason.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// A document from the service can neither read local files, nor fetch
// anything, nor expand without bound.
TEST(Catalog, ServiceDocumentsReachNothingOutside)
{
    const fs::path secret = fs::path(testing::TempDir()) / "qv_catalog_secret.txt";
    std::ofstream(secret) << "SECRET-TEXT";
    const std::string entity = "<!DOCTYPE Catalog [<!ENTITY e SYSTEM \"file://" + secret.string() + "\">]>";
    // Declared outside the try so that it stays empty when the document is refused. The check
    // below then passes in both permitted outcomes and fails only if the file's text came through.
    std::wstring title;
    try {
        nydrac::CCatalog catalog;
        // A document type must stand between the XML declaration and the root element, so the
        // declaration is written first and the one inside `CatalogText` is cut off.
        catalog.ReadText("<?xml version=\"1.0\"?>" + entity + CatalogText(Cell("A", "<Title>&e;</Title>")).substr(21));
        title = catalog.FindCell(L"A").Cell.Title;
    } catch (const env::CExceptionBase&) {
        // Refusing the document is as good as leaving the entity out.
    }
    EXPECT_EQ(title.find(L"SECRET"), std::wstring::npos);
    fs::remove(secret);

    CLoopbackListener listener;
    const std::string dtd = "<!DOCTYPE Catalog SYSTEM \"http://127.0.0.1:" + std::to_string(listener.Port()) +
                            "/catalog.dtd\">";
    try {
        nydrac::CCatalog().ReadText("<?xml version=\"1.0\"?>" + dtd + CatalogText(Cell("A")).substr(21));
    } catch (const env::CExceptionBase&) {
    }
    EXPECT_EQ(listener.Connections(), 0) << "the parser asked for an outside DTD";

    // Each entity refers ten times to the one before it, from l0 = "ha" up to l9. l9 would expand
    // to 10^9 copies, two billion characters, from a document of a few hundred bytes plus the
    // entity lines.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE Catalog [<!ENTITY l0 \"ha\">";
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            std::string ten;
            for (int k = 0; k < 10; ++k)
                ten += "&l" + std::to_string(i - 1) + ";";
            return ten;
        }() + "\">";
    laughs += "]>" + CatalogText(Cell("A", "<Title>&l9;</Title>")).substr(21);
    EXPECT_THROW(nydrac::CCatalog().ReadText(laughs), xml::CExceptionXercesSAX);
}

// One entity of 200,000 characters referenced 9,000 times stays within the
// entity count, but would expand to 1.8 billion characters: the document
// type is refused before its entity is read, with the document named.
TEST(Catalog, ADocumentTypeIsRefusedBeforeItsEntitiesExpand)
{
    const std::string doctype = "<!DOCTYPE Catalog [<!ENTITY big \"" + std::string(200000, 'x') + "\">]>";
    std::string titles;
    for (int i = 0; i < 9000; ++i)
        titles += "&big;";
    const std::string catalogue =
        "<?xml version=\"1.0\"?>" + doctype + CatalogText(Cell("A", "<Title>" + titles + "</Title>")).substr(21);
    try {
        nydrac::CCatalog().ReadText(catalogue);
        ADD_FAILURE() << "a catalogue with a document type was read";
    } catch (const xml::CExceptionXercesSAX& e) {
        // The detail starts with the name of the document, here the fixed word used for text read
        // from memory. Comparing the whole string shows that the refusal came from the document
        // type and not from some later limit.
        EXPECT_EQ(e.GetDetail(), std::wstring(L"catalogue") + xml::dom2::CServiceParser::kDoctypeRefused);
    }
    const fs::path file = fs::path(testing::TempDir()) / "qv_catalog_doctype.xml";
    std::ofstream(file, std::ios::binary) << catalogue;
    try {
        nydrac::CCatalog().Read(file.wstring());
        ADD_FAILURE() << "a catalogue file with a document type was read";
    } catch (const xml::CExceptionXercesSAX& e) {
        // For a file the document name is its path. The text is searched for, not compared whole,
        // so the detail may hold more around it.
        EXPECT_NE(e.GetDetail().find(file.wstring() + xml::dom2::CServiceParser::kDoctypeRefused), std::wstring::npos)
            << e.GetDetail();
    }
    fs::remove(file);

    // The provider list is refused alike, and even an empty document type.
    const xml::dom2::CXercesScope xerces;
    // The Xerces scope above is declared before the loop so that it outlives the parsers made
    // inside. The second head declares no entity at all, yet the list still refers to one; the
    // expected detail shows that the document type is refused before those references matter.
    for (const std::string& head : {doctype, std::string("<!DOCTYPE ProviderListResponse>")}) {
        xml::dom2::CServiceParser parser;
        // Each "&big;" is 5 characters, so the first 50 hold exactly ten whole references. Another
        // length could cut one in half and make the document malformed.
        const std::string list = "<?xml version=\"1.0\"?>" + head +
                                 "<ProviderListResponse><Providers><Provider><Id>" + titles.substr(0, 50) +
                                 "</Id></Provider></Providers></ProviderListResponse>";
        try {
            nydrac::ReadProviderList(parser.Get(), list, L"provider list https://service/list");
            ADD_FAILURE() << "a provider list with a document type was read";
        } catch (const xml::CExceptionXercesSAX& e) {
            EXPECT_EQ(e.GetDetail(),
                      std::wstring(L"provider list https://service/list") + xml::dom2::CServiceParser::kDoctypeRefused);
        }
    }
}

TEST(CatalogModel, VersionsAndProviders)
{
    const auto v = [](int32_t edition, int32_t update, bool base) {
        nydrac::CEncCellVersion version;
        version.Edition = edition;
        version.UpdateNo = update;
        version.IsBase = base;
        return version;
    };
    // Equality and order look at edition, then update number, and ignore whether the version is a
    // base. A base and an update with the same numbers are equal, and neither is less than the
    // other.
    EXPECT_EQ(v(4, 0, true), v(4, 0, false));
    EXPECT_LT(v(3, 9, false), v(4, 0, true));
    EXPECT_LT(v(4, 0, true), v(4, 1, false));
    EXPECT_FALSE(v(4, 1, false) < v(4, 1, true));

    nydrac::SProvider avcs;
    avcs.Id = L"b8465d21-efef-49ad-8851-7513d4896921";
    EXPECT_TRUE(nydrac::IsAvcs(avcs));
    EXPECT_FALSE(nydrac::IsNoaa(avcs) || nydrac::IsPrimar(avcs) || nydrac::IsUkCoastal(avcs));

    nydrac::CEncCell empty;
    nydrac::CEncCellVersion latest;
    // A cell with no versions reports false and gives no default version; with no coverages it
    // meets no area either.
    EXPECT_FALSE(empty.GetLatestVersion(latest));
    EXPECT_FALSE(empty.IntersectsAny({geo::CGeoArea_Cylindrical()}));

    // An id is five groups of hexadecimal digits in either case with the hyphens in place. Braces
    // are optional but must come as a pair. The last G fails as a non-hexadecimal digit, and
    // path-like or empty text is refused.
    const struct {
        const wchar_t* id;
        bool valid;
    } ids[] = {
        {L"A3E4EC10-F52A-4CF9-8D20-E2D33F06E713", true},
        {L"{a3e4ec10-f52a-4cf9-8d20-e2d33f06e713}", true},
        {L"{A3E4EC10-F52A-4CF9-8D20-E2D33F06E713", false},
        {L"A3E4EC10F52A4CF98D20E2D33F06E713", false},
        {L"../../etc/passwd", false},
        {L"A3E4EC10-F52A-4CF9-8D20-E2D33F06E71G", false},
        {L"", false},
    };
    for (const auto& r : ids)
        EXPECT_EQ(nydrac::IsValidProviderId(r.id), r.valid) << r.id;
}

} // namespace
