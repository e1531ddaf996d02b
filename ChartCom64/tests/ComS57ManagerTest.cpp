// S57Manager and the feature objects it hands out, made by their ProgIDs from
// the real library as a client makes them: the feature identifier's text in
// both directions; the SENC of every sample set as the importer's tool
// installs it (products, cells, cell details, and the harbour cell's lights,
// lateral beacons and a sounding set against GDAL's reading of the same
// file); failed opens, the shoreline file, SENC folders and the importer's
// start with a stub program.
#include "ComTestSupport.h"
#include "com/Library.h"
#include "com/S57Features.h"
#include "com/S57Manager.h"

#include <ChartCom64.h>

#include <cvc/Directory.h>
#include <env/Exception.h>
#include <plat/com/ComPtr.h>
#include <plat/com/ErrorInfo.h>
#include <plat/com/Variant.h>
#include <plat/Text.h>
#include <qvtest/cvc/ShorelineWriter.h>
#include <qvtest/cvc/Us4md81mShoreline.h>
#include <winx/ApplicationMutex.h>

#include "preslib/PresentationLibraries.h"
#include "preslib/PresentationLibrary.h"
#include "senc/Senc.h"
#include "senc/ColourTokenTable.h"

#include "SencIteratorTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace com_s57_manager_test {

using namespace plat::com;

// Built from the source directory compiled into the test, so the GDAL listings are read from the
// source tree at run time and the tree has to be present where the test runs.
const std::filesystem::path kS57Fixtures = std::filesystem::path(QV_TEST_SOURCE_DIR) / "../../Libraries/tests/s57/fixtures";

// One feature of an ogrinfo listing: its fields (type and printed value) by
// name and its geometry line.
struct SOgrFeature {
    // Each field name maps to a pair of the printed type and the printed value. Value() uses at(),
    // so a field the listing lacks throws std::out_of_range and ends the test instead of comparing
    // against a blank.
    std::map<std::string, std::pair<std::string, std::string>> fields;
    std::string geometry;
    const std::string& Value(const std::string& name) const { return fields.at(name).second; }
};

// Parses line by line: "OGRFeature(" at the start of a line opens a new feature, and lines
// indented by two blanks belong to the feature opened last. A file that can't be read is reported
// here and gives an empty vector, which is why the callers assert the number of features before
// they loop.
std::vector<SOgrFeature> ReadListing(const std::string& name)
{
    std::ifstream in(kS57Fixtures / name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<SOgrFeature> features;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        // The empty check comes first because back() below needs a feature. Lines before the first
        // feature, such as the layer's header, and unindented lines are dropped.
        if (features.empty() || line.rfind("  ", 0) != 0)
            continue;
        // "  LNAM (String) = 0226000004D20007" has " (" at 6 and ") = " at 14, which gives the
        // name "LNAM", the type "String" and the value from position 18 on. "  POINT (-156.7
        // 20.8)" also holds " (" but no ") = ", so it is kept as the geometry. A second such line
        // in one feature would replace the first.
        const size_t open = line.find(" ("), equals = line.find(") = ");
        if (open != std::string::npos && equals != std::string::npos)
            features.back().fields[line.substr(2, open - 2)] = {line.substr(open + 2, equals - open - 2),
                                                                 line.substr(equals + 4)};
        else
            features.back().geometry = line.substr(2);
    }
    return features;
}

// The numbers of a geometry text, in order.
std::vector<double> GeometryNumbers(const std::string& geometry)
{
    // Brackets and commas become blanks so that one stream extraction per number is enough,
    // whatever the nesting. "MULTIPOINT Z ((1 2 3),(4 5 6))" ends as 1, 2, 3, 4, 5, 6, flat, so
    // the caller has to know how many numbers make one position.
    std::string text = geometry;
    for (char& c : text)
        if (c == '(' || c == ')' || c == ',')
            c = ' ';
    // Starting at the first blank skips the geometry keyword, which std::stod could not read. A
    // text without any blank, an empty one included, makes substr throw.
    std::istringstream in(text.substr(text.find(' ')));
    std::vector<double> numbers;
    for (std::string item; in >> item;)
        if (item != "Z")
            numbers.push_back(std::stod(item));
    return numbers;
}

// A list field "(n:a,b)" as the stored text "a,b".
std::string ListText(const std::string& printed)
{
    // For "(2:4,9)" the colon is at 2 and the size is 7, so three characters from position 3 are
    // taken: "4,9". The count before the colon and the closing bracket fall away.
    const size_t colon = printed.find(':');
    return printed.substr(colon + 1, printed.size() - colon - 2);
}

// The long name is 16 hexadecimal digits: four for the agency, eight for FIDN and four for FIDS.
// "0226000004D20007" gives 0x0226 = 550, 0x000004D2 = 1234 and 0x0007 = 7.
s57::SFoid FoidOfLongName(const std::string& lnam)
{
    return s57::SFoid{uint16_t(std::stoul(lnam.substr(0, 4), nullptr, 16)),
                      uint32_t(std::stoul(lnam.substr(4, 8), nullptr, 16)),
                      uint16_t(std::stoul(lnam.substr(12, 4), nullptr, 16))};
}

// Takes over the BSTR that a getter handed out: the text is copied first and the string freed
// afterwards, so the caller must not use or free it again.
std::wstring TakeText(BSTR text)
{
    const std::wstring value = FromBstr(text);
    SysFreeString(text);
    return value;
}

// Fixture with the factories and checks that the suites below share. The factories create objects
// by ProgID and check Construct with EXPECT, so a failed construction is reported but the object
// is still returned and the test runs on. The derived fixtures add a filled SENC and a stub
// importer.
class ComS57 : public com_test_support::ComObjectsTest {
protected:
    std::wstring Wide(const std::filesystem::path& path) const { return plat::text::FromUtf8(path.string()); }

    // Constructs the library before it is returned, so the tests can pass it straight to the
    // manager's open calls.
    static CComPtr<ILibrary> MakeLibrary()
    {
        CComPtr<ILibrary> library = Make<ILibrary>(L"ChartCom.Library", IID_ILibrary);
        EXPECT_EQ(library->Construct(), S_OK);
        return library;
    }
    static CComPtr<IS57Manager> MakeManager() { return Make<IS57Manager>(L"ChartCom.S57Manager", IID_IS57Manager); }
    static CComPtr<IS57CellIdentifier> CellId(const wchar_t* name, S57Product product = ::PD_ENC)
    {
        CComPtr<IS57CellIdentifier> cell = Make<IS57CellIdentifier>(L"ChartCom.S57CellIdentifier", IID_IS57CellIdentifier);
        EXPECT_EQ(cell->Construct(product, CComBSTR(name)), S_OK);
        return cell;
    }
    static CComPtr<IS57FeatureIdentifier> FeatureId(const wchar_t* cell, const s57::SFoid& foid)
    {
        CComPtr<IS57FeatureIdentifier> id =
            Make<IS57FeatureIdentifier>(L"ChartCom.S57FeatureIdentifier", IID_IS57FeatureIdentifier);
        // The interface takes signed numbers while SFoid holds unsigned ones, so the casts keep
        // the bits and not the value: an agency of 65535 goes in as -1. The temporary cell
        // identifier lives until the end of this statement, which keeps its raw pointer valid
        // during Construct.
        EXPECT_EQ(id->Construct(int16_t(foid.agen), int32_t(foid.fidn), int16_t(foid.fids), CellId(cell).Get()), S_OK);
        return id;
    }
    static std::wstring ToText(IS57FeatureIdentifier& id)
    {
        BSTR text = nullptr;
        EXPECT_EQ(id.ToString(&text), S_OK);
        return TakeText(text);
    }
    // The failing call is written as the first argument, so it has finished before the body reads
    // the error info. No other failing call should come between the two, since the info belongs to
    // the last one reported. The ASSERT leaves only this helper, and the calling test carries on.
    static void ExpectError(HRESULT hr, HRESULT expected, const std::wstring& text)
    {
        EXPECT_EQ(hr, expected);
        std::optional<CErrorInfo> info = GetErrorInfo();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->description, text);
        EXPECT_EQ(info->source, L"ChartCom.S57Manager.3");
    }
};

// --- the identifier's text

TEST_F(ComS57, FeatureIdentifierTextBothWaysAndItsRefusals)
{
    // Only the name and the product 1 are given. The intended usage comes from the name's third
    // character, 5, so the cell's combined value is 0x0105, with the product in the high byte and
    // the usage in the low one.
    const s57::CFeatureIdentity gb{s57::CCellIdentity::FromName(L"GB5X01NE", 1), s57::SFoid{550, 1234, 7}};
    // FIDN is padded to ten digits and FIDS to five, while product and agency are written without
    // padding. The reader below accepts the numbers with or without the zeros.
    EXPECT_EQ(chartcom::FeatureIdentityToText(gb), L"GB5X01NE-1-550 0000001234 00007");
    // An empty identity writes an empty text and, in the table below, the empty text reads back as
    // an empty identity, so "no feature" survives the round trip.
    EXPECT_EQ(chartcom::FeatureIdentityToText(s57::CFeatureIdentity{}), L"");
    struct SCase {
        const wchar_t* text;
        bool read;
    };
    // Cases with all five parts must read as the same identity whatever their case and blanks.
    // Cases with parts missing, such as "GB5X01NE-1-550 1234" without FIDS, give the empty
    // identity and throw nothing.
    for (const SCase& c : {SCase{L"GB5X01NE-1-550 0000001234 00007", true},
                           SCase{L"  GB5X01NE - 1 -  550 1234 7 ", true}, SCase{L"GB5X01NE-1-550  1234  7", true},
                           SCase{L"gb5x01ne-1-550 1234 7", true}, SCase{L"GB5X01NE-1", false},
                           SCase{L"GB5X01NE-1-550 1234", false}, SCase{L"", false}}) {
        SCOPED_TRACE(plat::text::ToUtf8(c.text));
        const s57::CFeatureIdentity read = chartcom::FeatureIdentityFromText(c.text);
        if (c.read) {
            EXPECT_EQ(read, gb) << "upper-cased, blanks and runs of blanks skipped";
            EXPECT_EQ(read.cell.productAndUsage, 0x0105);
        } else {
            EXPECT_EQ(read, s57::CFeatureIdentity{});
        }
    }
    // A name holding "-" does not come back from its own text.
    const s57::CFeatureIdentity dashed{s57::CCellIdentity(L"GB-X", 0x0100), s57::SFoid{1, 2, 3}};
    EXPECT_EQ(chartcom::FeatureIdentityFromText(chartcom::FeatureIdentityToText(dashed)), s57::CFeatureIdentity{});

    // Here the count of parts is right but a number is bad, and that throws instead of giving the
    // empty identity. 300 does not fit an unsigned char, whose largest value is 255, and "12a" has
    // a character left over after the digits.
    for (const auto& [text, detail] :
         {std::pair{L"GB5X01NE-300-550 1 1", L"300 cannot be converted to unsigned char"},
          std::pair{L"GB5X01NE-1-550 12a 1", L"12a cannot be converted to unsigned long"}}) {
        try {
            chartcom::FeatureIdentityFromText(text);
            ADD_FAILURE() << "no exception for " << plat::text::ToUtf8(text);
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Invalid string to number conversion");
            EXPECT_EQ(e.GetDetail(), detail);
            // File and line are compared as well as the text, so a change in the position the
            // exception reports breaks this test even when its wording stays.
            EXPECT_EQ(e.GetSourceFile(), L"lexical_cast.h");
            EXPECT_EQ(e.GetSourceLine(), 17);
        }
    }
}

// Follows one identifier object through its whole life: empty, constructed, replaced from text,
// then refused text. The order matters, since the refusals at the end are checked against the
// value that the successful FromString left.
TEST_F(ComS57, FeatureIdentifierObjectConstructsReadsAndRefusesText)
{
    CComPtr<IS57FeatureIdentifier> id = Make<IS57FeatureIdentifier>(L"ChartCom.S57FeatureIdentifier",
                                                                     IID_IS57FeatureIdentifier);
    EXPECT_EQ(ToText(*id.Get()), L"") << "a new identifier is empty";
    EXPECT_EQ(id->Construct(-1, -1, -1, nullptr), E_INVALIDARG);
    ASSERT_EQ(id->Construct(-1, -1, -1, CellId(L"US5HA24M").Get()), S_OK);
    // The -1 values come out as the largest unsigned numbers of their widths, 65535 for 16 bits
    // and 4294967295 for 32. The getters below return the same bits as signed numbers, so they
    // answer -1 again.
    EXPECT_EQ(ToText(*id.Get()), L"US5HA24M-1-65535 4294967295 65535");
    int16_t agency = 0;
    EXPECT_EQ(id->get_Agency(&agency), S_OK);
    EXPECT_EQ(agency, -1);
    int32_t fidn = 0;
    EXPECT_EQ(id->get_FIDN(&fidn), S_OK);
    EXPECT_EQ(fidn, -1);

    ASSERT_EQ(id->FromString(CComBSTR(L"gb5x01ne-1-550 0000001234 00007")), S_OK);
    EXPECT_EQ(ToText(*id.Get()), L"GB5X01NE-1-550 0000001234 00007");
    CComPtr<IS57CellIdentifier> cell;
    ASSERT_EQ(id->get_CellIdentifier(&cell), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(cell->get_CellName(&name), S_OK);
    EXPECT_EQ(TakeText(name), L"GB5X01NE");
    EXPECT_EQ(id->get_CellIdentifier(nullptr), E_INVALIDARG);

    // Refusals leave the identifier as it was.
    SetErrorInfo(std::nullopt);
    // The error info was cleared just before because the refused calls above may have left one
    // behind. The source found next therefore belongs to this call. FeatureIdentityFromText gives
    // an empty identity for this text without throwing, so the object has to turn that into an
    // error of its own.
    EXPECT_EQ(id->FromString(CComBSTR(L"GB5X01NE-1")), E_INVALIDARG);
    EXPECT_EQ(GetErrorInfo().value_or(CErrorInfo{}).source, L"ChartCom.S57FeatureIdentifier.3")
        << "a wrong count of pieces is reported";
    EXPECT_EQ(id->FromString(nullptr), E_INVALIDARG);
    EXPECT_EQ(id->FromString(CComBSTR(L"GB5X01NE-300-550 1 1")), E_INVALIDARG);
    // Read after the refusal for the number 300: the object passes on the problem text of the
    // conversion exception, which a client can tell from a wrong count of pieces.
    std::optional<CErrorInfo> info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, L"Invalid string to number conversion");
    EXPECT_EQ(ToText(*id.Get()), L"GB5X01NE-1-550 0000001234 00007");
}

// --- a SENC of every sample set

class ComS57Senc : public ComS57 {
protected:
    // Builds one SENC for the whole suite, since importing four sample sets with the tool is too
    // much work to repeat for each test. The tests share the folder, so they may open, query and
    // close it but must not change its content.
    static void SetUpTestSuite()
    {
        senc = new sencstatetest::CTestSenc("qv_com_s57manager");
        const std::string folder = plat::text::ToUtf8(senc->Folder().AsString());
        const std::filesystem::path data = std::filesystem::path(QV_SHARED_DATA) / "s57";
        // As the demo installs them: the US4MD81M set is a copy given a
        // catalogue first, since its distribution has none.
        const std::filesystem::path us4md81m = std::filesystem::path(folder).parent_path().parent_path() / "US4MD81M-set";
        // The catalogue is written into the set's own folder, so the shared sample data is copied
        // first and stays as it was. The target lies outside the SENC folder. Files already
        // present there would make copy throw, so the place has to be fresh.
        std::filesystem::copy(data / "noaa_US4MD81M", us4md81m, std::filesystem::copy_options::recursive);
        EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"catalogue", us4md81m.string()}));
        for (const std::filesystem::path& set : {data / "ecdis_chart1", data / "noaa_US5HA24M", data / "iho_s58", us4md81m}) {
            std::string output;
            // iho_s58 holds AA500010, whose update skips a number: that cell
            // stays out and the import reports that some cells failed.
            EXPECT_EQ(senc_iterator_test::RunSencTool({"import", folder, set.string()}, output),
                      set.filename() == "iho_s58" ? 1 : 0)
                << set << output;
        }
    }
    // Has to run after the last test of the suite, since every OpenSample call reads the folder
    // through this object. The pointer is cleared so that it does not dangle once the object is
    // gone.
    static void TearDownTestSuite()
    {
        delete senc;
        senc = nullptr;
    }
    // Gives each test a manager of its own on the shared folder, so closing it in one test does
    // not affect the others. The library stays with the caller, who keeps it in a local for the
    // length of the test.
    CComPtr<IS57Manager> OpenSample(ILibrary* library)
    {
        CComPtr<IS57Manager> manager = MakeManager();
        EXPECT_EQ(manager->OpenSenc(library, CComBSTR(senc->Folder().AsString())), S_OK);
        return manager;
    }
    // Collects the names in the order the collection gives them, so a comparison with a vector
    // checks order and duplicates as well as content. Items are counted from 1 and asked for with
    // a VARIANT, as in the other collections here.
    static std::vector<std::wstring> CellNames(IS57CellIdentifiers& cells)
    {
        std::vector<std::wstring> names;
        int32_t count = 0;
        EXPECT_EQ(cells.get_Count(&count), S_OK);
        for (int32_t i = 1; i <= count; ++i) {
            CComPtr<IS57CellIdentifier> cell;
            EXPECT_EQ(cells.get_Item(CComVariant(i), &cell), S_OK);
            BSTR name = nullptr;
            cell->get_CellName(&name);
            names.push_back(TakeText(name));
        }
        return names;
    }
    static std::wstring AcronymOf(IS57ObjectClass& objectClass)
    {
        BSTR acronym = nullptr;
        EXPECT_EQ(objectClass.get_Acronym(&acronym), S_OK);
        return TakeText(acronym);
    }

    // Shared by the tests of the suite and valid only between SetUpTestSuite and
    // TearDownTestSuite. It is a plain pointer because the object must be made and destroyed at
    // those two points and not with the program's statics.
    static sencstatetest::CTestSenc* senc;
};

sencstatetest::CTestSenc* ComS57Senc::senc = nullptr;

// Queries the installed products, then the cells by usage and rectangle, then repeats queries on
// the closed manager. The close comes last because nothing of the SENC can be asked for after it.
TEST_F(ComS57Senc, ProductsAndCellsOfTheSampleSenc)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = OpenSample(library.Get());

    CComPtr<IS57ProductAndUsages> installed;
    ASSERT_EQ(manager->get_InstalledProducts(&installed), S_OK);
    std::vector<int> values;
    int32_t count = 0;
    ASSERT_EQ(installed->get_Count(&count), S_OK);
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IS57ProductAndUsage> item;
        ASSERT_EQ(installed->get_Item(CComVariant(i), &item), S_OK);
        S57Product product{};
        unsigned char usage = 0;
        item->get_Product(&product);
        item->get_IntendedUsage(&usage);
        // Packs product and usage into one number, product in the high byte: product 1 with usage
        // 5 is 1 << 8 | 5 = 0x0105. The shift binds tighter than the |, so no brackets are needed.
        values.push_back(int(product) << 8 | usage);
    }
    // Comparing vectors fixes the order too: each pair appears once and in ascending order,
    // although several sample sets were imported.
    EXPECT_EQ(values, (std::vector<int>{0x0103, 0x0104, 0x0105}));

    CComPtr<IS57ProductAndUsages> usages = Make<IS57ProductAndUsages>(L"ChartCom.S57ProductAndUsages",
                                                                      IID_IS57ProductAndUsages);
    CComPtr<IGeoRect> maui = Make<IGeoRect>(L"ChartCom.GeoRect", IID_IGeoRect);
    maui->put_LatN(21.2);
    maui->put_LatS(20.5);
    maui->put_LonE(-155.9);
    maui->put_LonW(-157.0);
    CComPtr<IS57CellIdentifiers> cells;
    ASSERT_EQ(manager->Cells(usages.Get(), maui.Get(), &cells), S_OK);
    // An empty list of usages means no cells and not all of them, and it is a success with an
    // empty collection, not an error.
    EXPECT_EQ(CellNames(*cells.Get()), std::vector<std::wstring>{}) << "no usage asked for";
    CComPtr<IS57ProductAndUsage> usage = Make<IS57ProductAndUsage>(L"ChartCom.S57ProductAndUsage",
                                                                   IID_IS57ProductAndUsage);
    usage->put_Product(::PD_ENC);
    usage->put_IntendedUsage(5);
    ASSERT_EQ(usages->Add(usage.Get()), S_OK);
    // The same usage goes in twice on purpose. Both calls succeed, and the query below must still
    // list US5HA24M once.
    ASSERT_EQ(usages->Add(usage.Get()), S_OK);
    // Drops the empty collection of the first query, so the names checked next can only come from
    // the second one.
    cells.Reset();
    ASSERT_EQ(manager->Cells(usages.Get(), maui.Get(), &cells), S_OK);
    EXPECT_EQ(CellNames(*cells.Get()), std::vector<std::wstring>{L"US5HA24M"});
    EXPECT_EQ(manager->Cells(usages.Get(), nullptr, &cells), E_INVALIDARG);
    EXPECT_EQ(manager->Cells(nullptr, maui.Get(), &cells), E_INVALIDARG);

    CComPtr<IS57CellIdentifiers> unused;
    ASSERT_EQ(manager->get_UnusedCells(&unused), S_OK);
    EXPECT_EQ(CellNames(*unused.Get()), std::vector<std::wstring>{});

    // Closed: nothing installed, the queries answer as for an empty SENC.
    EXPECT_EQ(manager->CloseSenc(), S_OK);
    // A second close of an already closed manager is a success as well, so a client need not keep
    // track of the state.
    EXPECT_EQ(manager->CloseSenc(), S_OK);
    installed.Reset();
    ASSERT_EQ(manager->get_InstalledProducts(&installed), S_OK);
    EXPECT_EQ(installed->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    CComPtr<IS57CellInfo> info;
    // With the SENC closed, a cell that was there before is refused just like one the SENC never
    // held, while the installed products are answered with an empty list.
    EXPECT_EQ(manager->CellInfo(CellId(L"US5HA24M").Get(), &info), E_INVALIDARG);
}

TEST_F(ComS57Senc, CellDetailsOfTheHarbourAndTheUpdatedCell)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = OpenSample(library.Get());
    CComPtr<IS57CellInfo> info;
    ASSERT_EQ(manager->CellInfo(CellId(L"US5HA24M").Get(), &info), S_OK);
    int32_t number = 0;
    EXPECT_EQ(info->get_Edition(&number), S_OK);
    EXPECT_EQ(number, 8);
    EXPECT_EQ(info->get_LatestUpdate(&number), S_OK);
    EXPECT_EQ(number, 0);
    double date = 0;
    EXPECT_EQ(info->get_IssueDate(&date), S_OK);
    // An automation date counts days from 30 December 1899: 42976 is 29 August 2017 and the
    // fraction .5 is noon.
    EXPECT_DOUBLE_EQ(date, 42976.5) << "2017-08-29 12:00 UTC";
    EXPECT_EQ(info->get_CompilationScale(&number), S_OK);
    EXPECT_EQ(number, 15000);
    int32_t all = 0, groupOne = 0, coverage = 0;
    info->get_LeastDetailedDisplayScaleToShow_All(&all);
    info->get_LeastDetailedDisplayScaleToShow_GroupOne(&groupOne);
    info->get_LeastDetailedDisplayScaleToShow_Coverage(&coverage);
    // For this cell the three limits are 1, 4 and 400 times the compilation scale of 15000: 15000,
    // 60000 and 6000000. They grow in that order, so zooming out drops the full content first and
    // the coverage last.
    EXPECT_EQ((std::vector<int32_t>{all, groupOne, coverage}), (std::vector<int32_t>{15000, 60000, 6000000}));
    // VERDAT 16 and 12 (GDAL's s57expectedinput.csv: "185,16,Mean high water"
    // and "185,12,Mean lower low water").
    const std::pair<HRESULT (IS57CellInfo::*)(BSTR*), const wchar_t*> texts[] = {
        {&IS57CellInfo::get_VerticalDatum, L"Mean high water"},
        {&IS57CellInfo::get_SoundingDatum, L"Mean lower low water"},
        {&IS57CellInfo::get_Agency, L"Office of Coast Survey"},
        {&IS57CellInfo::get_Country, L"USA"},
        {&IS57CellInfo::get_LongFileName, L"Approaches to Lahaina, Island of Maui"}};
    // Each table row pairs a getter with its text, and .* calls that getter on the one cell info
    // object. The call is still virtual, so it reaches the object made by the library. TakeText
    // frees each returned string.
    for (const auto& [getter, expected] : texts) {
        BSTR text = nullptr;
        EXPECT_EQ(((*info.Get()).*getter)(&text), S_OK);
        EXPECT_EQ(TakeText(text), expected);
    }

    // The second cell was imported with updates, so its latest update is 3 where the harbour cell
    // has 0. This shows that the number comes from the updates and is not a constant.
    info.Reset();
    ASSERT_EQ(manager->CellInfo(CellId(L"US4MD81M").Get(), &info), S_OK);
    EXPECT_EQ(info->get_Edition(&number), S_OK);
    EXPECT_EQ(number, 31);
    EXPECT_EQ(info->get_LatestUpdate(&number), S_OK);
    EXPECT_EQ(number, 3);

    info.Reset();
    SetErrorInfo(std::nullopt);
    EXPECT_EQ(manager->CellInfo(CellId(L"GB5X01NE").Get(), &info), E_INVALIDARG);
    EXPECT_EQ(GetErrorInfo().value_or(CErrorInfo{}).source, L"ChartCom.S57Manager.3") << "a cell the SENC lacks";
    EXPECT_EQ(manager->CellInfo(nullptr, &info), E_INVALIDARG);
    EXPECT_EQ(GetErrorInfo().value_or(CErrorInfo{}).source, L"ChartCom.S57Manager.3") << "no cell";
}

// Walks GDAL's listing and asks the manager for each light by the identifier in its long name,
// then compares geometry, class, position and attributes. The listing leads, so lights in the SENC
// that GDAL does not list would go unnoticed here.
TEST_F(ComS57Senc, HarbourLightsAsGdalReadsThem)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = OpenSample(library.Get());
    const auto lights = ReadListing("US5HA24M_LIGHTS_POSITIONS.txt");
    // Without this count an unreadable or empty listing would skip the loop and let the test pass
    // having compared nothing.
    ASSERT_EQ(lights.size(), 18u);
    for (const SOgrFeature& gdal : lights) {
        SCOPED_TRACE(gdal.Value("LNAM"));
        CComPtr<IS57FeatureIdentifier> id = FeatureId(L"US5HA24M", FoidOfLongName(gdal.Value("LNAM")));
        // Starts at a value other than the expected one, so a call that succeeds without writing
        // its result is caught.
        S57FeatureGeometry geometry = ::FG_Unknown;
        EXPECT_EQ(manager->Geometry(id.Get(), &geometry), S_OK);
        EXPECT_EQ(geometry, ::FG_Point);
        CComPtr<IS57ObjectClass> objectClass;
        ASSERT_EQ(manager->ObjectClass(id.Get(), &objectClass), S_OK);
        EXPECT_EQ(AcronymOf(*objectClass.Get()), L"LIGHTS");

        CComPtr<IS57FeaturePoint> point;
        ASSERT_EQ(manager->FeatureInfoPoint(id.Get(), &point), S_OK);
        ASSERT_NE(point.Get(), nullptr);
        CComPtr<IGeoPoint> position;
        ASSERT_EQ(point->get_Point(&position), S_OK);
        double lat = 0, lon = 0;
        position->get_Lat(&lat);
        position->get_Lon(&lon);
        const std::vector<double> gdalPosition = GeometryNumbers(gdal.geometry);
        ASSERT_EQ(gdalPosition.size(), 2u);
        // GDAL prints the longitude first, while the interface has separate getters, hence index 0
        // for lon and 1 for lat. The tolerance of 1e-7 degrees is about one centimetre on the
        // ground.
        EXPECT_NEAR(lon, gdalPosition[0], 1e-7);
        EXPECT_NEAR(lat, gdalPosition[1], 1e-7);

        // The attribute texts as stored: lists stay comma-separated codes.
        CComPtr<IS57FeatureInfo> details;
        ASSERT_EQ(point->get_FeatureInfo(&details), S_OK);
        CComPtr<IS57AttributeValues> attributes;
        ASSERT_EQ(details->get_Attributes(&attributes), S_OK);
        std::map<std::string, std::string> ours;
        int32_t count = 0;
        ASSERT_EQ(attributes->get_Count(&count), S_OK);
        for (int32_t i = 1; i <= count; ++i) {
            CComPtr<IS57AttributeValue> value;
            ASSERT_EQ(attributes->get_Item(CComVariant(i), &value), S_OK);
            CComPtr<IS57Attribute> attribute;
            ASSERT_EQ(value->get_Attribute(&attribute), S_OK);
            BSTR acronym = nullptr, text = nullptr;
            attribute->get_Acronym(&acronym);
            value->get_Value(&text);
            ours[plat::text::ToUtf8(TakeText(acronym))] = plat::text::ToUtf8(TakeText(text));
        }
        std::map<std::string, std::string> theirs;
        for (const auto& [name, field] : gdal.fields) {
            const auto& [type, printed] = field;
            // These fields describe the record and the feature's identity and are not attributes,
            // so the SENC's attribute list has no counterpart. Any other field counts as an
            // attribute and goes into the comparison below.
            if (name == "RCID" || name == "PRIM" || name == "GRUP" || name == "OBJL" || name == "RVER" ||
                name == "AGEN" || name == "FIDN" || name == "FIDS" || name == "LNAM")
                continue;
            // GDAL prints lists with a count, as "(2:1,3)", and ListText cuts that down to "1,3",
            // the form in which the SENC keeps them.
            theirs[name] = type.find("List") != std::string::npos ? ListText(printed) : printed;
        }
        // Equal sizes together with the lookup of each GDAL name below prove that both sides hold
        // the same attribute names, so an extra one on our side fails as well.
        ASSERT_EQ(ours.size(), theirs.size());
        for (const auto& [name, text] : theirs) {
            ASSERT_EQ(ours.count(name), 1u) << name;
            // Numbers are compared by value because the two sides may print them differently: "12"
            // and "12.0" are equal as doubles but not as texts. Other types must match character
            // by character.
            const std::string& type = gdal.fields.at(name).first;
            if (type == "Real" || type == "Integer")
                EXPECT_EQ(std::stod(ours.at(name)), std::stod(text)) << name;
            else
                EXPECT_EQ(ours.at(name), text) << name;
        }
    }
}

// Compares the slaves of each beacon with the references GDAL lists for it, then asks the manager
// for the class of each slave. The identifiers returned by the collection are thus shown to work
// as input for another query.
TEST_F(ComS57Senc, LateralBeaconsListTheirLightAndDaymarkByFoid)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = OpenSample(library.Get());
    const auto beacons = ReadListing("US5HA24M_BCNLAT.txt");
    ASSERT_EQ(beacons.size(), 6u);
    for (const SOgrFeature& gdal : beacons) {
        SCOPED_TRACE(gdal.Value("LNAM"));
        CComPtr<IS57FeatureInfo> details;
        ASSERT_EQ(manager->FeatureInfo(FeatureId(L"US5HA24M", FoidOfLongName(gdal.Value("LNAM"))).Get(), &details),
                  S_OK);
        ASSERT_NE(details.Get(), nullptr);
        // A set, because GDAL's references may come in any order and the collection is expected in
        // ascending FOID order. Walking both together then checks the order too.
        std::set<s57::SFoid> expected;
        std::istringstream refs(ListText(gdal.Value("LNAM_REFS")));
        for (std::string lnam; std::getline(refs, lnam, ',');)
            expected.insert(FoidOfLongName(lnam));
        CComPtr<IS57FeatureIdentifiers> slaves;
        ASSERT_EQ(details->get_Slaves(&slaves), S_OK);
        int32_t count = 0;
        ASSERT_EQ(slaves->get_Count(&count), S_OK);
        ASSERT_EQ(size_t(count), expected.size());
        std::vector<std::wstring> classes;
        // Moves on in step with the 1-based index. The size assertion above keeps it from running
        // past the end of the set.
        auto next = expected.begin();
        for (int32_t i = 1; i <= count; ++i, ++next) {
            CComPtr<IS57FeatureIdentifier> slave;
            ASSERT_EQ(slaves->get_Item(CComVariant(i), &slave), S_OK);
            int16_t agency = 0, fids = 0;
            int32_t fidn = 0;
            slave->get_Agency(&agency);
            slave->get_FIDN(&fidn);
            slave->get_FIDS(&fids);
            // The casts undo the signed form of the interface, so an agency or FIDN above the
            // signed range compares equal to the value read from the long name.
            EXPECT_EQ((s57::SFoid{uint16_t(agency), uint32_t(fidn), uint16_t(fids)}), *next) << "in FOID order";
            CComPtr<IS57ObjectClass> objectClass;
            ASSERT_EQ(manager->ObjectClass(slave.Get(), &objectClass), S_OK);
            classes.push_back(AcronymOf(*objectClass.Get()));
        }
        // The slaves come in FOID order, which says nothing about their classes. Sorting makes the
        // comparison mean exactly one daymark and one light.
        std::sort(classes.begin(), classes.end());
        EXPECT_EQ(classes, (std::vector<std::wstring>{L"DAYMAR", L"LIGHTS"}));
    }
}

// Compares the one sounding feature's positions and depths with GDAL's, then shows what the
// manager answers for a geometry form the feature does not have and for a feature that does not
// exist.
TEST_F(ComS57Senc, SoundingsWithTheirDepthsAndTheOtherGeometryForms)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = OpenSample(library.Get());
    const auto soundings = ReadListing("US5HA24M_SOUNDG.txt");
    ASSERT_EQ(soundings.size(), 1u);
    const SOgrFeature& gdal = soundings.front();
    // Built from the three separate decimal fields here and not from the hexadecimal long name as
    // in the other tests. FIDN is read as a signed number and cast, so a negative printed value
    // would still map to its unsigned bits.
    CComPtr<IS57FeatureIdentifier> id = FeatureId(
        L"US5HA24M", s57::SFoid{uint16_t(std::stoul(gdal.Value("AGEN"))), uint32_t(std::stol(gdal.Value("FIDN"))),
                                uint16_t(std::stoul(gdal.Value("FIDS")))});
    CComPtr<IS57FeatureSounding> sounding;
    ASSERT_EQ(manager->FeatureInfoSounding(id.Get(), &sounding), S_OK);
    ASSERT_NE(sounding.Get(), nullptr);
    CComPtr<IS57DepthPoints> depths;
    ASSERT_EQ(sounding->get_Depths(&depths), S_OK);
    const std::vector<double> expected = GeometryNumbers(gdal.geometry);
    int32_t count = 0;
    ASSERT_EQ(depths->get_Count(&count), S_OK);
    // Each sounding contributes longitude, latitude and depth to the flat list, so item i starts
    // at (i - 1) * 3: the second sounding is at 3, 4 and 5.
    ASSERT_EQ(size_t(count) * 3, expected.size());
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IS57DepthPoint> depth;
        ASSERT_EQ(depths->get_Item(CComVariant(i), &depth), S_OK);
        CComPtr<IGeoPoint> position;
        ASSERT_EQ(depth->get_GeoPoint(&position), S_OK);
        double lat = 0, lon = 0, metres = 0;
        position->get_Lat(&lat);
        position->get_Lon(&lon);
        depth->get_Depth(&metres);
        EXPECT_NEAR(lon, expected[size_t(i - 1) * 3], 1e-7) << i;
        EXPECT_NEAR(lat, expected[size_t(i - 1) * 3 + 1], 1e-7) << i;
        EXPECT_NEAR(metres, expected[size_t(i - 1) * 3 + 2], 1e-9) << i;
    }
    // Asking for the wrong geometry form is not an error: the call succeeds and leaves a null
    // pointer. A client has to test the pointer and not only the result.
    CComPtr<IS57FeaturePoint> notAPoint;
    EXPECT_EQ(manager->FeatureInfoPoint(id.Get(), &notAPoint), S_OK);
    EXPECT_EQ(notAPoint.Get(), nullptr);

    // An unknown feature has no geometry and no details.
    CComPtr<IS57FeatureIdentifier> unknown = FeatureId(L"US5HA24M", s57::SFoid{550, 1, 1});
    // Set to FG_None first, so that FG_Unknown can only have been written by the call.
    S57FeatureGeometry geometry = ::FG_None;
    EXPECT_EQ(manager->Geometry(unknown.Get(), &geometry), S_OK);
    EXPECT_EQ(geometry, ::FG_Unknown);
    CComPtr<IS57FeatureInfo> none;
    EXPECT_EQ(manager->FeatureInfo(unknown.Get(), &none), S_OK);
    EXPECT_EQ(none.Get(), nullptr);
    CComPtr<IS57ObjectClass> noClass;
    // Unlike Geometry and FeatureInfo, which succeed with "unknown" or null, the object class
    // query reports a feature that is not there as an invalid argument.
    EXPECT_EQ(manager->ObjectClass(unknown.Get(), &noClass), E_INVALIDARG);
    EXPECT_EQ(manager->Geometry(nullptr, &geometry), E_INVALIDARG);
}

// The polygon's rings of a GDAL geometry text, each a list of (lon, lat).
std::vector<std::vector<std::pair<double, double>>> PolygonRings(const std::string& geometry)
{
    // In "POLYGON ((0 0,1 0),(2 2,3 2))" the "((" is at 8, so the first ring opens at 9 and closes
    // at 17, giving (0,0) and (1,0). The next "(" at 19 opens the hole. The outer ring therefore
    // comes first and the holes follow.
    std::vector<std::vector<std::pair<double, double>>> rings;
    const size_t start = geometry.find("((");
    for (size_t open = start + 1; open != std::string::npos && open < geometry.size(); open = geometry.find('(', open + 1)) {
        const size_t close = geometry.find(')', open);
        std::istringstream in(geometry.substr(open + 1, close - open - 1));
        auto& ring = rings.emplace_back();
        for (std::string pair; std::getline(in, pair, ',');) {
            std::istringstream numbers(pair);
            double lon = 0, lat = 0;
            numbers >> lon >> lat;
            ring.emplace_back(lon, lat);
        }
    }
    return rings;
}

// Takes one depth area from its identifier to its faces and points and checks them against GDAL's
// rings, then the identity of the returned objects and their life after the SENC is closed. The
// close has to come last, since the faces are read from the open feature.
TEST_F(ComS57Senc, AnAreaWithAHoleGivesItsFacesAsNewObjectsEachTime)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = OpenSample(library.Get());
    const auto listing = ReadListing("US5HA24M_DEPARE.txt");
    ASSERT_EQ(listing.size(), 1u);
    const SOgrFeature& gdal = listing.front();
    CComPtr<IS57FeatureIdentifier> id = FeatureId(L"US5HA24M", FoidOfLongName(gdal.Value("LNAM")));
    S57FeatureGeometry geometry = ::FG_Unknown;
    EXPECT_EQ(manager->Geometry(id.Get(), &geometry), S_OK);
    EXPECT_EQ(geometry, ::FG_Area);
    CComPtr<IS57FeaturePoint> notAPoint;
    EXPECT_EQ(manager->FeatureInfoPoint(id.Get(), &notAPoint), S_OK);
    EXPECT_EQ(notAPoint.Get(), nullptr);
    CComPtr<IS57FeatureLine> notALine;
    EXPECT_EQ(manager->FeatureInfoLine(id.Get(), &notALine), S_OK);
    EXPECT_EQ(notALine.Get(), nullptr);

    CComPtr<IS57FeatureArea> area;
    ASSERT_EQ(manager->FeatureInfoArea(id.Get(), &area), S_OK);
    ASSERT_NE(area.Get(), nullptr);
    CComPtr<IS57Faces> faces;
    ASSERT_EQ(area->get_Faces(&faces), S_OK);
    int32_t count = 0;
    ASSERT_EQ(faces->get_Count(&count), S_OK);
    ASSERT_GE(count, 1);

    // Every position of the faces is a vertex of GDAL's rings (the SENC
    // keeps the edges thinned), the rings' first vertices among them.
    const auto rings = PolygonRings(gdal.geometry);
    ASSERT_EQ(rings.size(), 2u) << "the outer ring and one hole";
    std::set<std::pair<int64_t, int64_t>> gdalVertices, ourVertices;
    // Rounds to whole units of 1e-7 degrees, so that vertices can be looked up in a set without a
    // tolerance: a longitude of -156.7 becomes -1567000000.
    const auto key = [](double lon, double lat) { return std::pair{std::llround(lon * 1e7), std::llround(lat * 1e7)}; };
    for (const auto& ring : rings)
        for (const auto& [lon, lat] : ring)
            gdalVertices.insert(key(lon, lat));
    for (int32_t i = 1; i <= count; ++i) {
        CComPtr<IS57Face> face;
        ASSERT_EQ(faces->get_Item(CComVariant(i), &face), S_OK);
        CComPtr<IGeoPoints> points;
        ASSERT_EQ(face->get_Points(&points), S_OK);
        int32_t n = 0;
        ASSERT_EQ(points->get_Count(&n), S_OK);
        for (int32_t j = 1; j <= n; ++j) {
            CComPtr<IGeoPoint> point;
            ASSERT_EQ(points->get_Item(CComVariant(j), &point), S_OK);
            double lat = 0, lon = 0;
            point->get_Lat(&lat);
            point->get_Lon(&lon);
            ourVertices.insert(key(lon, lat));
        }
    }
    // Only this direction is checked in full, because the thinned edges lack some of GDAL's
    // vertices. The check below then asks for the first vertex of both rings, so a lost hole would
    // be noticed.
    for (const auto& vertex : ourVertices)
        EXPECT_EQ(gdalVertices.count(vertex), 1u) << vertex.first << " " << vertex.second;
    for (const auto& ring : rings)
        EXPECT_EQ(ourVertices.count(key(ring.front().first, ring.front().second)), 1u);
    EXPECT_EQ(count, 1) << "the hole is part of the one face";

    // Two Item(1) calls: two objects with equal points.
    CComPtr<IS57Face> first, second;
    ASSERT_EQ(faces->get_Item(CComVariant(int32_t(1)), &first), S_OK);
    ASSERT_EQ(faces->get_Item(CComVariant(int32_t(1)), &second), S_OK);
    EXPECT_NE(first.Get(), second.Get());
    // Reads a face into plain pairs, since two faces are different objects and only their
    // positions can be compared.
    const auto positions = [](IS57Face& face) {
        CComPtr<IGeoPoints> points;
        EXPECT_EQ(face.get_Points(&points), S_OK);
        std::vector<std::pair<double, double>> values;
        int32_t n = 0;
        points->get_Count(&n);
        for (int32_t j = 1; j <= n; ++j) {
            CComPtr<IGeoPoint> point;
            points->get_Item(CComVariant(j), &point);
            double lat = 0, lon = 0;
            point->get_Lat(&lat);
            point->get_Lon(&lon);
            values.emplace_back(lat, lon);
        }
        return values;
    };
    // Two empty lists would also be equal, so the comparison below means something only if the
    // first face has points.
    EXPECT_FALSE(positions(*first.Get()).empty());
    EXPECT_EQ(positions(*first.Get()), positions(*second.Get()));

    // The object keeps its copy after the SENC closed.
    EXPECT_EQ(manager->CloseSenc(), S_OK);
    // Details and class are still answered through the area object fetched before the close. The
    // same identifier given to the closed manager succeeds but yields no object.
    CComPtr<IS57FeatureInfo> details;
    ASSERT_EQ(area->get_FeatureInfo(&details), S_OK);
    CComPtr<IS57ObjectClass> objectClass;
    ASSERT_EQ(details->get_ObjectClass(&objectClass), S_OK);
    EXPECT_EQ(AcronymOf(*objectClass.Get()), L"DEPARE");
    CComPtr<IS57FeatureArea> afterClose;
    EXPECT_EQ(manager->FeatureInfoArea(id.Get(), &afterClose), S_OK);
    EXPECT_EQ(afterClose.Get(), nullptr);
}

// --- failures, the shoreline file, folders and the importer

TEST_F(ComS57, FailedOpensReportTheProblemAndKeepTheImporterBack)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = MakeManager();
    // An existing folder without SENC content, so the open below fails on what the folder holds
    // and not because it is missing.
    std::filesystem::create_directories(m_dir / "plain");
    SetErrorInfo(std::nullopt);
    EXPECT_EQ(manager->OpenSenc(nullptr, CComBSTR(Wide(m_dir / "plain"))), E_INVALIDARG);
    EXPECT_EQ(manager->OpenSenc2(library.Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(manager->OpenSenc2(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(GetErrorInfo().value_or(CErrorInfo{}).source, L"ChartCom.S57Manager.3");
    // The importer can be started only once an open has succeeded. Neither a new manager nor one
    // whose open failed, as checked below, will start it.
    EXPECT_EQ(manager->RunInstallApplication(CComBSTR(Wide(m_dir))), E_FAIL) << "before any open";

    ExpectError(manager->OpenSenc(library.Get(), CComBSTR(Wide(m_dir / "plain"))), E_FAIL, L"Not a valid SENC");
    EXPECT_EQ(manager->RunInstallApplication(CComBSTR(Wide(m_dir))), E_FAIL) << "after a failed open";

    const std::wstring nowhere = Wide(m_dir / "no such shoreline");
    // The SENC folder is empty, which is accepted as "no SENC", so the failure reported can only
    // be that of the shoreline file.
    ExpectError(manager->OpenSencAndWVS(library.Get(), CComBSTR(L""), CComBSTR(nowhere)), E_FAIL, L"Cannot open WVS");
}

TEST_F(ComS57, TheShorelineFileAloneOpensWithAnEmptySencFolder)
{
    // The shoreline is built from a text fixture and written as a file in the test's own
    // directory, because the manager opens it by path.
    const auto features = cvctest::Us4md81mFeatures(std::string(QV_TEST_SOURCE_DIR) +
                                                    "/../../Libraries/tests/cvc/fixtures/us4md81m_shoreline.txt.gz");
    const std::vector<uint8_t> bytes = cvctest::WriteShoreline(cvctest::Us4md81mSets(features));
    const std::filesystem::path file = m_dir / "us4md81m_shoreline.cvcf";
    // The stream is a temporary and closes at the end of this statement, so the whole file is on
    // disk before the manager opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    // Made in this process, so its shoreline can be looked at.
    CComPtr<ILibrary> library;
    ASSERT_EQ(chartcom::CLibrary::CreateNotAggregated(nullptr, IID_ILibrary, library.Out()), S_OK);
    ASSERT_EQ(library->Construct(), S_OK);
    CComPtr<IS57Manager> manager;
    ASSERT_EQ(chartcom::CS57Manager::CreateNotAggregated(nullptr, IID_IS57Manager, manager.Out()), S_OK);
    // The cast is valid only because the object was made directly in this process by its class.
    // The other tests create managers by ProgID and stay with the interface.
    auto* object = static_cast<chartcom::CS57Manager*>(manager.Get());
    ASSERT_EQ(manager->OpenSencAndWVS(library.Get(), CComBSTR(L""), CComBSTR(Wide(file))), S_OK);
    ASSERT_NE(object->WvsDirectory(), nullptr);
    EXPECT_FALSE(object->WvsDirectory()->Keys().empty());
    EXPECT_TRUE(object->Senc()->GetState()->GetFolder().AsString().empty()) << "no SENC opened";
    CComPtr<IS57ProductAndUsages> installed;
    ASSERT_EQ(manager->get_InstalledProducts(&installed), S_OK);
    // Starts at -1, so that the 0 checked below must have been written by the call.
    int32_t count = -1;
    EXPECT_EQ(installed->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    // An open without a shoreline drops it.
    ASSERT_EQ(manager->OpenSenc(library.Get(), CComBSTR(L"")), S_OK);
    // The second open came without a CloseSenc in between, so an open replaces the whole earlier
    // state, including the parts it does not name.
    EXPECT_EQ(object->WvsDirectory(), nullptr);
}

// Follows a colour from the client's initialisation data through OpenSenc2 into the base library's
// tables. The objects are made in this process because the presentation libraries can be reached
// only through the manager's class and not through its interface.
TEST_F(ComS57, TheClientsColoursGoToTheBaseLibraryAsGiven)
{
    CComPtr<ILibrary> library;
    ASSERT_EQ(chartcom::CLibrary::CreateNotAggregated(nullptr, IID_ILibrary, library.Out()), S_OK);
    ASSERT_EQ(library->Construct(), S_OK);
    CComPtr<IS57Manager> manager;
    ASSERT_EQ(chartcom::CS57Manager::CreateNotAggregated(nullptr, IID_IS57Manager, manager.Out()), S_OK);
    CComPtr<IS57ManagerInitialisationData> data;
    ASSERT_EQ(chartcom::CS57ManagerInitialisationData::CreateNotAggregated(nullptr, IID_IS57ManagerInitialisationData,
                                                                           data.Out()),
              S_OK);
    CComPtr<IS57ColourValues> colours;
    // The collection belongs to the initialisation data, and what is added to it below reaches the
    // manager when only the data object is passed to the open.
    ASSERT_EQ(data->get_ColourValues(&colours), S_OK);
    CComPtr<IS57Colour> token;
    ASSERT_EQ(chartcom::CS57Colour::CreateNotAggregated(nullptr, IID_IS57Colour, token.Out()), S_OK);
    ASSERT_EQ(token->put_Name(CComBSTR(L"CHBLK")), S_OK);
    CComPtr<IS57ColourValue> value;
    ASSERT_EQ(chartcom::CS57ColourValue::CreateNotAggregated(nullptr, IID_IS57ColourValue, value.Out()), S_OK);
    // The three numbers are the day, dusk and night colours. Each has a different byte set, so a
    // swapped order or swapped red and blue would show up in the tables.
    ASSERT_EQ(value->Construct(token.Get(), 0x000000FF, 0x0000FF00, 0x00FF0000), S_OK);
    ASSERT_EQ(colours->Add(value.Get()), S_OK);
    ASSERT_EQ(data->put_ReadOnly(VARIANT_TRUE), S_OK);

    ASSERT_EQ(manager->OpenSenc2(library.Get(), data.Get()), S_OK);
    const auto& libraries = static_cast<chartcom::CS57Manager*>(manager.Get())->PresentationLibraries();
    ASSERT_NE(libraries, nullptr);
    const int32_t chblk = s57::ColourTokenFromName(L"CHBLK");
    // Day palettes 0 to 2 red as a COLORREF (the low byte), dusk green,
    // night blue.
    const uint32_t expected[] = {0x000000FF, 0x000000FF, 0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FF0000};
    // Three given colours fill six palettes: the day colour goes to 0, 1 and 2, the dusk colour to
    // 3 and the night colour to 4 and 5.
    for (int palette = 0; palette < 6; ++palette)
        EXPECT_EQ(libraries->GetBase()->GetColourTable(palette).Colour(size_t(chblk)), expected[palette]) << palette;
}

TEST_F(ComS57, SencFoldersAreCreatedWithTheirCertificateAndRefusedTwice)
{
    CComPtr<IS57Manager> manager = MakeManager();
    const std::filesystem::path folder = m_dir / "new senc";
    std::filesystem::create_directories(folder);
    // Set to the opposite of what is expected before the query, here and again in the loop below,
    // so an answer that was never written fails the test.
    VARIANT_BOOL valid = VARIANT_TRUE;
    EXPECT_EQ(manager->IsValidSencFolder(CComBSTR(Wide(folder)), &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);
    // A folder that does not exist is answered with "not valid" and not with an error, just like
    // an existing one that is not a SENC.
    EXPECT_EQ(manager->IsValidSencFolder(CComBSTR(Wide(m_dir / "missing")), &valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);

    ASSERT_EQ(manager->CreateSencFolder(CComBSTR(Wide(folder))), S_OK);
    // The path is tried with and without a slash at its end, and both must name the same SENC.
    for (const std::wstring& path : {Wide(folder), Wide(folder) + L"/"}) {
        valid = VARIANT_FALSE;
        EXPECT_EQ(manager->IsValidSencFolder(CComBSTR(path), &valid), S_OK);
        EXPECT_EQ(valid, VARIANT_TRUE) << plat::text::ToUtf8(path);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "certificates" / "iho.crt"));
    EXPECT_GT(std::filesystem::file_size(folder / "certificates" / "iho.crt"), 0u);

    // The result is kept first and the error info read right after it, with no other COM call of
    // the test in between. The folder was already made a SENC above, so the second call must
    // refuse it.
    const HRESULT again = manager->CreateSencFolder(CComBSTR(Wide(folder)));
    EXPECT_EQ(again, DISP_E_EXCEPTION);
    std::optional<CErrorInfo> info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, L"This folder is already being used a senc");
}

// A stub importer that records its arguments, one a line, beside itself.
class ComS57Installer : public ComS57 {
protected:
    // Writes a shell script under the importer's name. It prints one argument per line, with "$@"
    // quoted so that blanks and quotes inside an argument survive. The output goes to args.tmp and
    // is then renamed to args.txt, so a reader waiting for args.txt does not find it half written.
    std::filesystem::path WriteStub(const std::string& folder)
    {
        const std::filesystem::path dir = m_dir / folder;
        std::filesystem::create_directories(dir);
        const std::filesystem::path program = dir / "ImportEnc";
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir / "args.tmp").string()
                               << "\"\nmv \"" << (dir / "args.tmp").string() << "\" \"" << (dir / "args.txt").string()
                               << "\"\n";
        // The file needs the execute permission to be started as a program. The stream that wrote
        // it has been closed by the end of the statement above.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        return dir;
    }
    // The importer is a process of its own, so its output is awaited by looking every 20 ms for at
    // most 10 seconds. If nothing appears, the result is empty and the caller's comparison fails.
    // A file left from an earlier run would be returned at once, so it has to be removed before
    // the same stub is used again.
    static std::vector<std::string> ArgumentsOf(const std::filesystem::path& dir)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(dir / "args.txt") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(dir / "args.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(ComS57Installer, TheImporterGetsTheSencFolderAsItsOwnArgumentFromTheFolderNamed)
{
    CComPtr<ILibrary> library = MakeLibrary();
    CComPtr<IS57Manager> manager = MakeManager();
    // A folder with a quote and blanks stays one argument.
    const std::filesystem::path sencFolder = m_dir / "the \"senc\" folder";
    std::filesystem::create_directories(sencFolder);
    ASSERT_EQ(manager->CreateSencFolder(CComBSTR(Wide(sencFolder))), S_OK);
    ASSERT_EQ(manager->OpenSenc(library.Get(), CComBSTR(Wide(sencFolder))), S_OK);
    const std::filesystem::path first = WriteStub("bin one");
    // Two stubs in different folders, each recording beside itself, show that the program started
    // is the one from the folder named in the call.
    const std::filesystem::path second = WriteStub("bin two");

    const std::filesystem::path empty = m_dir / "no importer";
    std::filesystem::create_directories(empty / "ImportEnc"); // a folder of that name does not count
    ExpectError(manager->RunInstallApplication(CComBSTR(Wide(empty))), E_INVALIDARG,
                L"File not found, " + Wide(empty / "ImportEnc"));

    ASSERT_EQ(manager->RunInstallApplication(CComBSTR(Wide(first))), S_OK);
    EXPECT_EQ(ArgumentsOf(first), (std::vector<std::string>{"/s", sencFolder.string()}));
    ASSERT_EQ(manager->RunInstallApplication(CComBSTR(Wide(second) + L"/")), S_OK);
    EXPECT_EQ(ArgumentsOf(second), (std::vector<std::string>{"/s", sencFolder.string()})) << "the program of the folder named";

    // While a copy runs (it holds "importenc") nothing is started.
    std::filesystem::remove(first / "args.txt");
    {
        // Held only within this block. It is released at the closing brace, which lets the start
        // after CloseSenc below succeed again.
        winx::CApplicationMutex running(L"importenc");
        ASSERT_TRUE(running.Lock(0, false));
        EXPECT_EQ(manager->RunInstallApplication(CComBSTR(Wide(first))), E_FAIL);
        // That nothing was started can be seen only after a wait: a stub started by mistake gets
        // 300 ms to leave its file. The earlier args.txt was removed before the block, so any file
        // found here would be new.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(std::filesystem::exists(first / "args.txt"));
    }

    // After CloseSenc the importer still starts, with an empty folder.
    EXPECT_EQ(manager->CloseSenc(), S_OK);
    ASSERT_EQ(manager->RunInstallApplication(CComBSTR(Wide(first))), S_OK);
    // The folder is passed as an empty argument and not left out, and the stub prints it as an
    // empty line. The earlier successful open still counts after the close, in contrast to a
    // manager that never opened a SENC.
    EXPECT_EQ(ArgumentsOf(first), (std::vector<std::string>{"/s", ""}));
}

} // namespace com_s57_manager_test
