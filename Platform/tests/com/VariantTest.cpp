/*
 * Checks how variants convert, copy and free what they hold. Conversions to VT_I4 run from a
 * table; texts and arrays are copied, compared with their source and cleared. A variant given a
 * BSTR or an array owns it from then on, so VariantClear is the one release in these tests.
 */
#include <plat/com/Variant.h>
#include <plat/com/Unknown.h>

#include <gtest/gtest.h>

using namespace plat::com;

TEST(Variant, ChangeTypeToLongAsCollectionIndexesNeedIt)
{
    struct Row {
        const char* why;
        VARTYPE vt;
        double number;
        const wchar_t* text;
        HRESULT hr;
        int32_t expected;
    };
    const Row rows[] = {
        {"a number held as text", VT_BSTR, 0, L"2", S_OK, 2},
        {"text with blanks around it", VT_BSTR, 0, L" 3 ", S_OK, 3},
        {"letters that form no number", VT_BSTR, 0, L"abc", DISP_E_TYPEMISMATCH, 0},
        {"empty text", VT_BSTR, 0, L"", DISP_E_TYPEMISMATCH, 0},
        {"an empty variant is 0", VT_EMPTY, 0, nullptr, S_OK, 0},
        {"a double rounds half to even", VT_R8, 2.5, nullptr, S_OK, 2},
        {"a short", VT_I2, 7, nullptr, S_OK, 7},
        {"out of range", VT_R8, 1e12, nullptr, DISP_E_OVERFLOW, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        VARIANT source;
        source.vt = row.vt;
        // Only the member that fits vt is set; VT_EMPTY has none.
        if (row.vt == VT_BSTR)
            source.bstrVal = ToBstr(row.text);
        else if (row.vt == VT_R8)
            source.dblVal = row.number;
        else if (row.vt == VT_I2)
            source.iVal = int16_t(row.number);
        VARIANT result;
        EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_I4), row.hr);
        if (row.hr == S_OK) {
            EXPECT_EQ(result.vt, VT_I4);
            EXPECT_EQ(result.lVal, row.expected);
        } else {
            EXPECT_EQ(result.vt, VT_EMPTY) << "a failed conversion leaves the destination";
        }
        VariantClear(&source);
        VariantClear(&result);
    }
}

TEST(Variant, TextsAndArraysAreCopiedAndFreedByTheLayer)
{
    // Characters outside the basic plane travel as surrogate pairs.
    const std::wstring text = L"Tr\u00f6nd \U0001F6A2";
    BSTR b = ToBstr(text);
    // Five letters and a blank make 6 units and the last character takes 2, so 8.
    EXPECT_EQ(SysStringLen(b), 8u);
    EXPECT_EQ(FromBstr(b), text);
    VARIANT a;
    a.vt = VT_BSTR;
    a.bstrVal = b;
    VARIANT copy;
    ASSERT_EQ(VariantCopy(&copy, &a), S_OK);
    // Distinct pointers show a deep copy; a shared one would be freed twice by the two clears
    // below.
    EXPECT_NE(copy.bstrVal, a.bstrVal);
    EXPECT_EQ(FromBstr(copy.bstrVal), text);
    VariantClear(&a);
    VariantClear(&copy);
    EXPECT_EQ(SysStringLen(nullptr), 0u);

    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
    ASSERT_NE(array, nullptr);
    // Element 1 stays null on purpose, to see that the copy keeps a null text null.
    static_cast<BSTR*>(array->data)[0] = ToBstr(L"one");
    VARIANT holder;
    holder.vt = VT_ARRAY | VT_BSTR;
    holder.parray = array;
    VARIANT second;
    ASSERT_EQ(VariantCopy(&second, &holder), S_OK);
    EXPECT_EQ(FromBstr(static_cast<BSTR*>(second.parray->data)[0]), L"one");
    EXPECT_EQ(static_cast<BSTR*>(second.parray->data)[1], nullptr);
    VariantClear(&holder);
    VariantClear(&second);
    // VT_NULL carries no data and so is no element type for an array.
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
}
