/*
 * Checks how rows of an attribute test table become an expression tree, from single values up to
 * whole groups. Most group tests build rows with AttRow and pass them to Parse or ParseFailure,
 * which run AddAttributeTest on a fresh map; Component makes single terms for the lower-level
 * functions. Results are compared by their text, by node type through As, or by evaluating them
 * against table rows. Failure turns a user exception into its problem and detail, which must match
 * the expected texts letter for letter.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include <env/Exception.h>
#include <qvx/Logger.h>
#include <vpf/AttributeTestParser.h>
#include <vpf/Table.h>

#include "VpfTestSupport.h"

namespace vpfattexp_test {

using CT = vpf::CAttributeTest;
using Rows = std::vector<std::vector<std::wstring>>;

// The column order is the one the parser reads: condition number, sequence number, attribute,
// operator, value, connector. Operators 1 to 6 print as ==, !=, <, >, <= and >=. Connector 0 ends
// an expression, 1 and 3 are the tight "or" and "and" between terms of one attribute, and 2 and 4
// are the looser AND and OR between such chains.
std::vector<std::wstring> AttRow(const std::wstring& cond, const std::wstring& seq, const std::wstring& att, int oper,
                                 const std::wstring& value, int connector)
{
    return {cond, seq, att, std::to_wstring(oper), value, std::to_wstring(connector)};
}

// A logger that keeps its messages and writes nowhere.
class CKeepingLogger : public qvx::CLogger {
public:
    CKeepingLogger() : qvx::CLogger(SNoDestinations{}) {}
    void OnLog(CDestinationSet, const std::wstring& text) override { messages.push_back(text); }
    std::vector<std::wstring> messages;
};

// Runs one group and hands back its test by value, so the result outlives the local map. The rows
// must share one condition number, as only the first map entry is returned. The size check does
// not stop the test, so an empty map yields a default test instead of a read through begin().
CT Parse(const Rows& rows, CKeepingLogger* logger = nullptr)
{
    vpf::AttributeTestMap tests;
    CKeepingLogger quiet;
    vpf::AddAttributeTest(tests, rows, logger ? logger : &quiet);
    EXPECT_EQ(tests.size(), 1u);
    return tests.empty() ? CT() : tests.begin()->second;
}

// The problem and detail of the failure of f.
template <class F>
std::pair<std::wstring, std::wstring> Failure(F f)
{
    // Only env::CExceptionUser is turned into a result; another exception type passes through to
    // the caller.
    try {
        f();
    } catch (const env::CExceptionUser& e) {
        return {e.GetProblem(), e.GetDetail()};
    }
    // A problem text of its own keeps "nothing was thrown" apart from a failure whose detail is
    // empty.
    return {L"(no failure)", L""};
}

std::pair<std::wstring, std::wstring> ParseFailure(const Rows& rows)
{
    vpf::AttributeTestMap tests;
    CKeepingLogger quiet;
    auto result = Failure([&] { vpf::AddAttributeTest(tests, rows, &quiet); });
    // A group that fails must not leave a half-built entry behind in the map.
    EXPECT_TRUE(tests.empty());
    return result;
}

// Checks the node type and returns the node for further checks. A mismatch is recorded without
// stopping the test and gives null, so callers that use the result assert it first. The pointer
// does not own the node, so the test it came from must stay alive while it is used.
template <class TNode>
const TNode* As(const CT::ExpressionPtr& p)
{
    const TNode* node = dynamic_cast<const TNode*>(p.get());
    EXPECT_NE(node, nullptr) << typeid(*p).name();
    return node;
}

TEST(AttributeTestParser, BuiltInGroups)
{
    // One row with connector 0 becomes the root itself, without an And or Or node around it. The
    // quotes belong to the notation: the node holds UNK, and ToString puts them back.
    const CT nam = Parse({AttRow(L"4", L"1", L"nam", 2, L"\"UNK\"", 0)});
    EXPECT_EQ(nam.ToString(), L"nam != \"UNK\"");
    const auto* leaf = As<CT::CExpressionFieldComparedWithLiteralString>(nam.Root());
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->Value(), L"UNK");

    // Connector 3 binds the two cvl rows first, then connector 2 joins that chain to the idsm row.
    // The chain compares cvl once with a parameter and once with a literal, so it stays a general
    // And of two leaves instead of one combined node.
    const CT deep = Parse({AttRow(L"2257", L"1", L"idsm", 1, L"0", 2), AttRow(L"2257", L"2", L"cvl", 6, L"msdc", 3),
                           AttRow(L"2257", L"3", L"cvl", 2, L"99999", 0)});
    EXPECT_EQ(deep.ToString(), L"(Par_IDSM == 0 && (cvl >= Par_MSDC && cvl != 99999))");
    const auto* root = As<CT::CExpressionAnd>(deep.Root());
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Parts().size(), 2u);
    As<CT::CExpressionParamComparedWithLiteralInt>(root->Parts()[0]);
    const auto* inner = As<CT::CExpressionAnd>(root->Parts()[1]);
    ASSERT_TRUE(inner);
    As<CT::CExpressionFieldComparedWithParamDouble>(inner->Parts()[0]);
    As<CT::CExpressionFieldComparedWithLiteralDouble>(inner->Parts()[1]);
}

TEST(AttributeTestParser, GroupsOfTheIssueTable)
{
    // The name is printed with a failed check, since one loop runs through the cases.
    struct SCase {
        const char* name;
        Rows rows;
        const wchar_t* text;
    };
    // Grouping goes from tight to loose: chains of 1 and 3 first, then AND, then OR. In the case
    // with connectors 2, 4, 2, 0 the rows aaa, bbb and ccc, ddd pair up under AND, and the OR sits
    // above both. Inside a chain "and" binds before "or" too, so connectors 1, 3, 0 give a || (b
    // && c). Sequence numbers need not be consecutive, as 2 followed by 4 shows.
    const SCase cases[] = {
        {"a field against an integer literal is a double comparison", {AttRow(L"1", L"1", L"exs", 2, L"6", 0)},
         L"exs != 6"},
        {"UNK and NULL of one field, then AND",
         {AttRow(L"2", L"1", L"col", 2, L"\"UNK\"", 3), AttRow(L"2", L"2", L"col", 2, L"NULL", 2),
          AttRow(L"2", L"3", L"hgt", 4, L"5", 0)},
         L"((col != \"UNK\" && col != NULL) && hgt > 5)"},
        {"UNK or NULL", {AttRow(L"3", L"1", L"mlr", 1, L"\"UNK\"", 1), AttRow(L"3", L"2", L"mlr", 1, L"NULL", 0)},
         L"(mlr == \"UNK\" || mlr == NULL)"},
        {"three integer literals of one field",
         {AttRow(L"5", L"1", L"col", 1, L"1", 1), AttRow(L"5", L"2", L"col", 1, L"2", 1),
          AttRow(L"5", L"3", L"col", 1, L"03", 0)},
         L"(col == 1 || col == 2 || col == 3)"},
        {"an integer and a floating literal make two terms",
         {AttRow(L"6", L"1", L"val", 5, L"6", 3), AttRow(L"6", L"2", L"val", 4, L"6.5", 0)},
         L"(val <= 6 && val > 6.5)"},
        {"seq numbers may skip, a first seq of 2 too",
         {AttRow(L"7", L"2", L"nam", 1, L"\"A\"", 3), AttRow(L"7", L"4", L"nam", 2, L"\"B\"", 0)},
         L"(nam == \"A\" && nam != \"B\")"},
        {"A1 B3 C0: and before or",
         {AttRow(L"8", L"1", L"aaa", 1, L"NULL", 1), AttRow(L"8", L"2", L"aaa", 1, L"\"x\"", 3),
          AttRow(L"8", L"3", L"aaa", 1, L"5", 0)},
         L"(aaa == NULL || (aaa == \"x\" && aaa == 5))"},
        {"A2 B4 C2 D0: AND before OR",
         {AttRow(L"9", L"1", L"aaa", 1, L"1", 2), AttRow(L"9", L"2", L"bbb", 1, L"2", 4),
          AttRow(L"9", L"3", L"ccc", 1, L"3", 2), AttRow(L"9", L"4", L"ddd", 1, L"4", 0)},
         L"((aaa == 1 && bbb == 2) || (ccc == 3 && ddd == 4))"},
        {"and, or, AND, OR in one group",
         {AttRow(L"10", L"1", L"aaa", 1, L"1", 4), AttRow(L"10", L"2", L"bbb", 1, L"2", 2),
          AttRow(L"10", L"3", L"ccc", 1, L"NULL", 1), AttRow(L"10", L"4", L"ccc", 1, L"\"z\"", 3),
          AttRow(L"10", L"5", L"ccc", 1, L"3.5", 0)},
         L"(aaa == 1 || (bbb == 2 && (ccc == NULL || (ccc == \"z\" && ccc == 3.5))))"},
        {"a run of equal connectors is one node",
         {AttRow(L"11", L"1", L"aaa", 1, L"1", 2), AttRow(L"11", L"2", L"bbb", 1, L"2", 2),
          AttRow(L"11", L"3", L"isdm", 1, L"1", 0)},
         L"(aaa == 1 && bbb == 2 && Par_ISDM == 1)"},
        {"string literals joined by and",
         {AttRow(L"12", L"1", L"nam", 2, L"\"UNK\"", 3), AttRow(L"12", L"2", L"nam", 2, L"\"\"", 0)},
         L"(nam != \"UNK\" && nam != \"\")"},
        {"floating literals joined by or",
         {AttRow(L"13", L"1", L"cvl", 4, L"1.5", 1), AttRow(L"13", L"2", L"cvl", 3, L"-.25", 0)},
         L"(cvl > 1.5 || cvl < -0.25)"},
        {"distance parameters of one field",
         {AttRow(L"14", L"1", L"cvl", 4, L"ssdc", 3), AttRow(L"14", L"2", L"cvl", 3, L"mssc", 2),
          AttRow(L"14", L"3", L"hdh", 1, L"isdm", 1), AttRow(L"14", L"4", L"hdh", 1, L"idsm", 0)},
         L"((cvl > Par_SSDC && cvl < Par_MSSC) && (hdh == Par_ISDM || hdh == Par_IDSM))"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Parse(c.rows).ToString(), c.text) << c.name;

    // Equal text can hide different nodes, so the types are checked as well. The indexes below
    // depend on the order of the table: a case inserted before the last one shifts them, so add
    // new cases at the end.
    const CT three = Parse(cases[3].rows);
    const auto* ints = As<CT::CExpressionFieldComparedWithLiteralIntOr>(three.Root());
    ASSERT_TRUE(ints);
    EXPECT_EQ(ints->Field(), "col");
    // Each pair is operator code and value. The literal 03 has lost its leading zero and is stored
    // as 3.
    EXPECT_EQ(ints->Pairs(), (std::vector<std::pair<int, int32_t>>{{1, 1}, {1, 2}, {1, 3}}));
    const CT single = Parse(cases[0].rows);
    // A lone field comparison holds a double even for the literal 6; integer nodes appear when
    // several integer literals of one field are chained, as in the case above.
    const auto* exs = As<CT::CExpressionFieldComparedWithLiteralDouble>(single.Root());
    ASSERT_TRUE(exs);
    EXPECT_EQ(exs->OperatorCode(), 2);
    EXPECT_EQ(exs->Value(), 6.0);
    const CT params = Parse(cases[12].rows);
    const auto* outer = As<CT::CExpressionAnd>(params.Root());
    ASSERT_TRUE(outer);
    // ssdc and mssc are floating parameters while isdm and idsm are integer ones, so the two
    // chains of this group end in different node types under one And.
    As<CT::CExpressionFieldComparedWithParamDoubleAnd>(outer->Parts()[0]);
    As<CT::CExpressionFieldComparedWithParamIntOr>(outer->Parts()[1]);
    // The parsed test is a temporary that lives to the end of the statement, long enough for the
    // type check; the returned pointer is therefore not kept.
    As<CT::CExpressionFieldComparedWithLiteralStringAnd>(Parse(cases[10].rows).Root());
    As<CT::CExpressionFieldComparedWithLiteralDoubleOr>(Parse(cases[11].rows).Root());
}

TEST(AttributeTestParser, UnkOrNullHoldsForANullAttribute)
{
    // Three records with an integer key and a text of three characters: UNK, ABC and N/A.
    const std::string bytes = vpftest::MakeTable({"id=I,1,P,-,-,-,-", "mlr=T,3,N,-,-,-,-"},
                                                 vpftest::Int32(1) + "UNK" + vpftest::Int32(2) + "ABC" +
                                                     vpftest::Int32(3) + "N/A");
    const vpf::CTable table(vpf::CCache::CFileImage::FromBytes(bytes.data(), bytes.size()), nullptr);
    // Neither term names a parameter, so default display settings are enough for the evaluation.
    const CT test = Parse({AttRow(L"3", L"1", L"mlr", 1, L"\"UNK\"", 1), AttRow(L"3", L"2", L"mlr", 1, L"NULL", 0)});
    const vpf::CDisplaySettings s;
    EXPECT_TRUE(test.Evaluate(vpf::CAttributeRow(&table, 1), s));
    EXPECT_FALSE(test.Evaluate(vpf::CAttributeRow(&table, 2), s));
    // N/A differs from UNK, so this row can hold only through the NULL term: the text counts as a
    // null value. A row without a table, checked next, is null in the same way.
    EXPECT_TRUE(test.Evaluate(vpf::CAttributeRow(&table, 3), s));
    EXPECT_TRUE(test.Evaluate(vpf::CAttributeRow(), s));
}

TEST(AttributeTestParser, GroupFailures)
{
    struct SCase {
        const char* name;
        Rows rows;
        const wchar_t* problem;
        const wchar_t* detail;
    };
    // Errors in the structure of a group mostly give its condition number as detail, while errors
    // in a value give the value. A chain of 1 or 3 requires the next row to name the same
    // attribute, so aaa followed by bbb fails in group 20. The last row must have connector 0,
    // even when an earlier 0 has already ended the expression, as group 29 shows. In group 31 x
    // and y fit no kind of value, so the chain reaches ExpressionFromMultipleExpr with no kind to
    // build.
    const SCase cases[] = {
        {"another field in a chain",
         {AttRow(L"20", L"1", L"aaa", 1, L"1", 1), AttRow(L"20", L"2", L"bbb", 1, L"2", 0)},
         L"Changed attribute expectedly", L"20"},
        {"a parameter closing a chain",
         {AttRow(L"21", L"1", L"aaa", 1, L"1", 1), AttRow(L"21", L"2", L"isdm", 1, L"0", 0)},
         L"Unexpected paramater test", L"21"},
        {"a lone minus among integer literals",
         {AttRow(L"22", L"1", L"col", 1, L"1", 1), AttRow(L"22", L"2", L"col", 1, L"-", 0)},
         L"Invalid integer value", L"-"},
        {"an empty value among integer literals",
         {AttRow(L"23", L"1", L"col", 1, L"1", 1), AttRow(L"23", L"2", L"col", 1, L"", 0)},
         L"Missing integer value", L""},
        {"a seq of 1 on the second row",
         {AttRow(L"24", L"2", L"aaa", 1, L"1", 2), AttRow(L"24", L"1", L"bbb", 1, L"2", 0)},
         L"Unexpected sequence number", L"v[0][0](24) nSeq(1)"},
        {"another cond_index in the group",
         {AttRow(L"25", L"1", L"aaa", 1, L"1", 2), AttRow(L"26", L"2", L"bbb", 1, L"2", 0)}, L"Logical error", L"25"},
        {"a last row of connector 1", {AttRow(L"27", L"1", L"aaa", 1, L"1", 1)}, L"Logical error", L"27"},
        {"a last row of connector 3",
         {AttRow(L"28", L"1", L"aaa", 1, L"1", 3), AttRow(L"28", L"2", L"aaa", 1, L"2", 3)}, L"Logical error",
         L"28"},
        {"a last row of connector 2",
         {AttRow(L"29", L"1", L"aaa", 1, L"1", 0), AttRow(L"29", L"2", L"bbb", 1, L"2", 2)}, L"Logical error",
         L"29"},
        {"a last row of connector 4 after a closed chain",
         {AttRow(L"30", L"1", L"aaa", 1, L"1", 1), AttRow(L"30", L"2", L"aaa", 1, L"2", 4)}, L"Logical error",
         L"30"},
        {"values of no kind", {AttRow(L"31", L"1", L"aaa", 1, L"x", 1), AttRow(L"31", L"2", L"aaa", 1, L"y", 0)},
         L"Logical error", L"ExpressionFromMultipleExpr(Or)"},
        {"a short row", {{L"32", L"1", L"aaa", L"1", L"1"}}, L"Invalid number of columns", L"nColumns(5)"},
        {"a cond_index that is no number", {AttRow(L"x", L"1", L"aaa", 1, L"1", 0)}, L"Invalid number x",
         L"Number expected"},
        {"a component error inside a group", {AttRow(L"33", L"1", L"isdm", 1, L"NULL", 0)},
         L"Parameter cannot be compared with NULL", L""},
    };
    // ParseFailure also checks for each case that nothing was stored.
    for (const SCase& c : cases) {
        const auto [problem, detail] = ParseFailure(c.rows);
        EXPECT_EQ(problem, c.problem) << c.name;
        EXPECT_EQ(detail, c.detail) << c.name;
    }
}

TEST(AttributeTestParser, TermsAfterAMiddleConnectorZeroAreDroppedAndLogged)
{
    CKeepingLogger logger;
    // The 0 on the first row ends the expression there, with three rows still to come.
    const CT test = Parse({AttRow(L"40", L"1", L"aaa", 1, L"1", 0), AttRow(L"40", L"2", L"bbb", 1, L"2", 2),
                           AttRow(L"40", L"3", L"ccc", 1, L"3", 0), AttRow(L"40", L"4", L"ddd", 1, L"4", 0)},
                          &logger);
    // Only the part before the first 0 is kept. The rest is still parsed and split at its own
    // zeros, which gives two expressions, and both go into a single message together with the
    // group number.
    EXPECT_EQ(test.ToString(), L"aaa == 1");
    ASSERT_EQ(logger.messages.size(), 1u);
    EXPECT_NE(logger.messages[0].find(L"40"), std::wstring::npos);
    EXPECT_NE(logger.messages[0].find(L"(bbb == 2 && ccc == 3), ddd == 4"), std::wstring::npos) << logger.messages[0];

    // A 0 on the last row is the normal end of a group and logs nothing.
    CKeepingLogger quiet;
    Parse({AttRow(L"41", L"1", L"aaa", 1, L"1", 0)}, &quiet);
    EXPECT_TRUE(quiet.messages.empty());
}

TEST(AttributeTestParser, MapKeepsTheLastTestOfANumber)
{
    vpf::AttributeTestMap tests;
    // No logger is passed here, which the parser accepts.
    vpf::AddAttributeTest(tests, {AttRow(L"5", L"1", L"aaa", 1, L"1", 0)});
    vpf::AddAttributeTest(tests, {AttRow(L"6", L"1", L"bbb", 1, L"1", 0)});
    // Number 5 comes a second time and replaces the first test, so the map ends with two entries,
    // not three.
    vpf::AddAttributeTest(tests, {AttRow(L"5", L"1", L"ccc", 1, L"1", 0)});
    // An empty group is neither an error nor an entry.
    vpf::AddAttributeTest(tests, {});
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests.at(5).ToString(), L"ccc == 1");
    EXPECT_EQ(tests.at(6).ToString(), L"bbb == 1");
    // A failing group leaves the stored tests as they were.
    EXPECT_THROW(vpf::AddAttributeTest(tests, {AttRow(L"5", L"1", L"ab", 1, L"1", 0)}), env::CExceptionUser);
    // The failing group had number 5 as well, so the stored test would show any change made before
    // the throw.
    EXPECT_EQ(tests.at(5).ToString(), L"ccc == 1");
}

// Builds a term directly, without the row parser. The defaults are operator 1 (==) and connector
// 0, a term that stands alone.
vpf::SAttExpComponent Component(const char* att, const std::wstring& value, int op = 1, int connector = 0)
{
    vpf::SAttExpComponent c;
    c.nOperator = op;
    c.nConnector = connector;
    c.attribute = att;
    c.value = value;
    return c;
}

TEST(AttributeTestParser, ExpressionFromComponent)
{
    struct SCase {
        const char* att;
        const wchar_t* value;
        const wchar_t* textOrProblem;
        bool fails;
    };
    // A parameter on the left may be compared with a number only, and isdm and idsm take integers
    // only: 0.5 fails there, while mssc takes 5.25. Names and the word NULL are case sensitive, so
    // ISDM and Null are not recognised. A single quote mark is not a string, and of "a"b" only the
    // outer quotes are removed. Texts print numbers in normal form: 00 and -0 both become 0.
    const SCase cases[] = {
        {"isdm", L"NULL", L"Parameter cannot be compared with NULL", true},
        {"idsm", L"\"1\"", L"Parameter cannot be compared with a string", true},
        {"isdm", L"0.5", L"Parameter cannot be compared with an integer or floating point value", true},
        {"ssdc", L"isdm", L"Parameter cannot be compared with another parameter", true},
        {"isdm", L"mssc", L"Parameter cannot be compared with another parameter", true},
        {"msdc", L"deep", L"Attribute value is neither a string, integer, floating point value, param or null", true},
        {"ISDM", L"1", L"Attribute is neither a field not a parameter", true},
        {"ab", L"1", L"Attribute is neither a field not a parameter", true},
        {"col", L"abc", L"Attribute value is neither a string, int, param or null", true},
        {"col", L"\"", L"Attribute value is neither a string, int, param or null", true},
        {"col", L"Null", L"Attribute value is neither a string, int, param or null", true},
        {"isdm", L"1", L"Par_ISDM == 1", false},
        {"idsm", L"-0", L"Par_IDSM == 0", false},
        {"ssdc", L"5", L"Par_SSDC == 5", false},
        {"mssc", L"5.25", L"Par_MSSC == 5.25", false},
        {"col", L"NULL", L"col == NULL", false},
        {"col", L"\"\"", L"col == \"\"", false},
        {"col", L"\"a\"b\"", L"col == \"a\"b\"", false},
        {"col", L"00", L"col == 0", false},
        {"col", L"idsm", L"col == Par_IDSM", false},
        {"col", L"msdc", L"col == Par_MSDC", false},
    };
    for (const SCase& c : cases) {
        const vpf::SAttExpComponent component = Component(c.att, c.value);
        if (c.fails) {
            // These failures carry no detail, so the attribute and value are added to the check's
            // message instead.
            const auto [problem, detail] = Failure([&] { vpf::ExpressionFromComponent(component); });
            EXPECT_EQ(problem, c.textOrProblem) << c.att << " " << c.value;
            EXPECT_EQ(detail, L"") << c.att << " " << c.value;
        } else {
            EXPECT_EQ(vpf::ExpressionFromComponent(component)->ToString(), c.textOrProblem) << c.att << " " << c.value;
        }
    }
    As<CT::CExpressionParamComparedWithLiteralInt>(vpf::ExpressionFromComponent(Component("isdm", L"1")));
    // The text Par_SSDC == 5 looks like an integer comparison, but a floating parameter makes the
    // node a double one.
    As<CT::CExpressionParamComparedWithLiteralDouble>(vpf::ExpressionFromComponent(Component("ssdc", L"5")));
    As<CT::CExpressionFieldComparedWithParamInt>(vpf::ExpressionFromComponent(Component("col", L"isdm")));
    // The value readers' errors pass out with the value as detail.
    EXPECT_EQ(Failure([] { vpf::ExpressionFromComponent(Component("col", L"")); }),
              std::make_pair(std::wstring(L"Missing floating point value"), std::wstring()));
    // Digits and points alone make a value count as floating, so 1.2.3 passes the choice of kind
    // and fails later, in the reader.
    EXPECT_EQ(Failure([] { vpf::ExpressionFromComponent(Component("ssdc", L"1.2.3")); }),
              std::make_pair(std::wstring(L"Invalid floating point value"), std::wstring(L"1.2.3")));
    // Eleven digits still count as an integer by their form; the reader refuses them because the
    // value does not fit 32 bits.
    EXPECT_EQ(Failure([] { vpf::ExpressionFromComponent(Component("isdm", L"99999999999")); }),
              std::make_pair(std::wstring(L"Invalid integer value"), std::wstring(L"99999999999")));
}

TEST(AttributeTestParser, ExpressionFromMultipleExpr)
{
    // Connector 2 joins separate chains and is refused inside one, even though the integer flag
    // would fit both values.
    const std::vector<vpf::SAttExpComponent> notJoined = {Component("col", L"1", 1, 2), Component("col", L"2", 1, 0)};
    EXPECT_EQ(Failure([&] { vpf::ExpressionFromMultipleExpr(notJoined, false, true, false, false, false); }),
              std::make_pair(std::wstring(L"Cannot combine multiple expressions - combiner not allowed"),
                             std::wstring(L"ExpressionFromMultipleExpr()")));
    // The connector between the terms chooses the node: 1 builds an Or, 3 an And. The five flags
    // after the components stand for string, integer, floating, integer parameter and floating
    // parameter values.
    const std::vector<vpf::SAttExpComponent> orChain = {Component("col", L"1", 1, 1), Component("col", L"2", 2, 0)};
    const std::vector<vpf::SAttExpComponent> andChain = {Component("col", L"1", 1, 3), Component("col", L"2", 2, 0)};
    EXPECT_EQ(Failure([&] { vpf::ExpressionFromMultipleExpr(orChain, false, false, false, false, false); }),
              std::make_pair(std::wstring(L"Logical error"), std::wstring(L"ExpressionFromMultipleExpr(Or)")));
    EXPECT_EQ(Failure([&] { vpf::ExpressionFromMultipleExpr(andChain, false, false, false, false, false); }),
              std::make_pair(std::wstring(L"Logical error"), std::wstring(L"ExpressionFromMultipleExpr(And)")));
    // An empty list has no connector to choose by and fails too.
    EXPECT_EQ(Failure([&] { vpf::ExpressionFromMultipleExpr({}, true, false, false, false, false); }).first,
              L"Logical error");
    // The flags are tried in order: strings first, so integers fail as strings.
    EXPECT_EQ(Failure([&] { vpf::ExpressionFromMultipleExpr(orChain, true, true, false, false, false); }),
              std::make_pair(std::wstring(L"Invalid string value"), std::wstring(L"1")));
    // The flag alone decides how values are read: 1 is no parameter name, so it fails here
    // although it is a valid integer.
    EXPECT_EQ(Failure([&] { vpf::ExpressionFromMultipleExpr(orChain, false, false, false, true, false); }),
              std::make_pair(std::wstring(L"Invalid integer parameter value"), std::wstring(L"1")));
    EXPECT_EQ(Failure([&] { vpf::ExpressionFromMultipleExpr(orChain, false, false, false, false, true); }),
              std::make_pair(std::wstring(L"Invalid floating point parameter value"), std::wstring(L"1")));
    // Integer texts may be read as floating values, which is what allows mixed chains such as 6
    // and 6.5. Each term keeps its own operator, here == and !=.
    const auto doubles = vpf::ExpressionFromMultipleExpr(andChain, false, false, true, false, false);
    EXPECT_EQ(doubles->ToString(), L"(col == 1 && col != 2)");
    As<CT::CExpressionFieldComparedWithLiteralDoubleAnd>(doubles);
    As<CT::CExpressionFieldComparedWithLiteralIntOr>(
        vpf::ExpressionFromMultipleExpr(orChain, false, true, false, false, false));
}

TEST(AttributeTestParser, KindsAndValueReaders)
{
    struct SKinds {
        const wchar_t* value;
        bool null, string, integer, floating, intParameter, floatParameter;
    };
    // The kind is judged by the characters, not by whether the value can be read. An empty text
    // and a lone minus count as integers and a lone point as floating, though the readers refuse
    // them. The reverse happens too: 1e5 has no kind, yet the floating reader accepts an exponent.
    const SKinds kinds[] = {
        {L"NULL", true, false, false, false, false, false},  {L"\"\"", false, true, false, false, false, false},
        {L"\"", false, false, false, false, false, false},   {L"", false, false, true, false, false, false},
        {L"-", false, false, true, false, false, false},     {L"12", false, false, true, false, false, false},
        {L"1.5", false, false, false, true, false, false},   {L".", false, false, false, true, false, false},
        {L"1e5", false, false, false, false, false, false},  {L"isdm", false, false, false, false, true, false},
        {L"idsm", false, false, false, false, true, false},  {L"ssdc", false, false, false, false, false, true},
        {L"msdc", false, false, false, false, false, true},  {L"mssc", false, false, false, false, false, true},
        {L"MSSC", false, false, false, false, false, false}, {L" 1", false, false, false, false, false, false},
    };
    for (const SKinds& k : kinds) {
        const vpf::SAttExpComponent c = Component("col", k.value);
        // All six questions are asked for each value, so a value that falls into two kinds shows
        // up as well.
        EXPECT_EQ(c.IsNull(), k.null) << k.value;
        EXPECT_EQ(c.IsStringLiteral(), k.string) << k.value;
        EXPECT_EQ(c.IsIntLiteral(), k.integer) << k.value;
        EXPECT_EQ(c.IsFloatLiteral(), k.floating) << k.value;
        EXPECT_EQ(c.IsIntParameter(), k.intParameter) << k.value;
        EXPECT_EQ(c.IsFloatParameter(), k.floatParameter) << k.value;
    }

    // Leading zeros are dropped before the sign is looked at, so 0-12 reads as -12. A leading
    // blank or plus is accepted, and 2147483647 is the largest value that fits.
    const std::pair<const wchar_t*, int32_t> ints[] = {
        {L"007", 7}, {L"000", 0}, {L"-12", -12}, {L"0-12", -12}, {L" 5", 5}, {L"+5", 5}, {L"2147483647", 2147483647},
    };
    for (const auto& [text, value] : ints)
        EXPECT_EQ(Component("col", text).IntValue(), value) << text;
    // The whole text must be used up, so 1- and a trailing blank fail, and 2147483648 is one past
    // the range.
    for (const wchar_t* bad : {L"0x5", L"x", L"2147483648", L"1-", L"--1", L"5 "})
        EXPECT_EQ(Failure([&] { Component("col", bad).IntValue(); }),
                  std::make_pair(std::wstring(L"Invalid integer value"), std::wstring(bad)));

    // The fractions used are exact in binary, so comparing for equality is sound.
    const std::pair<const wchar_t*, double> doubles[] = {
        {L"6.5", 6.5}, {L"000", 0.0}, {L"00.25", 0.25}, {L"-.5", -0.5}, {L"99999", 99999.0}, {L"1e3", 1000.0},
    };
    for (const auto& [text, value] : doubles)
        EXPECT_EQ(Component("col", text).FloatValue(), value) << text;
    // 1e999 is too large for a double, nan is refused as a word, and a comma does not end a number
    // early: 6,5 fails rather than giving 6.
    for (const wchar_t* bad : {L"-", L".", L"1.2.3", L"1e999", L"nan", L"6,5"})
        EXPECT_EQ(Failure([&] { Component("col", bad).FloatValue(); }),
                  std::make_pair(std::wstring(L"Invalid floating point value"), std::wstring(bad)));
    EXPECT_EQ(Failure([] { Component("col", L"").FloatValue(); }).first, L"Missing floating point value");
    EXPECT_EQ(Failure([] { Component("col", L"UNK").StringValue(); }),
              std::make_pair(std::wstring(L"Invalid string value"), std::wstring(L"UNK")));

    // The codes run from 1 to 5, and 0 means that the name is no parameter. The match is exact,
    // including case and a trailing blank.
    EXPECT_EQ(vpf::ParameterFromName("isdm"), 1);
    EXPECT_EQ(vpf::ParameterFromName("idsm"), 2);
    EXPECT_EQ(vpf::ParameterFromName("ssdc"), 3);
    EXPECT_EQ(vpf::ParameterFromName("msdc"), 4);
    EXPECT_EQ(vpf::ParameterFromName("mssc"), 5);
    EXPECT_EQ(vpf::ParameterFromName("Isdm"), 0);
    EXPECT_EQ(vpf::ParameterFromName("isdm "), 0);
    EXPECT_EQ(vpf::ParameterFromName(""), 0);
}

TEST(AttributeTestParser, FloatingValuesIgnoreTheLocale)
{
    // A null name only queries the locale. The answer is copied into a string because later
    // setlocale calls may overwrite the returned text.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    // Names differ between systems, so the first one accepted is used. A refused name leaves the
    // locale as it was, so the skip below has nothing to restore.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "tr_TR.utf8", "tr_TR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // Both results are taken while the comma is in force. A reader bound to the locale would stop
    // at the point and give 6, and a writer bound to it would print 10,9.
    const double value = Component("col", L"6.5").FloatValue();
    const std::wstring text = Parse({AttRow(L"1", L"1", L"cvl", 4, L"10.9", 0)}).ToString();
    // The locale is process-wide, so it is put back before the checks, and later tests do not run
    // with the comma.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(value, 6.5) << comma;
    EXPECT_EQ(text, L"cvl > 10.9") << comma;
}

} // namespace vpfattexp_test
