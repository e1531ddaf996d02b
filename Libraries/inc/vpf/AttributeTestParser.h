// Parsing of the symbol set's attribute expressions (ATTEXP.TXT): each test
// is a group of consecutive rows sharing a cond_index, one comparison per
// row (cond_index, seq, att, oper, value, connector), joined by connectors
// (0 none, 1 or, 2 AND, 3 and, 4 OR). "and" binds tighter than "or", which
// binds tighter than "AND", which binds tighter than "OR". Comparisons of
// one field joined by "or" or "and" with values of one kind become one
// multi-value node.
//
// The rows come from outside files: parsing never reads past a row's cells
// or the term list, and every fault is an env::CExceptionUser (unit
// "AttributeTestParser"). A group whose last row carries connector 1 to 4
// (so also one whose rows all carry 1 or 3) is rejected with "Logical
// error"; terms after a middle row of connector 0 are dropped, as the table
// defines, and logged once per group (technical log).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <vpf/AttributeTest.h>

namespace qvx {
class CLogger;
}

namespace vpf {

// One parsed row.
struct SAttExpComponent {
    int nOperator = 0;
    int nConnector = 0;
    std::string attribute; // the att cell in the ANSI code page
    std::wstring value;    // the value cell as read

    // Kinds of the value text.
    bool IsNull() const;             // exactly "NULL"
    bool IsStringLiteral() const;    // two characters or more between double quotes
    bool IsIntLiteral() const;       // only "0123456789-" (an empty value too)
    bool IsFloatLiteral() const;     // only "0123456789-.", not empty, one "." at least
    bool IsIntParameter() const;     // "isdm" or "idsm"
    bool IsFloatParameter() const;   // "ssdc", "msdc" or "mssc"

    // The value readers; each raises with the value text as detail.
    int32_t IntValue() const;            // "Missing integer value", "Invalid integer value"
    double FloatValue() const;           // "Missing floating point value", "Invalid floating point value"
    std::wstring StringValue() const;    // "Invalid string value"
    int IntParameterValue() const;       // "Invalid integer parameter value"
    int FloatParameterValue() const;     // "Invalid floating point parameter value"
};

// One term of the working list: its connector to the next and its expression.
struct SAttExpTerm {
    int nConnector = 0;
    CAttributeTest::ExpressionPtr expression;
};

// The attribute tests of a symbol set by cond_index.
using AttributeTestMap = std::unordered_map<int, CAttributeTest>;

// "isdm" 1, "idsm" 2, "ssdc" 3, "msdc" 4, "mssc" 5 (exact, with case), else 0.
int ParameterFromName(const std::string& name);

// The node of one comparison.
CAttributeTest::ExpressionPtr ExpressionFromComponent(const SAttExpComponent& component);

// The multi-value node of a chain of one field: the first component's
// connector (1 or 3) picks the Or or And form, the one flag set the kind.
CAttributeTest::ExpressionPtr ExpressionFromMultipleExpr(const std::vector<SAttExpComponent>& chain, bool strings,
                                                         bool ints, bool doubles, bool intParameters,
                                                         bool doubleParameters);

// Builds the test of one group of rows (six cell texts each, file order) and
// stores it under the group's cond_index, replacing an earlier test; nothing
// is stored when it fails. An empty group stores nothing. Dropped terms are
// logged to logger, or to the process-wide destinations when it is null.
void AddAttributeTest(AttributeTestMap& tests, const std::vector<std::vector<std::wstring>>& rows,
                      qvx::CLogger* logger = nullptr);

} // namespace vpf
