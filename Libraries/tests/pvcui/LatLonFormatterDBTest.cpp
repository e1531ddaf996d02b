/*
 * Checks how a database of numbered position formats selects one, lists them and writes a position
 * with its caption. SelectedFormat holds a number, which CurrentFormatter turns into a format
 * object, falling back when that number has none. The plain database knows the WGS84 datum alone;
 * a small derived class shows that FormatPosition picks up an overridden choice of format. The
 * last test checks the list made by MakeGeodeticFormatters: its order, the class behind each
 * number and the symbols used.
 */
#include <pvcui/LatLonFmtGeodetic.h>
#include <pvcui/LatLonFormatterDB.h>

#include <gtest/gtest.h>

using namespace pvcui;

namespace {

TEST(LatLonFormatterDB, FreshDatabaseSelectsDegreesMinutesSecondsToTwoDecimals)
{
    const CLatLonFormatterDB db(GeodeticFormatEntries(true));
    EXPECT_EQ(db.SelectedFormat, 2);
    EXPECT_TRUE(db.UseWgs84());
    // The cast tests the class of the object behind the base pointer; the name check that follows
    // covers its symbols.
    EXPECT_NE(dynamic_cast<CLatLonFmtGeodeticDMMSS_SS*>(db.CurrentFormatter().get()), nullptr);
    EXPECT_EQ(db.CurrentFormatter()->Name(), L"D°MM'SS.SS\"");
    // The database's table reads a comma as a space.
    EXPECT_TRUE(pvc::GeoPointFromText(L"50°30'N, 1°30'W", db.Table()).IsDefined());
}

TEST(LatLonFormatterDB, NumbersWithoutAFormatFallBackToTheFirst)
{
    // The entries built with false have no number 4, so 4 is a gap inside the range, while -1 and
    // 99 lie outside it.
    CLatLonFormatterDB db(GeodeticFormatEntries(false));
    const auto first = db.GetFormatter(0);
    for (int number : {4, -1, 99}) {
        db.SelectedFormat = number;
        EXPECT_EQ(db.CurrentFormatter(), first) << number;
    }
}

TEST(LatLonFormatterDB, EmptyDatabaseUsesTheFallbackFormat)
{
    // No entries are given, so the format has to come from the database itself.
    const CLatLonFormatterDB db;
    const auto f = db.CurrentFormatter();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Name(), L"D°MM'SS.SS\"");
    std::wstring text;
    FormatLatLon(pvc::CGeoPoint(12.5, -0.25), text, *f);
    EXPECT_EQ(text, L"12°30'00.00\"N 0°15'00.00\"W");
    // An explicit number also leads to the fallback, and to the same object instead of a second
    // one with equal output.
    EXPECT_EQ(db.GetFormatter(3).get(), f.get());
}

TEST(LatLonFormatterDB, OnlyWgs84IsKnown)
{
    CLatLonFormatterDB db(GeodeticFormatEntries(false));
    const pvc::CGeoPoint point(12.5, -0.25);
    EXPECT_EQ(db.FormatterForDatum(point, L"WGE"), db.CurrentFormatter());
    // An unknown datum gives an empty pointer, so a caller has to test the result before using it.
    EXPECT_FALSE(db.FormatterForDatum(point, L"OGB"));

    std::wstring text, caption;
    db.SelectedFormat = 1;
    // FormatPosition handles the unknown datum differently: it writes the position with the
    // selected format and captions it as WGS84. The name passed last does not appear in the
    // caption.
    db.FormatPosition(text, caption, point, L"OGB", L"Not named");
    EXPECT_EQ(text, L"12°30.000'N 0°15.000'W");
    EXPECT_EQ(caption, L"World Geodetic System 1984 (WGS84)");

    pvc::CGeoPoint out;
    EXPECT_TRUE(db.Wgs84ToDatum(out, point, L"WGE"));
    EXPECT_EQ(out, point);
    // Cleared first, so that the comparison below shows the point is copied out even though the
    // conversion returns false.
    out.SetUndefined();
    EXPECT_FALSE(db.DatumToWgs84(out, point, L"OGB"));
    EXPECT_EQ(out, point);

    // The stale entry x must be gone afterwards: the lists are replaced, not extended.
    std::vector<std::wstring> codes{L"x"}, shortNames, longNames;
    db.ListDatums(codes, shortNames, longNames);
    EXPECT_EQ(codes, std::vector<std::wstring>{L"WGE"});
    EXPECT_EQ(shortNames, std::vector<std::wstring>{L"WGS84"});
    EXPECT_EQ(longNames, std::vector<std::wstring>{L"World Geodetic System 1984 (WGS84)"});

    std::wstring datum;
    LatLonFormatterPtr chosen;
    db.ChooseDisplay(out, datum, chosen, point);
    EXPECT_EQ(datum, L"WGE");
    EXPECT_EQ(chosen, db.CurrentFormatter());
    // This call, with false as its last argument, gives the short datum name, where FormatPosition
    // gave the long one.
    EXPECT_EQ(db.Caption(*chosen, L"WGE", L"", false), L"WGS84");
}

TEST(LatLonFormatterDB, ListsEachFormatOnceInNumberOrder)
{
    auto entries = GeodeticFormatEntries(false);
    // A second format with an existing name at a later number.
    entries.push_back({9, std::make_shared<CLatLonFmtGeodeticDMM_MMM>(L'.', L'\'', false)});
    // The added format has the same name as number 1, so the list below must have six titles and
    // not seven.
    const CLatLonFormatterDB db(entries);
    std::vector<LatLonFormatterPtr> formats;
    std::vector<std::wstring> codes, titles;
    db.ListFormatters(formats, codes, titles);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"D°MM'SS.S\" (WGS84)", L"D°MM.MMM' (WGS84)",
                                                 L"D°MM'SS.SS\" (WGS84)", L"D.DDDDD° (WGS84)",
                                                 L"D°MM.MMMM' (WGS84)", L"D.DDDDDD° (WGS84)"}));
    EXPECT_EQ(codes, std::vector<std::wstring>(6, L"WGE"));
    ASSERT_EQ(formats.size(), 6u);
    // Of two formats with one name, the one with the lower number is kept.
    EXPECT_EQ(formats[1], db.GetFormatter(1));
}

// A grid of another layer: only what the database asks of it.
class CTestGrid : public CLatLonFormatter {
public:
    std::wstring Name() const override { return L"Test Grid"; }
    // This makes the caption of a position the format's own name, Test Grid, instead of a datum
    // name.
    bool IsNationalGrid() const override { return true; }
    bool SupportsDatum(const std::wstring& code) const override { return code == L"OGB"; }
    bool IsValidAt(const pvc::CGeoPoint&) const override { return true; }
    PartType DefaultPart() const override { return GridCoordinate4; }
    void Layout(CA& words) const override { words.AddPart(GridCoordinate4, false, false); }
    bool ValueToParts(CParts& parts, const pvc::CGeoPoint&) const override { parts[GridCoordinate4] = 1; return true; }
    bool PartsToValue(pvc::CGeoPoint& point, const CParts&) const override { point.SetZero(); return true; }
    void Format(std::wstring& text, const pvc::CGeoPoint&, bool, bool) const override { text = L"grid"; }
};

// A datum-aware database overriding the virtual choice and caption.
class CTestDatumDB : public CLatLonFormatterDB {
public:
    using CLatLonFormatterDB::CLatLonFormatterDB;
    LatLonFormatterPtr FormatterForDatum(const pvc::CGeoPoint&, const std::wstring& code) const override
    {
        // Each request for OGB makes a new grid, which lives as long as the returned pointer is
        // held. Other codes get the selected format, as in the base class for WGE.
        return code == L"OGB" ? std::make_shared<CTestGrid>() : CurrentFormatter();
    }
};

TEST(LatLonFormatterDB, ADerivedDatabaseChoosesTheFormatAndANationalGridNamesTheCaption)
{
    const CTestDatumDB db(GeodeticFormatEntries(false));
    std::wstring text, caption;
    // FormatPosition is inherited, so the text grid can appear only if it obtains its format
    // through the virtual FormatterForDatum.
    db.FormatPosition(text, caption, pvc::CGeoPoint(51, -1), L"OGB", L"");
    EXPECT_EQ(text, L"grid");
    EXPECT_EQ(caption, L"Test Grid");
}

// The SDK's list: the numbers in its own order, each the class of its
// number, with the marks and the symbol placement of the flag.
TEST(LatLonFormatterDB, GeodeticFormattersOfTheSdkInTheirOrderWithEitherMarks)
{
    // One combination of the two flags with the numbers expected from it, in list order. The extra
    // format adds number 4 between 1 and 6 and moves nothing else.
    struct SCase {
        bool unicodeMarks;
        bool extraFormat;
        std::vector<int> numbers;
    };
    const SCase cases[] = {
        {false, false, {2, 0, 5, 1, 6, 3}},
        {false, true, {2, 0, 5, 1, 4, 6, 3}},
        {true, false, {2, 0, 5, 1, 6, 3}},
        {true, true, {2, 0, 5, 1, 4, 6, 3}},
    };
    for (const SCase& c : cases) {
        // The traces name the flags and the format number in a failure message, which would
        // otherwise point at the same line for several cases.
        SCOPED_TRACE(testing::Message() << "unicode " << c.unicodeMarks << ", extra " << c.extraFormat);
        const auto entries = MakeGeodeticFormatters(c.unicodeMarks, c.extraFormat);
        std::vector<int> numbers;
        for (const auto& [number, format] : entries) {
            numbers.push_back(number);
            SCOPED_TRACE(number);
            const CLatLonFormatter* f = format.get();
            switch (number) {
            case 0: EXPECT_NE(dynamic_cast<const CLatLonFmtGeodeticDMMSS_S*>(f), nullptr); break;
            case 1: EXPECT_NE(dynamic_cast<const CLatLonFmtGeodeticDMM_MMM*>(f), nullptr); break;
            case 2: EXPECT_NE(dynamic_cast<const CLatLonFmtGeodeticDMMSS_SS*>(f), nullptr); break;
            case 3: EXPECT_NE(dynamic_cast<const CLatLonFmtGeodeticD_DDDDD*>(f), nullptr); break;
            case 4: EXPECT_NE(dynamic_cast<const CLatLonFmtGeodeticDMM_M5*>(f), nullptr); break;
            case 5: EXPECT_NE(dynamic_cast<const CLatLonFmtGeodeticDMM_MMMM*>(f), nullptr); break;
            case 6: EXPECT_NE(dynamic_cast<const CLatLonFmtGeodeticD_DDDDDD*>(f), nullptr); break;
            default: ADD_FAILURE() << "unexpected number";
            }
            // The symbols are read through the common geodetic base, so a format outside that
            // family stops the test here instead of being used through a null pointer.
            const auto* geodetic = dynamic_cast<const CLatLonFmtGeodetic*>(f);
            ASSERT_NE(geodetic, nullptr);
            EXPECT_EQ(geodetic->DecimalPoint(), c.unicodeMarks ? L'\u00B7' : L'.');
            EXPECT_EQ(geodetic->SymbolBeforeFraction(), c.unicodeMarks);
            // Numbers 3 and 6 write degrees with decimals and have no minutes, so their minute
            // symbol is left unchecked. For the same reason the second symbol is checked only for
            // 0 and 2.
            if (number == 0 || number == 1 || number == 2 || number == 4 || number == 5) {
                EXPECT_EQ(geodetic->MinuteSymbol(), c.unicodeMarks ? L'\u2032' : L'\'');
            }
            if (number == 0 || number == 2) {
                EXPECT_EQ(geodetic->SecondSymbol(), c.unicodeMarks ? L'\u2033' : L'"');
            }
        }
        EXPECT_EQ(numbers, c.numbers);
    }
    // What the plain marks write.
    const auto plain = MakeGeodeticFormatters(false, false);
    std::wstring text;
    // The list starts with number 2, so front is the format with seconds to two decimals.
    FormatLatLon(pvc::CGeoPoint(50.5, -1.25), text, *plain.front().second);
    EXPECT_EQ(text, L"50°30'00.00\"N 1°15'00.00\"W");
    const auto marks = MakeGeodeticFormatters(true, false);
    FormatLatLon(pvc::CGeoPoint(50.5, -1.25), text, *marks.front().second);
    EXPECT_EQ(text, L"50°30\u203200\u2033\u00B700N 1°15\u203200\u2033\u00B700W");
}

} // namespace
