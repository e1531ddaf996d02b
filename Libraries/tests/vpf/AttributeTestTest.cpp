#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <vpf/AttributeTest.h>
#include <vpf/Table.h>

#include "VpfTestSupport.h"

namespace vpfatttest_test {

using vpf::CAttributeRow;
using vpf::CDisplaySettings;
using CT = vpf::CAttributeTest;
using vpftest::Int16;
using vpftest::Int32;

// A feature table of every type the tests read, two rows:
// row 1: nam "N/A", txt empty, cvl 1.0000001 (F), dep NaN, cnt 5, shr 3,
//        one 1, dat blank (null);
// row 2: nam "n/a", txt "abc", cvl 10.9, dep 2.5, cnt and shr their null
//        values, one 1, dat 1995-01-01.
class CAttributeFixture : public ::testing::Test {
protected:
    CAttributeFixture()
        : m_bytes(vpftest::MakeTable({"id=I,1,P,-,-,-,-", "nam=T,3,N,-,-,-,-", "txt=T,*,N,-,-,-,-",
                                      "cvl=F,1,N,-,-,-,-", "dep=R,1,N,-,-,-,-", "cnt=I,1,N,-,-,-,-",
                                      "shr=S,1,N,-,-,-,-", "one=S,1,N,-,-,-,-", "dat=D,1,N,-,-,-,-",
                                      "nul=X,1,N,-,-,-,-"},
                                     Int32(1) + "N/A" + Int32(0) + vpftest::Float(1.0000001f) +
                                         vpftest::Float64Bytes(std::numeric_limits<double>::quiet_NaN()) + Int32(5) +
                                         Int16(3) + Int16(1) + std::string(20, ' ') + Int32(2) + "n/a" +
                                         Int32(3) + "abc" + vpftest::Float(10.9f) + vpftest::Float64Bytes(2.5) +
                                         Int32(std::numeric_limits<int32_t>::min()) + Int16(0x8000) + Int16(1) +
                                         "19950101000000.00000")),
          m_table(vpf::CCache::CFileImage::FromBytes(m_bytes.data(), m_bytes.size()), nullptr)
    {
    }
    CAttributeRow Row(int32_t row) const { return CAttributeRow(&m_table, row); }

    std::string m_bytes;
    vpf::CTable m_table;
    CDisplaySettings m_settings;
};

using Ptr = CT::ExpressionPtr;

Ptr Dbl(const char* field, int op, double v)
{
    return std::make_shared<CT::CExpressionFieldComparedWithLiteralDouble>(field, op, v);
}

Ptr Null(const char* field, int op)
{
    return std::make_shared<CT::CExpressionFieldComparedWithLiteralNull>(field, op);
}

Ptr Str(const char* field, int op, const wchar_t* v)
{
    return std::make_shared<CT::CExpressionFieldComparedWithLiteralString>(field, op, v);
}

// A part that reports its evaluation as a failure.
class CNeverEvaluated final : public CT::CExpression {
public:
    bool Evaluate(const CAttributeRow&, const CDisplaySettings&) const override
    {
        ADD_FAILURE() << "evaluated past the deciding part";
        return false;
    }
    std::wstring ToString() const override { return L"never"; }
};

TEST_F(CAttributeFixture, TableRowsReadAsBuilt)
{
    ASSERT_EQ(m_table.RowCount(), 2);
    ASSERT_EQ(m_table.ColumnCount(), 10);
    EXPECT_EQ(Row(2).ReadText("txt"), L"abc");
    EXPECT_NEAR(Row(2).ReadDouble("cvl"), 10.9, 1e-6);
    EXPECT_EQ(Row(1).ReadInt("cnt"), 5);
}

TEST_F(CAttributeFixture, MissingFieldReadsAsZeroEmptyAndNull)
{
    for (const CAttributeRow& feature : {Row(1), CAttributeRow()}) {
        EXPECT_TRUE(Dbl("zzz", CT::Op_Equal, 0)->Evaluate(feature, m_settings));
        EXPECT_FALSE(Dbl("zzz", CT::Op_Greater, 0)->Evaluate(feature, m_settings));
        EXPECT_TRUE(Str("zzz", CT::Op_Equal, L"")->Evaluate(feature, m_settings));
        EXPECT_TRUE(Null("zzz", CT::Op_Equal)->Evaluate(feature, m_settings));
        EXPECT_FALSE(Null("zzz", CT::Op_NotEqual)->Evaluate(feature, m_settings));
        EXPECT_TRUE(feature.IsAttributeNull("zzz"));
    }
}

TEST_F(CAttributeFixture, NanFailsEveryNumericComparisonAndIsNull)
{
    const CAttributeRow nan = Row(1);
    for (int op = 1; op <= 6; ++op) {
        EXPECT_FALSE(Dbl("dep", op, 0.0)->Evaluate(nan, m_settings)) << op;
        const auto param =
            std::make_shared<CT::CExpressionFieldComparedWithParamDouble>("dep", op, CT::Par_SSDC);
        EXPECT_FALSE(param->Evaluate(nan, m_settings)) << op;
    }
    const auto notEqualOr = std::make_shared<CT::CExpressionFieldComparedWithLiteralDoubleOr>(
        "dep", std::vector<std::pair<int, double>>{{CT::Op_NotEqual, 1.0}, {CT::Op_Equal, 2.5}});
    EXPECT_FALSE(notEqualOr->Evaluate(nan, m_settings));
    EXPECT_TRUE(notEqualOr->Evaluate(Row(2), m_settings));
    EXPECT_TRUE(Null("dep", CT::Op_Equal)->Evaluate(nan, m_settings));
    EXPECT_FALSE(Null("dep", CT::Op_Equal)->Evaluate(Row(2), m_settings));
}

TEST_F(CAttributeFixture, NumbersEqualWithinOneMillionth)
{
    const CAttributeRow r = Row(2); // dep 2.5
    EXPECT_TRUE(Dbl("dep", CT::Op_Equal, 2.5000005)->Evaluate(r, m_settings));
    EXPECT_FALSE(Dbl("dep", CT::Op_NotEqual, 2.5000005)->Evaluate(r, m_settings));
    EXPECT_FALSE(Dbl("dep", CT::Op_Equal, 2.500001)->Evaluate(r, m_settings));
    EXPECT_TRUE(Dbl("dep", CT::Op_NotEqual, 2.500001)->Evaluate(r, m_settings));
    EXPECT_TRUE(Dbl("dep", CT::Op_LessOrEqual, 2.5)->Evaluate(r, m_settings));
    EXPECT_FALSE(Dbl("dep", CT::Op_Less, 2.5)->Evaluate(r, m_settings));
    EXPECT_FALSE(Dbl("dep", 0, 2.5)->Evaluate(r, m_settings));
    EXPECT_FALSE(Dbl("dep", 7, 2.5)->Evaluate(r, m_settings));
}

TEST_F(CAttributeFixture, TextsCompareOrdinallyWithCase)
{
    const CAttributeRow r = Row(2); // txt "abc"
    struct SCase {
        int op;
        const wchar_t* literal;
        bool holds;
    };
    const SCase cases[] = {
        {CT::Op_Equal, L"abc", true},     {CT::Op_Equal, L"ABC", false},   {CT::Op_Greater, L"ABC", true},
        {CT::Op_Greater, L"Zzz", true},   {CT::Op_Less, L"abd", true},     {CT::Op_Greater, L"ab", true},
        {CT::Op_Less, L"abcd", true},     {CT::Op_NotEqual, L"abc", false}, {CT::Op_GreaterOrEqual, L"abc", true},
        {CT::Op_Less, L"\u00e9", true},   {8, L"abc", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Str("txt", c.op, c.literal)->Evaluate(r, m_settings), c.holds) << c.op << " " << c.literal;
}

TEST_F(CAttributeFixture, MultiValueWalksStopAtAnInvalidPair)
{
    using Pairs = std::vector<std::pair<int, double>>;
    const CAttributeRow r = Row(2); // dep 2.5
    const Pairs badFirst = {{9, 2.5}, {CT::Op_Equal, 2.5}};
    const Pairs goodFirst = {{CT::Op_Equal, 2.5}, {9, 2.5}};
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithLiteralDoubleOr>("dep", badFirst)->Evaluate(r, m_settings));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithLiteralDoubleOr>("dep", goodFirst)->Evaluate(r, m_settings));
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithLiteralDoubleAnd>("dep", goodFirst)->Evaluate(r, m_settings));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithLiteralDoubleAnd>(
                    "dep", Pairs{{CT::Op_Greater, 2.0}, {CT::Op_Less, 3.0}})->Evaluate(r, m_settings));
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithLiteralDoubleAnd>(
                     "dep", Pairs{{CT::Op_Greater, 2.0}, {CT::Op_Less, 2.4}})->Evaluate(r, m_settings));

    using IntPairs = std::vector<std::pair<int, int32_t>>;
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithLiteralIntOr>(
                     "cnt", IntPairs{{0, 5}, {CT::Op_Equal, 5}})->Evaluate(Row(1), m_settings));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithLiteralIntOr>(
                    "cnt", IntPairs{{CT::Op_Equal, 4}, {CT::Op_Equal, 5}})->Evaluate(Row(1), m_settings));
    using TextPairs = std::vector<std::pair<int, std::wstring>>;
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithLiteralStringOr>(
                     "txt", TextPairs{{-1, L"abc"}, {CT::Op_Equal, L"abc"}})->Evaluate(r, m_settings));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithLiteralStringAnd>(
                    "txt", TextPairs{{CT::Op_NotEqual, L"UNK"}, {CT::Op_Equal, L"abc"}})->Evaluate(r, m_settings));

    // Empty pair lists: And true, Or false.
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithLiteralDoubleAnd>("dep", Pairs{})->Evaluate(r, m_settings));
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithLiteralDoubleOr>("dep", Pairs{})->Evaluate(r, m_settings));
}

TEST_F(CAttributeFixture, EmptyAndOrAndTheirShortCut)
{
    const CT::CExpressionAnd emptyAnd({});
    const CT::CExpressionOr emptyOr({});
    EXPECT_TRUE(emptyAnd.Evaluate(Row(1), m_settings));
    EXPECT_FALSE(emptyOr.Evaluate(Row(1), m_settings));
    EXPECT_EQ(emptyAnd.ToString(), L"()");
    EXPECT_EQ(emptyOr.ToString(), L"()");

    // The parts after the deciding one are never evaluated.
    const Ptr never = std::make_shared<CNeverEvaluated>();
    EXPECT_FALSE(CT::CExpressionAnd({Dbl("zzz", CT::Op_Equal, 1), never}).Evaluate(Row(1), m_settings));
    EXPECT_TRUE(CT::CExpressionOr({Dbl("zzz", CT::Op_Equal, 0), never}).Evaluate(Row(1), m_settings));
    EXPECT_TRUE(CT::CExpressionOr({Dbl("zzz", CT::Op_Equal, 1), Dbl("dep", CT::Op_Equal, 2.5)}).Evaluate(Row(2), m_settings));
    EXPECT_FALSE(CT::CExpressionAnd({Dbl("zzz", CT::Op_Equal, 0), Dbl("dep", CT::Op_Equal, 2.5)}).Evaluate(Row(1), m_settings));
}

TEST_F(CAttributeFixture, ParametersOutsideTheirClassAreFalse)
{
    const CAttributeRow r = Row(1);
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithParamDouble>("cvl", CT::Op_GreaterOrEqual, CT::Par_ISDM)
                     ->Evaluate(r, m_settings));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithParamDouble>("cvl", CT::Op_Less, CT::Par_MSSC)
                    ->Evaluate(r, m_settings));
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithParamInt>("cnt", CT::Op_NotEqual, CT::Par_SSDC)
                     ->Evaluate(r, m_settings));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithParamInt>("cnt", CT::Op_NotEqual, CT::Par_IDSM)
                    ->Evaluate(r, m_settings));
    using Pairs = std::vector<std::pair<int, int>>;
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithParamIntOr>(
                     "cnt", Pairs{{CT::Op_NotEqual, CT::Par_MSDC}, {CT::Op_NotEqual, CT::Par_ISDM}})->Evaluate(r, m_settings));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithParamIntOr>(
                    "cnt", Pairs{{CT::Op_Equal, CT::Par_ISDM}, {CT::Op_NotEqual, CT::Par_ISDM}})->Evaluate(r, m_settings));
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithParamDoubleAnd>(
                     "cvl", Pairs{{CT::Op_Less, CT::Par_MSDC}, {CT::Op_Less, CT::Par_IDSM}})->Evaluate(r, m_settings));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithParamDoubleAnd>(
                    "cvl", Pairs{{CT::Op_Less, CT::Par_MSDC}, {CT::Op_Less, CT::Par_SSDC}})->Evaluate(r, m_settings));
    EXPECT_FALSE(std::make_shared<CT::CExpressionFieldComparedWithParamDoubleOr>(
                     "cvl", Pairs{{CT::Op_Less, 6}, {CT::Op_Less, CT::Par_SSDC}})->Evaluate(r, m_settings));
    EXPECT_FALSE(std::make_shared<CT::CExpressionParamComparedWithLiteralInt>(CT::Par_SSDC, CT::Op_Equal, 10)
                     ->Evaluate(r, m_settings));
    EXPECT_FALSE(std::make_shared<CT::CExpressionParamComparedWithLiteralDouble>(CT::Par_Unknown, CT::Op_Equal, 0.0)
                     ->Evaluate(r, m_settings));
    EXPECT_TRUE(std::make_shared<CT::CExpressionParamComparedWithLiteralDouble>(CT::Par_ISDM, CT::Op_Equal, 0.0)
                    ->Evaluate(r, m_settings));
}

TEST_F(CAttributeFixture, ParametersReadTheDisplaySettings)
{
    const CAttributeRow r = Row(1);
    const auto safetyAbove = std::make_shared<CT::CExpressionParamComparedWithLiteralDouble>(CT::Par_SSDC, CT::Op_Greater, 5.5);
    EXPECT_TRUE(safetyAbove->Evaluate(r, m_settings)); // 10 m
    CDisplaySettings s;
    s.SetSafetyContourMetres(pvc::CDistance(3.0, pvc::DistanceUnits::Fathoms)); // 5.4864 m
    EXPECT_FALSE(safetyAbove->Evaluate(r, s));
    s.SetSafetyContourMetres(pvc::CDistance(3.1, pvc::DistanceUnits::Fathoms)); // 5.669 m
    EXPECT_TRUE(safetyAbove->Evaluate(r, s));

    const auto isdm = std::make_shared<CT::CExpressionParamComparedWithLiteralInt>(CT::Par_ISDM, CT::Op_Equal, 1);
    const auto idsm = std::make_shared<CT::CExpressionParamComparedWithLiteralInt>(CT::Par_IDSM, CT::Op_Equal, 1);
    EXPECT_FALSE(isdm->Evaluate(r, s));
    s.SetShallowPattern(true);
    EXPECT_TRUE(isdm->Evaluate(r, s));
    EXPECT_FALSE(idsm->Evaluate(r, s));
    s.SetTwoColourShadingForDepthZones(true);
    EXPECT_TRUE(idsm->Evaluate(r, s));

    // cvl 1.0000001 lies between the shallow contour and the deep contour.
    s.SetShallowContourMetres(pvc::CDistance::Metres(1.0));
    s.SetDeepContourMetres(pvc::CDistance::Metres(1.1));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithParamDouble>("cvl", CT::Op_Equal, CT::Par_MSSC)->Evaluate(r, s));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithParamDouble>("cvl", CT::Op_Less, CT::Par_MSDC)->Evaluate(r, s));
}

TEST_F(CAttributeFixture, IntegerParametersMeetFieldsOfEachType)
{
    CDisplaySettings s;
    s.SetShallowPattern(true); // Par_ISDM 1
    const CAttributeRow r = Row(1);
    auto equalsIsdm = [&](const char* field) {
        return std::make_shared<CT::CExpressionFieldComparedWithParamInt>(field, CT::Op_Equal, CT::Par_ISDM)->Evaluate(r, s);
    };
    EXPECT_TRUE(equalsIsdm("one"));  // S 1, exactly
    EXPECT_FALSE(equalsIsdm("shr")); // S 3
    EXPECT_TRUE(equalsIsdm("cvl"));  // F 1.0000001, as doubles
    EXPECT_FALSE(equalsIsdm("cnt")); // I 5
    // Integer null values compare as the numbers they are.
    const CAttributeRow nulls = Row(2);
    using IntPairs = std::vector<std::pair<int, int32_t>>;
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithLiteralIntOr>("shr", IntPairs{{CT::Op_Equal, -32768}})
                    ->Evaluate(nulls, s));
    EXPECT_TRUE(Dbl("cnt", CT::Op_Less, -2e9)->Evaluate(nulls, s));
    EXPECT_TRUE(std::make_shared<CT::CExpressionFieldComparedWithLiteralIntAnd>(
                    "cvl", IntPairs{{CT::Op_Greater, 10}, {CT::Op_Less, 11}})->Evaluate(nulls, s));
}

TEST_F(CAttributeFixture, NullRuleByColumnType)
{
    struct SCase {
        const char* field;
        int32_t row;
        bool null;
    };
    const SCase cases[] = {
        {"nam", 1, true},  {"nam", 2, false}, // fixed text: "N/A" only, not "n/a"
        {"txt", 1, true},  {"txt", 2, false}, // variable text: empty
        {"cvl", 1, false}, {"dep", 1, true},  {"dep", 2, false},
        {"cnt", 1, false}, {"cnt", 2, true},  {"shr", 1, false}, {"shr", 2, true},
        {"dat", 1, true},  {"dat", 2, false}, {"nul", 1, true},  {"nul", 2, true},
        {"id", 3, true}, // a row the table does not have
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Row(c.row).IsAttributeNull(c.field), c.null) << c.field << " row " << c.row;
        EXPECT_EQ(Null(c.field, CT::Op_Equal)->Evaluate(Row(c.row), m_settings), c.null) << c.field;
        EXPECT_EQ(Null(c.field, CT::Op_GreaterOrEqual)->Evaluate(Row(c.row), m_settings), c.null) << c.field;
        EXPECT_EQ(Null(c.field, CT::Op_Greater)->Evaluate(Row(c.row), m_settings), !c.null) << c.field;
        EXPECT_FALSE(Null(c.field, 0)->Evaluate(Row(c.row), m_settings)) << c.field;
    }
}

TEST(AttributeTest, TextForms)
{
    using DPairs = std::vector<std::pair<int, double>>;
    using IPairs = std::vector<std::pair<int, int32_t>>;
    using SPairs = std::vector<std::pair<int, std::wstring>>;
    using PPairs = std::vector<std::pair<int, int>>;
    const std::pair<Ptr, const wchar_t*> cases[] = {
        {std::make_shared<CT::CExpressionAlwaysTrue>(), L"TRUE"},
        {Null("nam", CT::Op_Equal), L"nam == NULL"},
        {Str("nam", CT::Op_NotEqual, L"UNK"), L"nam != \"UNK\""},
        {Dbl("exs", CT::Op_NotEqual, 6.0), L"exs != 6"},
        {Dbl("cvl", CT::Op_GreaterOrEqual, 10.9), L"cvl >= 10.9"},
        {Dbl("cvl", CT::Op_Less, 1234567.0), L"cvl < 1.23457e+06"},
        {Dbl("cvl", CT::Op_Greater, 0.0000001), L"cvl > 1e-07"},
        {Dbl("cvl", 9, -0.5), L"cvl ? -0.5"},
        {std::make_shared<CT::CExpressionFieldComparedWithLiteralDoubleAnd>("cvl", DPairs{{4, 1.0}, {3, 2.5}}),
         L"(cvl > 1 && cvl < 2.5)"},
        {std::make_shared<CT::CExpressionFieldComparedWithLiteralDoubleOr>("cvl", DPairs{{5, 1.0}}), L"(cvl <= 1)"},
        {std::make_shared<CT::CExpressionFieldComparedWithLiteralIntOr>("col", IPairs{{1, 1}, {1, 2}, {1, -3}}),
         L"(col == 1 || col == 2 || col == -3)"},
        {std::make_shared<CT::CExpressionFieldComparedWithLiteralIntAnd>("col", IPairs{{2, 1}, {2, 2}}),
         L"(col != 1 && col != 2)"},
        {std::make_shared<CT::CExpressionFieldComparedWithLiteralStringOr>("nam", SPairs{{1, L"A"}, {1, L""}}),
         L"(nam == \"A\" || nam == \"\")"},
        {std::make_shared<CT::CExpressionFieldComparedWithLiteralStringAnd>("nam", SPairs{}), L"()"},
        {std::make_shared<CT::CExpressionFieldComparedWithParamDouble>("cvl", 6, CT::Par_MSDC), L"cvl >= Par_MSDC"},
        {std::make_shared<CT::CExpressionFieldComparedWithParamDoubleOr>("cvl", PPairs{{3, 3}, {4, 5}}),
         L"(cvl < Par_SSDC || cvl > Par_MSSC)"},
        {std::make_shared<CT::CExpressionFieldComparedWithParamDoubleAnd>("cvl", PPairs{{3, 7}}), L"(cvl < Par_?)"},
        {std::make_shared<CT::CExpressionFieldComparedWithParamInt>("hdh", 1, CT::Par_ISDM), L"hdh == Par_ISDM"},
        {std::make_shared<CT::CExpressionFieldComparedWithParamIntAnd>("hdh", PPairs{{1, 1}, {2, 0}}),
         L"(hdh == Par_ISDM && hdh != Par_Unknown)"},
        {std::make_shared<CT::CExpressionFieldComparedWithParamIntOr>("hdh", PPairs{{1, 2}}), L"(hdh == Par_IDSM)"},
        {std::make_shared<CT::CExpressionParamComparedWithLiteralDouble>(CT::Par_SSDC, 4, 5.5), L"Par_SSDC > 5.5"},
        {std::make_shared<CT::CExpressionParamComparedWithLiteralInt>(CT::Par_IDSM, 1, 0), L"Par_IDSM == 0"},
        {std::make_shared<CT::CExpressionAnd>(CT::ExpressionList{
             Null("a", 1), std::make_shared<CT::CExpressionOr>(CT::ExpressionList{Null("b", 2), Null("c", 2)})}),
         L"(a == NULL && (b != NULL || c != NULL))"},
    };
    for (const auto& [node, text] : cases)
        EXPECT_EQ(node->ToString(), text);

    EXPECT_EQ(CT().ToString(), L"TRUE");
    EXPECT_EQ(CT(nullptr).ToString(), L"TRUE");
    EXPECT_TRUE(CT(nullptr).Evaluate(CAttributeRow(), CDisplaySettings()));
    const CT copy = CT(Null("a", 1));
    EXPECT_EQ(CT(copy).Root(), copy.Root());

    const wchar_t* const operators[] = {L"?", L"==", L"!=", L"<", L">", L"<=", L">=", L"?"};
    for (int op = 0; op <= 7; ++op)
        EXPECT_EQ(CT::OperatorText(op), operators[op]);
    EXPECT_EQ(CT::OperatorText(-1), L"?");
    const wchar_t* const names[] = {L"Par_Unknown", L"Par_ISDM", L"Par_IDSM", L"Par_SSDC", L"Par_MSDC", L"Par_MSSC", L"Par_?"};
    for (int p = 0; p <= 6; ++p)
        EXPECT_EQ(CT::ParameterName(p), names[p]);
    EXPECT_EQ(CT::ParameterName(-1), L"Par_?");
}

TEST(DisplaySettings, DefaultsAndEquality)
{
    static_assert(std::is_same_v<VpfDisplaySettingsData, vpf::CDisplaySettings>);
    const CDisplaySettings d;
    EXPECT_FALSE(d.SimplifiedSymbols());
    EXPECT_FALSE(d.ShallowPattern());
    EXPECT_FALSE(d.TwoColourShadingForDepthZones());
    EXPECT_DOUBLE_EQ(d.SafetyContourMetres().GetMetres(), 10.0);
    EXPECT_DOUBLE_EQ(d.ShallowContourMetres().GetMetres(), 5.0);
    EXPECT_DOUBLE_EQ(d.DeepContourMetres().GetMetres(), 30.0);
    EXPECT_EQ(d.CompilationScaleZoomFactor(), 1.0);
    EXPECT_TRUE(d == CDisplaySettings());

    auto with = [](auto change) {
        CDisplaySettings s;
        change(s);
        return s;
    };
    EXPECT_EQ(d, with([](CDisplaySettings& s) { s.SetSafetyContourMetres(pvc::CDistance::Metres(10.0005)); }));
    EXPECT_NE(d, with([](CDisplaySettings& s) { s.SetSafetyContourMetres(pvc::CDistance::Metres(10.002)); }));
    EXPECT_EQ(d, with([](CDisplaySettings& s) { s.SetShallowContourMetres(pvc::CDistance::Metres(4.9995)); }));
    EXPECT_NE(d, with([](CDisplaySettings& s) { s.SetShallowContourMetres(pvc::CDistance::Metres(4.998)); }));
    EXPECT_NE(d, with([](CDisplaySettings& s) { s.SetDeepContourMetres(pvc::CDistance::Metres(30.002)); }));
    EXPECT_NE(d, with([](CDisplaySettings& s) { s.SetDeepContourMetres(pvc::CDistance::NaN()); }));
    EXPECT_NE(d, with([](CDisplaySettings& s) { s.SetCompilationScaleZoomFactor(std::nextafter(1.0, 2.0)); }));
    EXPECT_NE(d, with([](CDisplaySettings& s) { s.SetSimplifiedSymbols(true); }));
    EXPECT_NE(d, with([](CDisplaySettings& s) { s.SetShallowPattern(true); }));
    EXPECT_NE(d, with([](CDisplaySettings& s) { s.SetTwoColourShadingForDepthZones(true); }));
    CDisplaySettings copy = with([](CDisplaySettings& s) { s.SetCompilationScaleZoomFactor(2.0); });
    const CDisplaySettings assigned = copy;
    EXPECT_EQ(assigned, copy);
}

} // namespace vpfatttest_test
