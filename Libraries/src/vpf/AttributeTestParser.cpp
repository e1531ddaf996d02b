/*
 * Turns the rows of one attribute condition into an expression tree and stores it under the
 * condition's index. AddAttributeTest reads the rows in order; rows linked by connector 1 or 3
 * gather in a chain, which closes into one multi-value node, or into single nodes if its values
 * differ in kind. The terms that result are then joined in passes, one connector at a time. A
 * value's kind is judged from its spelling alone and decoded when a node is built, so the kind
 * tests come before the decoding methods, which throw on text they cannot use.
 */
#include <vpf/AttributeTestParser.h>

#include <cfloat>
#include <cmath>
#include <cwchar>
#include <locale.h>
#include <memory>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/Logger.h>
#include <vpf/GeosymFile.h>

namespace vpf {

namespace {

const wchar_t* const kAttExpUnit = L"AttributeTestParser";
// These numbers go into the exception as its line, so they identify a group of checks rather than
// a position in the source. Several checks share one number and differ in the problem text.
constexpr int kAttExpLineInteger = 30;
constexpr int kAttExpLineFloat = 31;
constexpr int kAttExpLineString = 32;
constexpr int kAttExpLineIntParameter = 33;
constexpr int kAttExpLineFloatParameter = 34;
constexpr int kAttExpLineParameter = 40;
constexpr int kAttExpLineField = 41;
constexpr int kAttExpLineCombiner = 50;
constexpr int kAttExpLineKind = 51;
constexpr int kAttExpLineColumns = 60;
constexpr int kAttExpLineCondIndex = 61;
constexpr int kAttExpLineSequence = 62;
constexpr int kAttExpLineChain = 63;
constexpr int kAttExpLineJoin = 64;
// AddAttributeTest checks this width for the whole group first, because it then reads cells 0 to 5
// of a row without a further test.
constexpr int kAttExpColumns = 6;
// The technical log.
constexpr int kAttExpLogDestination = 2;

using ExpressionPtr = CAttributeTest::ExpressionPtr;
using CT = CAttributeTest;

[[noreturn]] void AttExpThrow(const std::wstring& problem, const std::wstring& detail, int line)
{
    throw env::CExceptionUser(problem, detail, kAttExpUnit, line);
}

// True for an empty text as well, since it holds no character outside the set. Callers that need
// content have to test for it themselves.
bool AttExpOnly(const std::wstring& text, const wchar_t* allowed)
{
    return text.find_first_not_of(allowed) == std::wstring::npos;
}

// The text after its leading zeros, a "0" directly before "x" or "X" kept;
// empty for a text of zeros.
std::wstring AttExpSkipZeros(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == L'0' && !(i + 1 < text.size() && (text[i + 1] == L'x' || text[i + 1] == L'X')))
        ++i;
    return text.substr(i);
}

locale_t AttExpCLocale()
{
    // Created once, at the first call, and kept for the life of the process. It fixes the point as
    // decimal separator, so "1.5" reads the same under a process locale that writes a comma.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

// ---- components ----

bool SAttExpComponent::IsNull() const
{
    return value == L"NULL";
}

bool SAttExpComponent::IsStringLiteral() const
{
    // The length test keeps a lone quotation mark from counting as both the opening and the
    // closing one.
    return value.size() >= 2 && value.front() == L'"' && value.back() == L'"';
}

bool SAttExpComponent::IsIntLiteral() const
{
    // Tests the characters and not their order, so "1-2" counts as an integer literal too. An
    // empty value also passes and is caught later, when IntValue or FloatValue throws on it.
    return AttExpOnly(value, L"0123456789-");
}

bool SAttExpComponent::IsFloatLiteral() const
{
    // The required point keeps the two number kinds apart: "12" is an integer literal only and
    // "1.5" a float literal only. AttExpCloseChain relies on this when it counts the kinds in a
    // chain.
    return !value.empty() && AttExpOnly(value, L"0123456789-.") && value.find(L'.') != std::wstring::npos;
}

// The names accepted here must stay in step with IntParameterValue, which throws on a name it does
// not know, and with the table in ParameterFromName.
bool SAttExpComponent::IsIntParameter() const
{
    return value == L"isdm" || value == L"idsm";
}

bool SAttExpComponent::IsFloatParameter() const
{
    return value == L"ssdc" || value == L"msdc" || value == L"mssc";
}

int32_t SAttExpComponent::IntValue() const
{
    if (value.empty())
        AttExpThrow(L"Missing integer value", value, kAttExpLineInteger);
    // "007" is parsed as "7". A text of zeros such as "000" becomes empty and returns 0 without
    // reaching the parser.
    const std::wstring rest = AttExpSkipZeros(value);
    if (rest.empty())
        return 0;
    const SParsedNumber n = ParseNumber(rest, 10);
    if (n.result != kParseNumberRead)
        AttExpThrow(L"Invalid integer value", value, kAttExpLineInteger);
    return n.number;
}

double SAttExpComponent::FloatValue() const
{
    if (value.empty())
        AttExpThrow(L"Missing floating point value", value, kAttExpLineFloat);
    // "0.5" becomes ".5", which wcstod_l still reads as 0.5, while "00" becomes empty and gives
    // 0.0 directly.
    const std::wstring rest = AttExpSkipZeros(value);
    if (rest.empty())
        return 0.0;
    wchar_t* end = nullptr;
    const double v = wcstod_l(rest.c_str(), &end, AttExpCLocale());
    // The end pointer must reach the end of the text, so trailing characters are refused. The
    // negated comparison rejects infinity from an overflowing number and would reject NaN too,
    // since a comparison with NaN is false.
    if (end != rest.c_str() + rest.size() || !(std::fabs(v) <= DBL_MAX))
        AttExpThrow(L"Invalid floating point value", value, kAttExpLineFloat);
    return v;
}

std::wstring SAttExpComponent::StringValue() const
{
    if (!IsStringLiteral())
        AttExpThrow(L"Invalid string value", value, kAttExpLineString);
    // Strips the outer quotation marks and nothing else: quotation marks inside the text stay, and
    // a value of just two marks gives an empty string.
    return value.substr(1, value.size() - 2);
}

int SAttExpComponent::IntParameterValue() const
{
    if (value == L"isdm")
        return CT::Par_ISDM;
    if (value == L"idsm")
        return CT::Par_IDSM;
    AttExpThrow(L"Invalid integer parameter value", value, kAttExpLineIntParameter);
}

int SAttExpComponent::FloatParameterValue() const
{
    if (value == L"ssdc")
        return CT::Par_SSDC;
    if (value == L"msdc")
        return CT::Par_MSDC;
    if (value == L"mssc")
        return CT::Par_MSSC;
    AttExpThrow(L"Invalid floating point parameter value", value, kAttExpLineFloatParameter);
}

int ParameterFromName(const std::string& name)
{
    // The result is the position plus one, so "ssdc" gives 3. The order of the names therefore has
    // to match the numbering of the Par_ constants. The comparison is case-sensitive, and other
    // names give Par_Unknown.
    static const char* const kNames[] = {"isdm", "idsm", "ssdc", "msdc", "mssc"};
    for (int i = 0; i < 5; ++i)
        if (name == kNames[i])
            return i + 1;
    return CT::Par_Unknown;
}

// ---- expressions ----

ExpressionPtr ExpressionFromComponent(const SAttExpComponent& c)
{
    // The attribute is looked up as a parameter first; what is not one must be a field name of
    // exactly three characters. Parameter names have four characters, so the two cannot collide.
    const int parameter = ParameterFromName(c.attribute);
    const int op = c.nOperator;
    if (parameter != CT::Par_Unknown) {
        if (c.IsNull())
            AttExpThrow(L"Parameter cannot be compared with NULL", L"", kAttExpLineParameter);
        if (c.IsStringLiteral())
            AttExpThrow(L"Parameter cannot be compared with a string", L"", kAttExpLineParameter);
        const bool intParameter = parameter == CT::Par_ISDM || parameter == CT::Par_IDSM;
        // Integer parameters take integer literals only, while the float parameters take both
        // number kinds. With "isdm", "5" builds a node and "5.0" falls through to the exception
        // below.
        if (intParameter && c.IsIntLiteral())
            return std::make_shared<CT::CExpressionParamComparedWithLiteralInt>(parameter, op, c.IntValue());
        if (!intParameter && (c.IsFloatLiteral() || c.IsIntLiteral()))
            return std::make_shared<CT::CExpressionParamComparedWithLiteralDouble>(parameter, op, c.FloatValue());
        if (c.IsIntLiteral() || c.IsFloatLiteral())
            AttExpThrow(L"Parameter cannot be compared with an integer or floating point value", L"",
                        kAttExpLineParameter);
        if (c.IsIntParameter() || c.IsFloatParameter())
            AttExpThrow(L"Parameter cannot be compared with another parameter", L"", kAttExpLineParameter);
        AttExpThrow(L"Attribute value is neither a string, integer, floating point value, param or null", L"",
                    kAttExpLineParameter);
    }
    if (c.attribute.size() != 3)
        AttExpThrow(L"Attribute is neither a field not a parameter", L"", kAttExpLineField);
    if (c.IsNull())
        return std::make_shared<CT::CExpressionFieldComparedWithLiteralNull>(c.attribute, op);
    if (c.IsStringLiteral())
        return std::make_shared<CT::CExpressionFieldComparedWithLiteralString>(c.attribute, op, c.StringValue());
    // A single field test reads integer literals as double too, so "12" is compared as 12.0. The
    // integer nodes for fields come from chains, through ExpressionFromMultipleExpr.
    if (c.IsFloatLiteral() || c.IsIntLiteral())
        return std::make_shared<CT::CExpressionFieldComparedWithLiteralDouble>(c.attribute, op, c.FloatValue());
    if (c.IsIntParameter())
        return std::make_shared<CT::CExpressionFieldComparedWithParamInt>(c.attribute, op, c.IntParameterValue());
    if (c.IsFloatParameter())
        return std::make_shared<CT::CExpressionFieldComparedWithParamDouble>(c.attribute, op, c.FloatParameterValue());
    AttExpThrow(L"Attribute value is neither a string, int, param or null", L"", kAttExpLineField);
}

namespace {

// Builds one node for a chain that tests a single attribute: the name comes from the first
// component, and each component adds its operator and decoded value. The read argument selects the
// decoding method and throws if a value does not fit. The chain must not be empty.
template <class TOr, class TAnd, class TValue, class TRead>
ExpressionPtr AttExpMultiple(const std::vector<SAttExpComponent>& chain, bool isOr, TRead read)
{
    std::vector<std::pair<int, TValue>> pairs;
    pairs.reserve(chain.size());
    for (const SAttExpComponent& c : chain)
        pairs.emplace_back(c.nOperator, read(c));
    if (isOr)
        return std::make_shared<TOr>(chain.front().attribute, std::move(pairs));
    return std::make_shared<TAnd>(chain.front().attribute, std::move(pairs));
}

} // namespace

// The connector of the first component picks the node type, 1 for Or and 3 for And; another value
// throws. The flags are tried in order and the first one set wins, so the caller passes at most
// one. With none set, meaning the values had no known kind, the call ends in the exception at the
// bottom.
ExpressionPtr ExpressionFromMultipleExpr(const std::vector<SAttExpComponent>& chain, bool strings, bool ints,
                                         bool doubles, bool intParameters, bool doubleParameters)
{
    if (chain.empty())
        AttExpThrow(L"Logical error", L"ExpressionFromMultipleExpr()", kAttExpLineCombiner);
    const int form = chain.front().nConnector;
    if (form != 1 && form != 3)
        AttExpThrow(L"Cannot combine multiple expressions - combiner not allowed", L"ExpressionFromMultipleExpr()",
                    kAttExpLineCombiner);
    const bool isOr = form == 1;
    if (strings)
        return AttExpMultiple<CT::CExpressionFieldComparedWithLiteralStringOr,
                              CT::CExpressionFieldComparedWithLiteralStringAnd, std::wstring>(
            chain, isOr, [](const SAttExpComponent& c) { return c.StringValue(); });
    if (ints)
        return AttExpMultiple<CT::CExpressionFieldComparedWithLiteralIntOr,
                              CT::CExpressionFieldComparedWithLiteralIntAnd, int32_t>(
            chain, isOr, [](const SAttExpComponent& c) { return c.IntValue(); });
    if (doubles)
        return AttExpMultiple<CT::CExpressionFieldComparedWithLiteralDoubleOr,
                              CT::CExpressionFieldComparedWithLiteralDoubleAnd, double>(
            chain, isOr, [](const SAttExpComponent& c) { return c.FloatValue(); });
    if (intParameters)
        return AttExpMultiple<CT::CExpressionFieldComparedWithParamIntOr, CT::CExpressionFieldComparedWithParamIntAnd,
                              int>(chain, isOr, [](const SAttExpComponent& c) { return c.IntParameterValue(); });
    if (doubleParameters)
        return AttExpMultiple<CT::CExpressionFieldComparedWithParamDoubleOr,
                              CT::CExpressionFieldComparedWithParamDoubleAnd, int>(
            chain, isOr, [](const SAttExpComponent& c) { return c.FloatParameterValue(); });
    AttExpThrow(L"Logical error", isOr ? L"ExpressionFromMultipleExpr(Or)" : L"ExpressionFromMultipleExpr(And)",
                kAttExpLineKind);
}

// ---- groups ----

namespace {

// Closes a chain of or/and components with its last one.
void AttExpCloseChain(std::vector<SAttExpTerm>& terms, const std::vector<SAttExpComponent>& chain,
                      const std::wstring& condText)
{
    bool kinds[6] = {};
    for (const SAttExpComponent& c : chain) {
        // Parameter names have four characters, so a parameter test cannot be part of a chain. It
        // has to stand as a single term.
        if (c.attribute.size() != 3)
            AttExpThrow(L"Unexpected paramater test", condText, kAttExpLineChain);
        if (c.attribute != chain.front().attribute)
            AttExpThrow(L"Changed attribute expectedly", condText, kAttExpLineChain);
        kinds[0] = kinds[0] || c.IsStringLiteral();
        kinds[1] = kinds[1] || c.IsIntLiteral();
        kinds[2] = kinds[2] || c.IsFloatLiteral();
        kinds[3] = kinds[3] || c.IsIntParameter();
        kinds[4] = kinds[4] || c.IsFloatParameter();
        kinds[5] = kinds[5] || c.IsNull();
    }
    int count = 0;
    // NULL is left out of the count because it forces the split below by itself, even when it is
    // the only kind in the chain.
    for (int k = 0; k < 5; ++k)
        count += kinds[k] ? 1 : 0;
    // A multi-value node holds values of one kind. The values "1" and "2.5" give a count of 2, so
    // the chain is split into single terms that keep their own connectors, and the join passes
    // link them later.
    if (kinds[5] || count > 1) {
        for (const SAttExpComponent& c : chain)
            terms.push_back({c.nConnector, ExpressionFromComponent(c)});
        return;
    }
    // The merged term takes the connector of the last component, the one that links the chain to
    // the row after it.
    terms.push_back({chain.back().nConnector,
                     ExpressionFromMultipleExpr(chain, kinds[0], kinds[1], kinds[2], kinds[3], kinds[4])});
}

// One pass of the join: every run of terms carrying connector becomes one
// node. The last term never carries it (checked before).
void AttExpJoinPass(std::vector<SAttExpTerm>& terms, int connector, const std::wstring& condText)
{
    std::vector<SAttExpTerm> joined;
    joined.reserve(terms.size());
    for (size_t i = 0; i < terms.size(); ++i) {
        if (terms[i].nConnector != connector) {
            joined.push_back(terms[i]);
            continue;
        }
        CAttributeTest::ExpressionList parts{terms[i].expression};
        size_t last = i;
        // Takes in the following term as long as the current one carries the connector. In the
        // pass for 2, connectors 2, 2, 4, 0 on A, B, C, D give And(A, B, C) with connector 4,
        // followed by D.
        while (terms[last].nConnector == connector) {
            if (last + 1 >= terms.size())
                AttExpThrow(L"Logical error", condText, kAttExpLineJoin);
            parts.push_back(terms[++last].expression);
        }
        ExpressionPtr node;
        if (connector == 3 || connector == 2)
            node = std::make_shared<CT::CExpressionAnd>(std::move(parts));
        else
            node = std::make_shared<CT::CExpressionOr>(std::move(parts));
        // The node inherits the connector of the last term it took in, so a later pass can join it
        // to what follows.
        joined.push_back({terms[last].nConnector, std::move(node)});
        i = last;
    }
    terms = std::move(joined);
}

} // namespace

void AddAttributeTest(AttributeTestMap& tests, const std::vector<std::vector<std::wstring>>& rows,
                      qvx::CLogger* logger)
{
    if (rows.empty())
        return;
    for (const auto& row : rows)
        if (row.size() != kAttExpColumns)
            AttExpThrow(L"Invalid number of columns",
                        env::FormatNamedValue(L"nColumns", env::IntToText(static_cast<int>(row.size()))),
                        kAttExpLineColumns);
    // A reference into rows, used as the name of the group in the messages below; the numeric form
    // serves for the comparison between rows.
    const std::wstring& condText = rows.front()[0];
    const int32_t condIndex = ParseCellInt(condText);

    std::vector<SAttExpTerm> terms;
    std::vector<SAttExpComponent> chain;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (i > 0 && ParseCellInt(row[0]) != condIndex)
            AttExpThrow(L"Logical error", condText, kAttExpLineCondIndex);
        const int32_t seq = ParseCellInt(row[1]);
        // The sequence number must be at least the row's position counted from 1. Numbers 1, 3
        // pass and 1, 1 fail at the second row. The signed 64-bit cast keeps a negative number
        // from turning into a huge unsigned one.
        if (seq < static_cast<int64_t>(i) + 1)
            AttExpThrow(L"Unexpected sequence number",
                        env::FormatNamedValue(L"v[0][0]", condText) + L" " +
                            env::FormatNamedValue(L"nSeq", env::IntToText(seq)),
                        kAttExpLineSequence);
        SAttExpComponent c;
        c.nOperator = ParseCellInt(row[3]);
        c.nConnector = ParseCellInt(row[5]);
        c.attribute = plat::text::ToAnsi(row[2]);
        c.value = row[4];
        // Connectors 1 and 3 open or extend a chain. A row with another connector still belongs to
        // an open chain as its last member, and without one it becomes a term by itself.
        if (c.nConnector == 1 || c.nConnector == 3) {
            chain.push_back(std::move(c));
        } else if (chain.empty()) {
            terms.push_back({c.nConnector, ExpressionFromComponent(c)});
        } else {
            chain.push_back(std::move(c));
            AttExpCloseChain(terms, chain, condText);
            chain.clear();
        }
    }
    // A last row that joins onward (every row of 1 or 3 among them) leaves
    // the test without a defined result.
    const int lastConnector = terms.empty() ? 1 : terms.back().nConnector;
    if (!chain.empty() || (lastConnector >= 1 && lastConnector <= 4))
        AttExpThrow(L"Logical error", condText, kAttExpLineJoin);

    // The order sets the precedence: 3 (And) binds tightest, then 1 (Or), 2 (And) and 4 (Or).
    // Connectors 2, 4, 0 on A, B, C therefore give Or(And(A, B), C).
    for (const int connector : {3, 1, 2, 4})
        AttExpJoinPass(terms, connector, condText);

    // Joining leaves one term unless a connector outside 1 to 4 stands before the last row. The
    // first term is then kept and the others are only named in the log.
    if (terms.size() > 1) {
        std::wstring dropped;
        for (size_t i = 1; i < terms.size(); ++i)
            dropped += (i > 1 ? L", " : L"") + terms[i].expression->ToString();
        const std::wstring text = L"Attribute test " + condText + L": a connector 0 ends the test before its last row; "
                                  L"dropped " + dropped;
        if (logger) {
            logger->Log(kAttExpLogDestination, text);
        } else {
            qvx::CLogger global;
            global.Log(kAttExpLogDestination, text);
        }
    }
    // Replaces a test already stored under the index. The map is first touched here, after the
    // checks, so a group that throws leaves it as it was.
    tests[condIndex] = CAttributeTest(terms.front().expression);
}

} // namespace vpf
