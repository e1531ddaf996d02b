/*
 * Evaluates trees of attribute conditions against one table row and the display settings, and
 * renders the same trees as readable text. A node's Evaluate takes a CAttributeRow, reads its
 * field through ReadDouble, ReadInt, ReadText or IsAttributeNull, and hands the value with an
 * operator code to the AttTest helpers, which decide the result. Nodes that hold a list of pairs
 * read the field once and let AttTestWalk apply the And or Or rule. Missing columns read as zero
 * or empty text rather than failing, so only the comparison with NULL tells them apart from real
 * values. An operator or parameter code outside the accepted range makes the comparison false.
 */
#include <vpf/AttributeTest.h>
#include <vpf/Feature.h>

#include <charconv>
#include <cmath>
#include <limits>

#include <plat/Text.h>
#include <pvc/DateTime.h>
#include <vpf/Table.h>

namespace vpf {

// Pairs the feature's table with its id as the row number, which is what the Read methods and
// IsAttributeNull of CAttributeRow work on.
CAttributeRow CFeature::AttributeRow() const
{
    return CAttributeRow(GetTable(), Id());
}

// Builds a temporary row for each call, so the null rules live in one place,
// CAttributeRow::IsAttributeNull.
bool CFeature::IsAttributeNull(const std::string& field) const
{
    return AttributeRow().IsAttributeNull(field);
}

namespace {

// The range test relies on the operator codes being contiguous from Op_Equal to Op_GreaterOrEqual;
// OperatorText uses the same check to guard its array index.
bool AttTestValidOperator(int op)
{
    return op >= CAttributeTest::Op_Equal && op <= CAttributeTest::Op_GreaterOrEqual;
}

// Equality has a tolerance of 1e-6 but the ordering operators are exact, so 5.0000005 against 5
// satisfies both Op_Equal and Op_Greater. With NaN on either side every operator gives false,
// Op_NotEqual included, because fabs of NaN fails both tolerance tests.
bool AttTestCompareDoubles(double x, int op, double v)
{
    switch (op) {
    case CAttributeTest::Op_Equal: return std::fabs(x - v) < 1e-6;
    case CAttributeTest::Op_NotEqual: return std::fabs(x - v) >= 1e-6;
    case CAttributeTest::Op_Less: return x < v;
    case CAttributeTest::Op_Greater: return x > v;
    case CAttributeTest::Op_LessOrEqual: return x <= v;
    case CAttributeTest::Op_GreaterOrEqual: return x >= v;
    default: return false;
    }
}

// Takes a three-way result, negative, zero or positive, so that integers and texts share one
// operator table. An unknown operator is false.
bool AttTestCompareOrder(int order, int op)
{
    switch (op) {
    case CAttributeTest::Op_Equal: return order == 0;
    case CAttributeTest::Op_NotEqual: return order != 0;
    case CAttributeTest::Op_Less: return order < 0;
    case CAttributeTest::Op_Greater: return order > 0;
    case CAttributeTest::Op_LessOrEqual: return order <= 0;
    case CAttributeTest::Op_GreaterOrEqual: return order >= 0;
    default: return false;
    }
}

bool AttTestCompareInts(int64_t x, int op, int64_t v)
{
    // The order is found by comparing and not by subtracting, which could overflow for values far
    // apart.
    return AttTestCompareOrder(x < v ? -1 : (x > v ? 1 : 0), op);
}

// Ordinal: code units as unsigned 16-bit values, a prefix first.
bool AttTestCompareTexts(const std::wstring& x, int op, const std::wstring& v)
{
    // Only the common length is compared here; the lengths themselves break a tie further down.
    const size_t n = std::min(x.size(), v.size());
    int order = 0;
    for (size_t i = 0; i < n && order == 0; ++i) {
        // The casts make the order independent of whether wchar_t is signed or wider than 16 bits
        // on the platform; only the low 16 bits of each unit count.
        const uint16_t a = static_cast<uint16_t>(x[i]), b = static_cast<uint16_t>(v[i]);
        order = a < b ? -1 : (a > b ? 1 : 0);
    }
    // Reached with order 0 only when the shorter text is a prefix of the longer: "AB" against
    // "ABC" compares two equal units, then 2 < 3 gives -1.
    if (order == 0 && x.size() != v.size())
        order = x.size() < v.size() ? -1 : 1;
    return AttTestCompareOrder(order, op);
}

// A field read as an integer for S and I columns, else as a double.
struct SAttTestNumber {
    // Selects the member that carries the value: i when true, d when false. The other one keeps
    // its zero.
    bool isInt = false;
    int32_t i = 0;
    double d = 0.0;
};

// ColumnType gives 0 for a missing table or column, so such a field takes the double path and
// arrives as 0.0. Callers read once and reuse the result for all their pairs.
SAttTestNumber AttTestReadNumber(const CAttributeRow& feature, const std::string& field)
{
    SAttTestNumber n;
    const char type = feature.ColumnType(field);
    n.isInt = type == 'S' || type == 'I';
    if (n.isInt)
        n.i = feature.ReadInt(field);
    else
        n.d = feature.ReadDouble(field);
    return n;
}

// Integer columns compare exactly, other columns with the tolerance of AttTestCompareDoubles: a
// real 2.0000004 equals the literal 2. Converting v loses nothing, since a double holds each
// int32_t exactly.
bool AttTestCompareNumber(const SAttTestNumber& x, int op, int32_t v)
{
    return x.isInt ? AttTestCompareInts(x.i, op, v) : AttTestCompareDoubles(x.d, op, static_cast<double>(v));
}

bool AttTestIsIntParameter(int p)
{
    return p == CAttributeTest::Par_ISDM || p == CAttributeTest::Par_IDSM;
}

// Depends on Par_SSDC, Par_MSDC and Par_MSSC being neighbours in the enumeration; a code inserted
// between them would be accepted as a distance too.
bool AttTestIsDistanceParameter(int p)
{
    return p >= CAttributeTest::Par_SSDC && p <= CAttributeTest::Par_MSSC;
}

// Any code other than Par_ISDM yields the two-colour setting, so callers must check
// AttTestIsIntParameter first. The flags become 1 or 0 to be comparable with integer fields.
int32_t AttTestIntParameter(int p, const CDisplaySettings& s)
{
    return p == CAttributeTest::Par_ISDM ? (s.ShallowPattern() ? 1 : 0) : (s.TwoColourShadingForDepthZones() ? 1 : 0);
}

// The default branch answers for Par_MSSC but would also answer for a foreign code, hence the
// AttTestIsDistanceParameter check before each call. Values are in metres, and the field is
// compared without any unit conversion.
double AttTestDistanceParameter(int p, const CDisplaySettings& s)
{
    switch (p) {
    case CAttributeTest::Par_SSDC: return s.SafetyContourMetres().GetMetres();
    case CAttributeTest::Par_MSDC: return s.DeepContourMetres().GetMetres();
    default: return s.ShallowContourMetres().GetMetres();
    }
}

// The stream's default notation: %g with six significant digits, whatever
// the locale.
std::wstring AttTestDouble(double v)
{
    // Six significant digits with sign, point and exponent fit easily into 64 characters, so the
    // conversion cannot run out of room and its error code is not examined. For example, 1234567.0
    // becomes 1.23457e+06.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    return std::wstring(buffer, result.ptr);
}

std::wstring AttTestRight(double v) { return AttTestDouble(v); }
std::wstring AttTestRight(int32_t v) { return std::to_wstring(v); }
// Quotes mark a text literal, so the text "5" can be told from the number 5 in the output.
std::wstring AttTestRight(const std::wstring& v) { return L"\"" + v + L"\""; }
std::wstring AttTestParam(int p) { return CAttributeTest::ParameterName(p); }

std::wstring AttTestLeaf(const std::string& field, int op, const std::wstring& right)
{
    return plat::text::FromAnsi(field) + L" " + CAttributeTest::OperatorText(op) + L" " + right;
}

// The joiner must be exactly four characters long, as " && " and " || " are, because the trailing
// one is cut off by that fixed length.
std::wstring AttTestJoin(const std::vector<std::wstring>& parts, const wchar_t* joiner)
{
    std::wstring text = L"(";
    for (const std::wstring& p : parts)
        text += p + joiner;
    // For parts a and b the text is now "(a && b && ", and dropping four characters leaves "(a &&
    // b". Without parts there is no joiner to drop and the result is "()".
    if (!parts.empty())
        text.resize(text.size() - 4);
    return text + L")";
}

// The right argument turns a pair's second member into text. Callers pass a lambda around
// AttTestRight because an overloaded name cannot be deduced as a template argument, while
// AttTestParam has one form and is passed directly.
template <class TPairs, class TRight>
std::wstring AttTestPairsText(const std::string& field, const TPairs& pairs, TRight right, const wchar_t* joiner)
{
    std::vector<std::wstring> parts;
    parts.reserve(pairs.size());
    for (const auto& [op, value] : pairs)
        parts.push_back(AttTestLeaf(field, op, right(value)));
    return AttTestJoin(parts, joiner);
}

// The And and Or walks of the multi-value forms: holds(pair) gives 1 for a
// pair that holds, 0 for one that does not and -1 for one that ends the walk.
template <class TPairs, class THolds>
bool AttTestWalk(const TPairs& pairs, bool isAnd, THolds holds)
{
    // Pairs are visited in their stored order, and for Or that order can matter: a pair that holds
    // before an invalid one gives true, but an invalid pair met first gives false even if a later
    // pair would hold.
    for (const auto& pair : pairs) {
        const int h = holds(pair);
        if (h < 0)
            return false;
        if (isAnd && h == 0)
            return false;
        if (!isAnd && h == 1)
            return true;
    }
    // No pair settled the matter: for And none failed, for Or none held. An empty list is
    // therefore true for And and false for Or.
    return isAnd;
}

// The operator is checked before comparing, since AttTestCompareDoubles would report a bad code as
// plain false and the Or walk would carry on past it instead of ending.
template <class TPairs>
bool AttTestDoublePairs(const TPairs& pairs, bool isAnd, double x)
{
    return AttTestWalk(pairs, isAnd, [x](const auto& p) {
        return AttTestValidOperator(p.first) ? int(AttTestCompareDoubles(x, p.first, p.second)) : -1;
    });
}

template <class TPairs>
bool AttTestIntPairs(const TPairs& pairs, bool isAnd, const SAttTestNumber& x)
{
    return AttTestWalk(pairs, isAnd, [&x](const auto& p) {
        return AttTestValidOperator(p.first) ? int(AttTestCompareNumber(x, p.first, p.second)) : -1;
    });
}

template <class TPairs>
bool AttTestTextPairs(const TPairs& pairs, bool isAnd, const std::wstring& x)
{
    return AttTestWalk(pairs, isAnd, [&x](const auto& p) {
        return AttTestValidOperator(p.first) ? int(AttTestCompareTexts(x, p.first, p.second)) : -1;
    });
}

// The second member of a pair is a parameter code here, not a value. It is validated and then
// looked up in the settings for each pair, so the current contour values are used at every
// evaluation.
template <class TPairs>
bool AttTestDistancePairs(const TPairs& pairs, bool isAnd, double x, const CDisplaySettings& s)
{
    return AttTestWalk(pairs, isAnd, [x, &s](const auto& p) {
        if (!AttTestValidOperator(p.first) || !AttTestIsDistanceParameter(p.second))
            return -1;
        return int(AttTestCompareDoubles(x, p.first, AttTestDistanceParameter(p.second, s)));
    });
}

// Like the distance form, but accepts only the two flag parameters, and compares by the type of
// the field as AttTestCompareNumber does.
template <class TPairs>
bool AttTestIntParameterPairs(const TPairs& pairs, bool isAnd, const SAttTestNumber& x, const CDisplaySettings& s)
{
    return AttTestWalk(pairs, isAnd, [&x, &s](const auto& p) {
        if (!AttTestValidOperator(p.first) || !AttTestIsIntParameter(p.second))
            return -1;
        return int(AttTestCompareNumber(x, p.first, AttTestIntParameter(p.second, s)));
    });
}

} // namespace

// ---- reading the feature ----

char CAttributeRow::ColumnType(const std::string& field) const
{
    if (!m_table)
        return 0;
    // Index 0 is treated as "no such column" throughout the row methods, so it must be tested
    // before Column is called.
    const int column = m_table->ColumnIndex(field);
    return column == 0 ? 0 : m_table->Column(column).Type();
}

// Gives 0.0 for a missing table, a missing column or a value that is not present, with one
// exception: a null real keeps its NaN and so fails every comparison in AttTestCompareDoubles. A
// null integer goes through ReadInt instead and can come back as 0.
double CAttributeRow::ReadDouble(const std::string& field) const
{
    const int column = m_table ? m_table->ColumnIndex(field) : 0;
    if (column == 0)
        return 0.0;
    switch (m_table->Column(column).Type()) {
    case 'S':
    case 'I': return ReadInt(field);
    default: break;
    }
    double value = 0.0;
    const int result = m_table->GetValue(value, m_row, column);
    // A real null is delivered as the NaN it is.
    if (result == VR_Present || (result == VR_Null && std::isnan(value)))
        return value;
    return 0.0;
}

// Whatever is not reported as VR_Present becomes 0, so a caller that must tell 0 from null has to
// ask IsAttributeNull.
int32_t CAttributeRow::ReadInt(const std::string& field) const
{
    const int column = m_table ? m_table->ColumnIndex(field) : 0;
    if (column == 0)
        return 0;
    const char type = m_table->Column(column).Type();
    // The raw read of an S column needs a 16-bit variable; the value widens to int32_t on return
    // with its sign kept.
    if (type == 'S') {
        int16_t raw = 0;
        return m_table->GetRawValue(raw, m_row, column) == VR_Present ? raw : 0;
    }
    int32_t value = 0;
    const int result =
        type == 'I' ? m_table->GetRawValue(value, m_row, column) : m_table->GetValue(value, m_row, column);
    return result == VR_Present ? value : 0;
}

// A missing column and a null both yield empty text, which orders before every non-empty literal.
std::wstring CAttributeRow::ReadText(const std::string& field) const
{
    const int column = m_table ? m_table->ColumnIndex(field) : 0;
    std::wstring text;
    if (column == 0 || m_table->GetValue(text, m_row, column) != VR_Present)
        return std::wstring();
    return text;
}

// Decides null by column type: some types have a marker value that counts as null even when the
// table reports the value as present. A missing table or column is null as well.
bool CAttributeRow::IsAttributeNull(const std::string& field) const
{
    const int column = m_table ? m_table->ColumnIndex(field) : 0;
    if (column == 0)
        return true;
    const CTable::CColumn& c = m_table->Column(column);
    switch (c.Type()) {
    case 'T':
    case 'L':
    case 'M':
    case 'N': {
        std::wstring text;
        if (m_table->GetValue(text, m_row, column) != VR_Present)
            return true;
        // The marker depends on the column's count: a variable-length text is null when empty, a
        // fixed-length one when it is exactly "N/A". An empty fixed-length text is thus not null.
        return c.IsVariableCount() ? text.empty() : text == L"N/A";
    }
    case 'F': {
        float f = 0;
        // Both the table's answer and the NaN test are needed, as a NaN may be delivered as
        // present. The short-circuit keeps f from being judged after a failed read.
        return m_table->GetRawValue(f, m_row, column) != VR_Present || std::isnan(f);
    }
    case 'R': {
        double d = 0;
        return m_table->GetValue(d, m_row, column) != VR_Present || std::isnan(d);
    }
    case 'S': {
        int16_t s = 0;
        return m_table->GetRawValue(s, m_row, column) != VR_Present || s == std::numeric_limits<int16_t>::min();
    }
    case 'I': {
        int32_t i = 0;
        return m_table->GetRawValue(i, m_row, column) != VR_Present || i == std::numeric_limits<int32_t>::min();
    }
    case 'D': {
        pvc::CDateTime date;
        return m_table->GetValue(date, m_row, column) != VR_Present || date.IsNull();
    }
    case 'X': return true;
    // A type not listed above counts as having a value, and the table is not asked.
    default: return false;
    }
}

// ---- the test ----

CAttributeTest::CAttributeTest() : m_root(std::make_shared<CExpressionAlwaysTrue>()) {}

// A null root is replaced by the always-true node, so m_root points to a node after either
// constructor and a test without conditions accepts every feature.
CAttributeTest::CAttributeTest(ExpressionPtr root)
    : m_root(root ? std::move(root) : std::make_shared<CExpressionAlwaysTrue>())
{
}

std::wstring CAttributeTest::OperatorText(int code)
{
    // The texts must stay in the order of the operator codes, which start at 1; code 5 gives index
    // 4, "<=". Other codes give "?" and never reach the array.
    static const wchar_t* const kTexts[] = {L"==", L"!=", L"<", L">", L"<=", L">="};
    return AttTestValidOperator(code) ? kTexts[code - 1] : L"?";
}

std::wstring CAttributeTest::ParameterName(int code)
{
    // Indexed by the code itself, so a new parameter needs its name at the matching position.
    // Par_Unknown has a name for display although both parameter checks reject it.
    static const wchar_t* const kNames[] = {L"Par_Unknown", L"Par_ISDM", L"Par_IDSM",
                                            L"Par_SSDC",    L"Par_MSDC", L"Par_MSSC"};
    return code >= Par_Unknown && code <= Par_MSSC ? kNames[code] : L"Par_?";
}

// ---- the nodes ----

bool CAttributeTest::CExpressionAlwaysTrue::Evaluate(const CAttributeRow&, const CDisplaySettings&) const
{
    return true;
}

std::wstring CAttributeTest::CExpressionAlwaysTrue::ToString() const
{
    return L"TRUE";
}

// Stops at the first part that fails, and is true without parts. The parts are dereferenced
// unchecked, so none may be null.
bool CAttributeTest::CExpressionAnd::Evaluate(const CAttributeRow& feature, const CDisplaySettings& settings) const
{
    for (const ExpressionPtr& part : m_parts)
        if (!part->Evaluate(feature, settings))
            return false;
    return true;
}

// Nested And and Or nodes bring their own parentheses, so the grouping of the tree stays visible
// in the text.
std::wstring CAttributeTest::CExpressionAnd::ToString() const
{
    std::vector<std::wstring> parts;
    for (const ExpressionPtr& part : m_parts)
        parts.push_back(part->ToString());
    return AttTestJoin(parts, L" && ");
}

// Stops at the first part that holds; without parts the result is false, the opposite of And.
bool CAttributeTest::CExpressionOr::Evaluate(const CAttributeRow& feature, const CDisplaySettings& settings) const
{
    for (const ExpressionPtr& part : m_parts)
        if (part->Evaluate(feature, settings))
            return true;
    return false;
}

std::wstring CAttributeTest::CExpressionOr::ToString() const
{
    std::vector<std::wstring> parts;
    for (const ExpressionPtr& part : m_parts)
        parts.push_back(part->ToString());
    return AttTestJoin(parts, L" || ");
}

// Null has no order, so the operators fall into two groups: those that include equality ask
// whether the field is null, the others whether it is not. Op_Less and Op_Greater therefore both
// hold for any field with a value.
bool CAttributeTest::CExpressionFieldComparedWithLiteralNull::Evaluate(const CAttributeRow& feature,
                                                                       const CDisplaySettings&) const
{
    switch (m_operator) {
    case Op_Equal:
    case Op_LessOrEqual:
    case Op_GreaterOrEqual: return feature.IsAttributeNull(m_field);
    case Op_NotEqual:
    case Op_Less:
    case Op_Greater: return !feature.IsAttributeNull(m_field);
    default: return false;
    }
}

std::wstring CAttributeTest::CExpressionFieldComparedWithLiteralNull::ToString() const
{
    return AttTestLeaf(m_field, m_operator, L"NULL");
}

// Null is not special here: a null field is read as empty text, so Op_NotEqual against "A" holds
// for it. Excluding nulls takes a separate comparison with NULL.
bool CAttributeTest::CExpressionFieldComparedWithLiteralString::Evaluate(const CAttributeRow& feature,
                                                                         const CDisplaySettings&) const
{
    return AttTestCompareTexts(feature.ReadText(m_field), m_operator, m_value);
}

std::wstring CAttributeTest::CExpressionFieldComparedWithLiteralString::ToString() const
{
    return AttTestLeaf(m_field, m_operator, AttTestRight(m_value));
}

// Integer columns are widened to double as well, so the tolerance applies to them too. A missing
// field reads as 0.0 and equals a literal 0.
bool CAttributeTest::CExpressionFieldComparedWithLiteralDouble::Evaluate(const CAttributeRow& feature,
                                                                         const CDisplaySettings&) const
{
    return AttTestCompareDoubles(feature.ReadDouble(m_field), m_operator, m_value);
}

std::wstring CAttributeTest::CExpressionFieldComparedWithLiteralDouble::ToString() const
{
    return AttTestLeaf(m_field, m_operator, AttTestRight(m_value));
}

// Typical for a range: with the pairs >= 5 and < 10, a field of 7.5 passes both, while 10 fails
// the second and the result is false.
bool CAttributeTest::CExpressionFieldComparedWithLiteralDoubleAnd::Evaluate(const CAttributeRow& feature,
                                                                            const CDisplaySettings&) const
{
    return AttTestDoublePairs(m_pairs, true, feature.ReadDouble(m_field));
}

std::wstring CAttributeTest::CExpressionFieldComparedWithLiteralDoubleAnd::ToString() const
{
    return AttTestPairsText(m_field, m_pairs, [](double v) { return AttTestRight(v); }, L" && ");
}

bool CAttributeTest::CExpressionFieldComparedWithLiteralDoubleOr::Evaluate(const CAttributeRow& feature,
                                                                           const CDisplaySettings&) const
{
    return AttTestDoublePairs(m_pairs, false, feature.ReadDouble(m_field));
}

std::wstring CAttributeTest::CExpressionFieldComparedWithLiteralDoubleOr::ToString() const
{
    return AttTestPairsText(m_field, m_pairs, [](double v) { return AttTestRight(v); }, L" || ");
}

// The literals are integers but the field need not be: AttTestReadNumber picks the exact or the
// tolerant comparison from the column type.
bool CAttributeTest::CExpressionFieldComparedWithLiteralIntAnd::Evaluate(const CAttributeRow& feature,
                                                                         const CDisplaySettings&) const
{
    return AttTestIntPairs(m_pairs, true, AttTestReadNumber(feature, m_field));
}

std::wstring CAttributeTest::CExpressionFieldComparedWithLiteralIntAnd::ToString() const
{
    return AttTestPairsText(m_field, m_pairs, [](int32_t v) { return AttTestRight(v); }, L" && ");
}

bool CAttributeTest::CExpressionFieldComparedWithLiteralIntOr::Evaluate(const CAttributeRow& feature,
                                                                        const CDisplaySettings&) const
{
    return AttTestIntPairs(m_pairs, false, AttTestReadNumber(feature, m_field));
}

std::wstring CAttributeTest::CExpressionFieldComparedWithLiteralIntOr::ToString() const
{
    return AttTestPairsText(m_field, m_pairs, [](int32_t v) { return AttTestRight(v); }, L" || ");
}

// The text is read once and compared by code unit, so case matters and no locale takes part.
bool CAttributeTest::CExpressionFieldComparedWithLiteralStringAnd::Evaluate(const CAttributeRow& feature,
                                                                            const CDisplaySettings&) const
{
    return AttTestTextPairs(m_pairs, true, feature.ReadText(m_field));
}

std::wstring CAttributeTest::CExpressionFieldComparedWithLiteralStringAnd::ToString() const
{
    return AttTestPairsText(m_field, m_pairs, [](const std::wstring& v) { return AttTestRight(v); }, L" && ");
}

// Suits a list of accepted values: with == "A" and == "B", a field of "B" fails the first pair and
// holds at the second.
bool CAttributeTest::CExpressionFieldComparedWithLiteralStringOr::Evaluate(const CAttributeRow& feature,
                                                                           const CDisplaySettings&) const
{
    return AttTestTextPairs(m_pairs, false, feature.ReadText(m_field));
}

std::wstring CAttributeTest::CExpressionFieldComparedWithLiteralStringOr::ToString() const
{
    return AttTestPairsText(m_field, m_pairs, [](const std::wstring& v) { return AttTestRight(v); }, L" || ");
}

// The check must come first, because AttTestDistanceParameter would take any unknown code for the
// shallow contour and return a plausible number.
bool CAttributeTest::CExpressionFieldComparedWithParamDouble::Evaluate(const CAttributeRow& feature,
                                                                       const CDisplaySettings& settings) const
{
    if (!AttTestIsDistanceParameter(m_value))
        return false;
    return AttTestCompareDoubles(feature.ReadDouble(m_field), m_operator, AttTestDistanceParameter(m_value, settings));
}

std::wstring CAttributeTest::CExpressionFieldComparedWithParamDouble::ToString() const
{
    return AttTestLeaf(m_field, m_operator, AttTestParam(m_value));
}

// A pair with an unsuitable parameter makes the whole condition false, just as a failed comparison
// does.
bool CAttributeTest::CExpressionFieldComparedWithParamDoubleAnd::Evaluate(const CAttributeRow& feature,
                                                                          const CDisplaySettings& settings) const
{
    return AttTestDistancePairs(m_pairs, true, feature.ReadDouble(m_field), settings);
}

std::wstring CAttributeTest::CExpressionFieldComparedWithParamDoubleAnd::ToString() const
{
    return AttTestPairsText(m_field, m_pairs, AttTestParam, L" && ");
}

// Here an unsuitable parameter ends the search, so pairs stored after it are not tried.
bool CAttributeTest::CExpressionFieldComparedWithParamDoubleOr::Evaluate(const CAttributeRow& feature,
                                                                         const CDisplaySettings& settings) const
{
    return AttTestDistancePairs(m_pairs, false, feature.ReadDouble(m_field), settings);
}

std::wstring CAttributeTest::CExpressionFieldComparedWithParamDoubleOr::ToString() const
{
    return AttTestPairsText(m_field, m_pairs, AttTestParam, L" || ");
}

// The parameter is a flag given as 1 or 0, so the field is expected to hold such numbers; a
// missing field reads as 0.0 and matches a flag that is off.
bool CAttributeTest::CExpressionFieldComparedWithParamInt::Evaluate(const CAttributeRow& feature,
                                                                    const CDisplaySettings& settings) const
{
    if (!AttTestIsIntParameter(m_value))
        return false;
    return AttTestCompareNumber(AttTestReadNumber(feature, m_field), m_operator, AttTestIntParameter(m_value, settings));
}

std::wstring CAttributeTest::CExpressionFieldComparedWithParamInt::ToString() const
{
    return AttTestLeaf(m_field, m_operator, AttTestParam(m_value));
}

bool CAttributeTest::CExpressionFieldComparedWithParamIntAnd::Evaluate(const CAttributeRow& feature,
                                                                       const CDisplaySettings& settings) const
{
    return AttTestIntParameterPairs(m_pairs, true, AttTestReadNumber(feature, m_field), settings);
}

std::wstring CAttributeTest::CExpressionFieldComparedWithParamIntAnd::ToString() const
{
    return AttTestPairsText(m_field, m_pairs, AttTestParam, L" && ");
}

bool CAttributeTest::CExpressionFieldComparedWithParamIntOr::Evaluate(const CAttributeRow& feature,
                                                                      const CDisplaySettings& settings) const
{
    return AttTestIntParameterPairs(m_pairs, false, AttTestReadNumber(feature, m_field), settings);
}

std::wstring CAttributeTest::CExpressionFieldComparedWithParamIntOr::ToString() const
{
    return AttTestPairsText(m_field, m_pairs, AttTestParam, L" || ");
}

// The row is not used, so for given settings the result is the same for every feature. Both
// parameter kinds are accepted: a flag is widened to 0.0 or 1.0, a distance is taken in metres.
bool CAttributeTest::CExpressionParamComparedWithLiteralDouble::Evaluate(const CAttributeRow&,
                                                                         const CDisplaySettings& settings) const
{
    double left = 0.0;
    if (AttTestIsIntParameter(m_parameter))
        left = AttTestIntParameter(m_parameter, settings);
    else if (AttTestIsDistanceParameter(m_parameter))
        left = AttTestDistanceParameter(m_parameter, settings);
    else
        return false;
    return AttTestCompareDoubles(left, m_operator, m_value);
}

std::wstring CAttributeTest::CExpressionParamComparedWithLiteralDouble::ToString() const
{
    // Joined by hand and not with AttTestLeaf, which expects a narrow field name on the left; a
    // parameter name is already wide text.
    return ParameterName(m_parameter) + L" " + OperatorText(m_operator) + L" " + AttTestRight(m_value);
}

// Only flag parameters are accepted: a distance parameter against an integer literal is false for
// every operator, Op_NotEqual included. The double form above does handle distances.
bool CAttributeTest::CExpressionParamComparedWithLiteralInt::Evaluate(const CAttributeRow&,
                                                                      const CDisplaySettings& settings) const
{
    if (!AttTestIsIntParameter(m_parameter))
        return false;
    return AttTestCompareInts(AttTestIntParameter(m_parameter, settings), m_operator, m_value);
}

std::wstring CAttributeTest::CExpressionParamComparedWithLiteralInt::ToString() const
{
    return ParameterName(m_parameter) + L" " + OperatorText(m_operator) + L" " + AttTestRight(m_value);
}

} // namespace vpf
