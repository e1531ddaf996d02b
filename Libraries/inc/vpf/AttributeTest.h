// The attribute tests of the VPF symbol set: a symbol-assignment row applies
// to a feature only when the feature's attributes, and some of the display
// settings, pass the row's test. A test is a tree of expression nodes, built
// once (AttributeTestParser.h) and then only read: any number of threads may
// evaluate one tree. Each node also writes itself as a readable text.
//
// Reading a field: a column the feature's table lacks, or a read that fails,
// gives 0, 0.0 or the empty text. A null that a read delivers is compared as
// what it is: a real NaN makes every numeric comparison false ("not equal"
// too); integer fields are read as stored, so their null values compare as
// the numbers they are. Only the NULL node looks at nullness.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <vpf/DisplaySettings.h>

namespace vpf {

class CTable;

// What a test reads of a feature: its feature table and its row there (the
// feature's id). A feature without a table reads as having no columns.
class CAttributeRow {
public:
    CAttributeRow() = default;
    CAttributeRow(const CTable* table, int32_t row) : m_table(table), m_row(row) {}

    const CTable* Table() const { return m_table; }
    int32_t Row() const { return m_row; }

    // The column's type letter, 0 when there is no such column.
    char ColumnType(const std::string& field) const;
    double ReadDouble(const std::string& field) const;
    // An S or I field as stored; other types through the integer reader.
    int32_t ReadInt(const std::string& field) const;
    std::wstring ReadText(const std::string& field) const;

    // Null when there is no table or no such column; otherwise by type:
    // text (T, L, M, N) when the read fails, empty in a variable-length
    // column, exactly "N/A" in a fixed-length one; F and R when the read
    // fails or gives NaN; S -32768 and I -2147483648 (or a failed read);
    // D a failed read or a null date; X always; any other type never.
    bool IsAttributeNull(const std::string& field) const;

private:
    const CTable* m_table = nullptr;
    int32_t m_row = 0;
};

class CAttributeTest {
public:
    // The relational operators as the attribute-expression table codes them;
    // any other code never holds.
    enum Operator : int {
        Op_Equal = 1,
        Op_NotEqual = 2,
        Op_Less = 3,
        Op_Greater = 4,
        Op_LessOrEqual = 5,
        Op_GreaterOrEqual = 6,
    };

    // The display settings a test may read: 1 and 2 are the integer
    // parameters (0 or 1), 3 to 5 distances read in metres.
    enum Parameter : int {
        Par_Unknown = 0,
        Par_ISDM = 1, // shallow pattern
        Par_IDSM = 2, // two-colour shading of depth zones
        Par_SSDC = 3, // safety contour
        Par_MSDC = 4, // deep contour
        Par_MSSC = 5, // shallow contour
    };

    class CExpression {
    public:
        CExpression() = default;
        CExpression(const CExpression&) = delete;
        CExpression& operator=(const CExpression&) = delete;
        virtual bool Evaluate(const CAttributeRow& feature, const CDisplaySettings& settings) const = 0;
        virtual std::wstring ToString() const = 0;
        virtual ~CExpression() = default;
    };
    using ExpressionPtr = std::shared_ptr<const CExpression>;
    using ExpressionList = std::vector<ExpressionPtr>;

    // "TRUE".
    class CExpressionAlwaysTrue final : public CExpression {
    public:
        bool Evaluate(const CAttributeRow& feature, const CDisplaySettings& settings) const override;
        std::wstring ToString() const override;
    };

    // Parts evaluated in order, stopping at the first deciding one: And is
    // true without parts, Or false. Written "(a && b)" or "(a || b)".
    class CExpressionAnd final : public CExpression {
    public:
        explicit CExpressionAnd(ExpressionList parts) : m_parts(std::move(parts)) {}
        const ExpressionList& Parts() const { return m_parts; }
        bool Evaluate(const CAttributeRow& feature, const CDisplaySettings& settings) const override;
        std::wstring ToString() const override;

    private:
        ExpressionList m_parts;
    };

    class CExpressionOr final : public CExpression {
    public:
        explicit CExpressionOr(ExpressionList parts) : m_parts(std::move(parts)) {}
        const ExpressionList& Parts() const { return m_parts; }
        bool Evaluate(const CAttributeRow& feature, const CDisplaySettings& settings) const override;
        std::wstring ToString() const override;

    private:
        ExpressionList m_parts;
    };

    // A field (the left side) compared with one right side.
    template <class TValue>
    class CFieldComparison : public CExpression {
    public:
        CFieldComparison(std::string field, int op, TValue value)
            : m_field(std::move(field)), m_operator(op), m_value(std::move(value))
        {
        }
        const std::string& Field() const { return m_field; }
        int OperatorCode() const { return m_operator; }
        const TValue& Value() const { return m_value; }

    protected:
        std::string m_field;
        int m_operator;
        TValue m_value;
    };

    // A field compared with a list of (operator, right side) pairs. The field
    // is read once; a pair with an operator outside 1 to 6, or a parameter the
    // class does not read, ends the walk with false (in the Or forms too).
    template <class TValue>
    class CFieldComparisons : public CExpression {
    public:
        using Pair = std::pair<int, TValue>;
        CFieldComparisons(std::string field, std::vector<Pair> pairs)
            : m_field(std::move(field)), m_pairs(std::move(pairs))
        {
        }
        const std::string& Field() const { return m_field; }
        const std::vector<Pair>& Pairs() const { return m_pairs; }

    protected:
        std::string m_field;
        std::vector<Pair> m_pairs;
    };

    // A parameter (the left side) compared with a literal.
    template <class TValue>
    class CParamComparison : public CExpression {
    public:
        CParamComparison(int parameter, int op, TValue value) : m_parameter(parameter), m_operator(op), m_value(value) {}
        int ParameterCode() const { return m_parameter; }
        int OperatorCode() const { return m_operator; }
        TValue Value() const { return m_value; }

    protected:
        int m_parameter;
        int m_operator;
        TValue m_value;
    };

    // "fld == NULL": codes 1, 5 and 6 hold for a null attribute, 2, 3 and 4
    // for a present one.
    class CExpressionFieldComparedWithLiteralNull final : public CExpression {
    public:
        CExpressionFieldComparedWithLiteralNull(std::string field, int op) : m_field(std::move(field)), m_operator(op) {}
        const std::string& Field() const { return m_field; }
        int OperatorCode() const { return m_operator; }
        bool Evaluate(const CAttributeRow& feature, const CDisplaySettings& settings) const override;
        std::wstring ToString() const override;

    private:
        std::string m_field;
        int m_operator;
    };

#define QV_VPF_ATTRIBUTE_NODE(Name, Base)                                                            \
    class Name final : public Base {                                                                 \
        using TBase = Base;                                                                          \
                                                                                                     \
    public:                                                                                          \
        using TBase::TBase;                                                                          \
        bool Evaluate(const CAttributeRow& feature, const CDisplaySettings& settings) const override; \
        std::wstring ToString() const override;                                                      \
    }

    // Texts in ordinal, case-sensitive order (unsigned 16-bit code units).
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithLiteralString, CFieldComparison<std::wstring>);
    // Doubles: equal within 1e-6.
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithLiteralDouble, CFieldComparison<double>);
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithLiteralDoubleAnd, CFieldComparisons<double>);
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithLiteralDoubleOr, CFieldComparisons<double>);
    // Exactly for an S or I field, as doubles for any other.
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithLiteralIntAnd, CFieldComparisons<int32_t>);
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithLiteralIntOr, CFieldComparisons<int32_t>);
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithLiteralStringAnd, CFieldComparisons<std::wstring>);
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithLiteralStringOr, CFieldComparisons<std::wstring>);
    // A distance parameter (3 to 5) in metres; another code is false.
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithParamDouble, CFieldComparison<int>);
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithParamDoubleAnd, CFieldComparisons<int>);
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithParamDoubleOr, CFieldComparisons<int>);
    // An integer parameter (1 or 2); exactly for an S or I field.
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithParamInt, CFieldComparison<int>);
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithParamIntAnd, CFieldComparisons<int>);
    QV_VPF_ATTRIBUTE_NODE(CExpressionFieldComparedWithParamIntOr, CFieldComparisons<int>);
    // Any parameter 1 to 5 as a double.
    QV_VPF_ATTRIBUTE_NODE(CExpressionParamComparedWithLiteralDouble, CParamComparison<double>);
    // An integer parameter (1 or 2) exactly.
    QV_VPF_ATTRIBUTE_NODE(CExpressionParamComparedWithLiteralInt, CParamComparison<int32_t>);

#undef QV_VPF_ATTRIBUTE_NODE

    // Holds CExpressionAlwaysTrue.
    CAttributeTest();
    // Holds root, or CExpressionAlwaysTrue when it is empty.
    explicit CAttributeTest(ExpressionPtr root);

    bool Evaluate(const CAttributeRow& feature, const CDisplaySettings& settings) const
    {
        return m_root->Evaluate(feature, settings);
    }
    std::wstring ToString() const { return m_root->ToString(); }
    const ExpressionPtr& Root() const { return m_root; }

    // "==", "!=", "<", ">", "<=", ">=", else "?".
    static std::wstring OperatorText(int code);
    // "Par_Unknown", "Par_ISDM" ... "Par_MSSC", else "Par_?".
    static std::wstring ParameterName(int code);

private:
    ExpressionPtr m_root;
};

} // namespace vpf
