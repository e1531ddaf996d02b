// The value accessors of CTable and the readers of its columns.
#include <algorithm>
#include <vpf/Table.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <limits>

#include <env/Exception.h>
#include <plat/Text.h>
#include <qvx/LocaleNumberFormat.h>

#include "VpfBytes.h"

namespace vpf {

namespace {

const wchar_t* const kValuesUnit = L"Table";
constexpr int kLinePastEnd = 414;
constexpr int kLineFieldOverrun = 151;
constexpr int kLineElementCount = 261;
constexpr int kLineElementsOverrun = 264;
constexpr int kLineTypeSize = 269;
constexpr int kLineDateOverrun = 533;

constexpr int32_t kNullInt32 = std::numeric_limits<int32_t>::min();
constexpr int16_t kNullInt16 = std::numeric_limits<int16_t>::min();

// Atomic so that one thread can swap the clock while another reads the time.
std::atomic<DateTimeClock> g_valuesClock{&pvc::CDateTime::Now};

std::wstring ValuesNamed(const wchar_t* name, int64_t value)
{
    return env::FormatNamedValue(name, std::to_wstring(value));
}

std::wstring ValuesLetter(const wchar_t* name, char letter)
{
    return env::FormatNamedValue(name, plat::text::FromAnsi(std::string(1, letter)));
}

[[noreturn]] void ValuesThrow(const wchar_t* problem, const std::wstring& detail, int line)
{
    throw env::CExceptionUser(problem, detail, kValuesUnit, line);
}

// The bits are copied rather than read through a float pointer, because a field can start at any
// address.
float ValuesFloat(const uint8_t* p)
{
    const uint32_t bits = static_cast<uint32_t>(bytes::ReadInt32(p));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The low four bytes come first. Each half passes through uint32_t so that a set top bit in the
// low half does not spread ones over the high half.
double ValuesDouble(const uint8_t* p)
{
    const uint64_t bits = uint64_t(static_cast<uint32_t>(bytes::ReadInt32(p))) |
                          uint64_t(static_cast<uint32_t>(bytes::ReadInt32(p + 4))) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Converting a double outside the int32_t range is undefined, so the range is tested first; NaN
// fails both comparisons. 2.9 gives 2, -2.9 gives -2 and 3e9 gives the null value.
int32_t ValuesTruncate(double v)
{
    return v >= -2147483648.0 && v < 2147483648.0 ? static_cast<int32_t>(v) : kNullInt32;
}

void ValuesTrimRight(std::wstring& text)
{
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back())))
        text.pop_back();
}

// Coordinates as text: each number as qvx::FormatDecimalForLocale gives it
// with 6 decimals, the locale's format taken once for the whole field.
class CValuesCoordinateFormat {
public:
    CValuesCoordinateFormat() { m_format.NumDigits = 6; }
    void Append(std::wstring& out, double v) const
    {
        // Infinity and NaN have no digits for m_format to work on, so they take the general route.
        if (!std::isfinite(v)) {
            out += qvx::FormatDecimalForLocale(v, 6);
            return;
        }
        // The largest double has 309 digits before the point; with sign, point and 6 decimals that
        // makes 317 characters, so the buffer always suffices and the error code needs no test.
        char printed[400];
        const auto done = std::to_chars(printed, printed + sizeof printed, v, std::chars_format::fixed, 6);
        std::wstring text;
        m_format.Format(std::wstring(printed, done.ptr), text);
        out += text;
    }

private:
    qvx::CLocaleNumberFormat m_format;
};

// Tables store x before y, that is longitude before latitude, while CGeoPos is built with the
// latitude first.
pvc::CGeoPos ValuesPosition(double x, double y)
{
    return pvc::CGeoPos(pvc::LatToUnits(y), pvc::LonToUnits(x));
}

} // namespace

// Returns the clock in use until now so that the caller can put it back. A null clock restores the
// real time.
DateTimeClock SetDateTimeClock(DateTimeClock clock)
{
    return g_valuesClock.exchange(clock ? clock : &pvc::CDateTime::Now);
}

pvc::CDateTime DateTimeNow()
{
    return g_valuesClock.load()();
}

// ---- column readers ----

void CTable::CColumn::CheckRoom(const SLocated& located, int64_t need, const uint8_t* end) const
{
    // Compares with the bytes that are left instead of adding need to the pointer, which could
    // pass the end of the image. Locate does not check this room, so each reader has to ask before
    // it touches the data.
    if (need > end - located.data)
        ValuesThrow(L"Field overruns end of data",
                    ValuesNamed(L"nLen", located.length) + L" " + ValuesLetter(L"Type()", Type()), kLineFieldOverrun);
}

// Bytes of one coordinate tuple, and 0 for types that hold none, which the coordinate readers turn
// into VR_WrongType.
int CTable::CColumn::CoordinateWidth() const
{
    switch (Type()) {
    case 'B': return 16;
    case 'C': return 8;
    case 'Y': return 24;
    case 'Z': return 12;
    default: return 0;
    }
}

void CTable::CColumn::CheckCoordinates(const SLocated& located, const uint8_t* end) const
{
    // Has to come first, because the last check divides by the count.
    if (located.count <= 0)
        ValuesThrow(L"Invalid number of elements", ValuesNamed(L"nNumElements", located.count), kLineElementCount);
    const int64_t width = CoordinateWidth();
    // 64-bit: a count read from the file cannot wrap the product.
    if (int64_t(located.count) * width > end - located.data)
        ValuesThrow(L"Number of elements overruns end of data",
                    ValuesNamed(L"nLen", located.length) + L" " + ValuesNamed(L"nNumElements", located.count),
                    kLineElementsOverrun);
    // Locate gives a fixed-count field a count of 1, so "C,1" passes with 8 / 1 = 8, while "C,2"
    // raises with 16 / 1 = 16.
    if (located.length / located.count != width)
        ValuesThrow(L"Invalid data type / size combination",
                    ValuesNamed(L"nLen", located.length) + L" " + ValuesNamed(L"nNumElements", located.count) + L" " +
                        ValuesNamed(L"sizeof(T)", width),
                    kLineTypeSize);
}

namespace {

// A field that cannot even be located (its count or type byte lies past the
// end, or the count is negative) overruns the data.
CTable::CColumn::SLocated ValuesLocate(const CTable::CColumn& column, const uint8_t* field, const uint8_t* end)
{
    CTable::CColumn::SLocated located;
    if (!column.Locate(field, end, located)) {
        // A field that begins at or past the end has no bytes left, and the message then says 0
        // rather than a negative length.
        const int64_t left = field < end ? end - field : 0;
        ValuesThrow(L"Field overruns end of data",
                    ValuesNamed(L"nLen", left) + L" " + ValuesLetter(L"Type()", column.Type()), kLineFieldOverrun);
    }
    return located;
}

} // namespace

int CTable::CColumn::ReadFirstNumber(double& out, const uint8_t* field, const uint8_t* end) const
{
    const SLocated f = ValuesLocate(*this, field, end);
    // A variable field with a stored count of 0 has no first element, so it is null and not an
    // overrun.
    if (f.length == 0)
        return VR_Null;
    switch (Type()) {
    case 'F': CheckRoom(f, 4, end); out = ValuesFloat(f.data); return VR_Present;
    case 'R': CheckRoom(f, 8, end); out = ValuesDouble(f.data); return VR_Present;
    case 'I': {
        CheckRoom(f, 4, end);
        const int32_t i = bytes::ReadInt32(f.data);
        if (i == kNullInt32)
            return VR_Null;
        out = i;
        return VR_Present;
    }
    case 'S': {
        CheckRoom(f, 2, end);
        const int16_t i = static_cast<int16_t>(bytes::ReadUInt16(f.data));
        if (i == kNullInt16)
            return VR_Null;
        out = i;
        return VR_Present;
    }
    default: return VR_Null;
    }
}

int CTable::CColumn::ReadInt(int32_t& out, const uint8_t* field, const uint8_t* end) const
{
    double number = 0;
    const int result = ReadFirstNumber(number, field, end);
    if (result != VR_Present)
        return result;
    // F and R truncate toward zero; out of range (or NaN) is the null value.
    const int32_t value = Type() == 'F' || Type() == 'R' ? ValuesTruncate(number) : static_cast<int32_t>(number);
    // Written before the null test, so a float out of range leaves the null value in out. A null
    // found by ReadFirstNumber leaves out as it was.
    out = value;
    return value == kNullInt32 ? VR_Null : VR_Present;
}

int CTable::CColumn::ReadDouble(double& out, const uint8_t* field, const uint8_t* end) const
{
    double number = 0;
    const int result = ReadFirstNumber(number, field, end);
    if (result != VR_Present)
        return result;
    out = number;
    // NaN is the null of the floating types; out holds the NaN even so.
    return std::isnan(number) ? VR_Null : VR_Present;
}

// Gives the first position of a coordinate field and ignores further tuples and any third
// ordinate, so room for one tuple is all it asks for.
int CTable::CColumn::ReadPosition(pvc::CGeoPos& out, const uint8_t* field, const uint8_t* end) const
{
    const int width = CoordinateWidth();
    if (width == 0)
        return VR_WrongType;
    const SLocated f = ValuesLocate(*this, field, end);
    if (f.length == 0)
        return VR_Null;
    CheckRoom(f, width, end);
    const bool doubles = Type() == 'B' || Type() == 'Y';
    // Y follows x after 8 bytes for B and Y columns and after 4 bytes for C and Z.
    out = doubles ? ValuesPosition(ValuesDouble(f.data), ValuesDouble(f.data + 8))
                  : ValuesPosition(ValuesFloat(f.data), ValuesFloat(f.data + 4));
    return VR_Present;
}

int CTable::CColumn::ReadTuples(std::vector<double>& out, int& dimensions, const uint8_t* field,
                                const uint8_t* end) const
{
    const int width = CoordinateWidth();
    if (width == 0)
        return VR_WrongType;
    // A negative stored count is no count of elements (Locate refuses it).
    if (IsVariableCount() && field < end && end - field >= 4 && bytes::ReadInt32(field) < 0)
        ValuesThrow(L"Invalid number of elements", ValuesNamed(L"nNumElements", bytes::ReadInt32(field)),
                    kLineElementCount);
    const SLocated f = ValuesLocate(*this, field, end);
    if (f.length == 0)
        return VR_Null;
    // Must come before the reserve below, so that a count larger than the file can hold raises and
    // does not ask for that much memory.
    CheckCoordinates(f, end);
    const bool doubles = Type() == 'B' || Type() == 'Y';
    dimensions = Type() == 'B' || Type() == 'C' ? 2 : 3;
    const int step = doubles ? 8 : 4;
    out.clear();
    out.reserve(static_cast<size_t>(f.count) * static_cast<size_t>(dimensions));
    const uint8_t* p = f.data;
    // The index is 64-bit because three times a 32-bit count can exceed the int32_t range.
    for (int64_t i = 0; i < int64_t(f.count) * dimensions; ++i, p += step)
        out.push_back(doubles ? ValuesDouble(p) : ValuesFloat(p));
    return VR_Present;
}

int CTable::CColumn::ReadCoordinateString(SCoordinateString& out, const uint8_t* field, const uint8_t* end) const
{
    std::vector<double> numbers;
    int dimensions = 2;
    const int result = ReadTuples(numbers, dimensions, field, end);
    if (result != VR_Present)
        return result;
    // At least 1 here: ReadTuples returns VR_Null for a field without elements and raises for an
    // invalid count, so at(0) and at(n - 1) exist. A single tuple becomes both first and last.
    const size_t n = numbers.size() / static_cast<size_t>(dimensions);
    // Uses the first two ordinates of each tuple; a third is dropped.
    auto at = [&](size_t i) { return ValuesPosition(numbers[i * dimensions], numbers[i * dimensions + 1]); };
    out.first = at(0);
    out.last = at(n - 1);
    out.inner.clear();
    // First and last are kept apart, so four tuples leave two inner positions and two tuples leave
    // none.
    if (n > 2) {
        out.inner.reserve(n - 2);
        for (size_t i = 1; i + 1 < n; ++i)
            out.inner.push_back(at(i));
    }
    return VR_Present;
}

int CTable::CColumn::ReadTriplet(STripletId& out, const uint8_t* field, const uint8_t* end) const
{
    const char type = Type();
    if (type != 'K' && type != 'I' && type != 'S')
        return VR_WrongType;
    const SLocated f = ValuesLocate(*this, field, end);
    if (f.length == 0)
        return VR_Null;
    if (type == 'K') {
        // Locate has already made sure that this byte lies inside the data, as a K field of length
        // above 0 gets its width from it.
        const uint8_t code = f.data[0];
        // No part is stored at all. The output is reset as well, so an earlier id in it cannot be
        // taken for this one.
        if (code == 0) {
            out = STripletId();
            return VR_Null;
        }
        // The parts are read below without further checks, so the room for all of them is tested
        // here.
        CheckRoom(f, TripletWidth(code), end);
        const uint8_t* p = f.data + 1;
        int32_t parts[3];
        for (int i = 0; i < 3; ++i) {
            // Shifts of 6, 4 and 2 pick the width codes of id, tile and extension in turn. The
            // bytes 90 2C 01 07 have codes 2, 1 and 0: id 0x012C = 300 in two bytes, tile 7 in
            // one, and extension 0 with no bytes.
            switch ((code >> (6 - 2 * i)) & 3) {
            case 0: parts[i] = 0; break;
            case 1: parts[i] = *p; p += 1; break;
            case 2: parts[i] = bytes::ReadUInt16(p); p += 2; break;
            default: parts[i] = bytes::ReadInt32(p); p += 4; break;
            }
        }
        out.valid = true;
        out.id = parts[0];
        out.tileId = parts[1];
        out.extensionId = parts[2];
        return VR_Present;
    }
    double number = 0;
    const int result = ReadFirstNumber(number, field, end);
    if (result != VR_Present)
        return result;
    const int32_t id = static_cast<int32_t>(number);
    out.valid = true;
    out.id = id;
    out.tileId = 0;
    out.extensionId = 0;
    return VR_Present;
}

int CTable::CColumn::ReadDateTime(pvc::CDateTime& out, const uint8_t* field, const uint8_t* end) const
{
    // Located here and not through ValuesLocate so that an overrun is raised with the date's own
    // message.
    CTable::CColumn::SLocated f;
    if (!Locate(field, end, f) || f.length > end - f.data)
        ValuesThrow(L"Datetime field overruns end of data", ValuesNamed(L"nDataLen", f.length), kLineDateOverrun);
    if (f.length == 0)
        return VR_Null;
    // Tested after the length, so an empty field of another type is null and not VR_WrongType.
    if (Type() != 'D')
        return VR_WrongType;
    std::wstring text =
        plat::text::FromAnsi(std::string_view(reinterpret_cast<const char*>(f.data), static_cast<size_t>(f.length)));
    ValuesTrimRight(text);
    // A date of nothing but blanks, zeros and dots, such as "00000000000000", is how an unset date
    // is stored. Text that was trimmed to nothing ends here too.
    if (text.find_first_not_of(L" .0") == std::wstring::npos)
        return VR_Null;
    // The VPF form YYYYMMDDhhmmss (then a zone or a fraction) has no time
    // designator: one is put after the date so that the time digits are
    // read as the time. A part the text does not give is midnight, never
    // the clock's time of day; only a missing date part comes from today.
    if (text.size() > 8 && std::all_of(text.begin(), text.begin() + 8, [](wchar_t c) { return c >= L'0' && c <= L'9'; }) &&
        text[8] >= L'0' && text[8] <= L'9')
        text.insert(8, 1, L'T');
    const pvc::CDateTime now = DateTimeNow();
    int year = 0, month = 0, day = 0;
    // Split and rebuilt in UTC, so the default date does not depend on the machine's time zone.
    now.SplitDate(year, month, day, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    const pvc::CDateTime today = pvc::CDateTime::FromLocalFields(year, month, day, 0, 0, 0, 0.0,
                                                                 pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    pvc::CDateTime parsed;
    // On failure out keeps its former value.
    if (!pvc::CDateTime::ParseIso(parsed, text, today, false))
        return VR_Unparsable;
    out = parsed;
    return VR_Present;
}

// Types without a text form, and most null values, simply leave out empty; the last line turns
// that into VR_Null. New cases can rely on this and need not return the null themselves.
int CTable::CColumn::ReadText(std::wstring& out, const uint8_t* field, const uint8_t* end) const
{
    out.clear();
    int result = VR_Present;
    const char type = Type();
    switch (type) {
    case 'T': case 'L': case 'N': case 'M': {
        const SLocated f = ValuesLocate(*this, field, end);
        CheckRoom(f, f.length, end);
        out = plat::text::FromAnsi(
            std::string_view(reinterpret_cast<const char*>(f.data), static_cast<size_t>(f.length)));
        // Fixed-width text is padded on the right. Trimming comes before the "N/A" comparison, so
        // a padded "N/A" counts as null too.
        ValuesTrimRight(out);
        if (out == L"N/A")
            out.clear();
        break;
    }
    case 'F': case 'R': case 'I': case 'S': {
        const SLocated f = ValuesLocate(*this, field, end);
        if (f.length == 0)
            return VR_Null;
        if (type == 'F') {
            CheckRoom(f, 4, end);
            const float v = ValuesFloat(f.data);
            // NaN leaves out empty and so ends as VR_Null.
            if (!std::isnan(v))
                out = qvx::FormatDecimalForLocale(v, 2);
        } else if (type == 'R') {
            CheckRoom(f, 8, end);
            const double v = ValuesDouble(f.data);
            if (std::isnan(v))
                return VR_Null;
            out = qvx::FormatDecimalForLocale(v, 2);
        } else if (type == 'I') {
            CheckRoom(f, 4, end);
            const int32_t v = bytes::ReadInt32(f.data);
            if (v != kNullInt32)
                out = std::to_wstring(v);
        } else {
            CheckRoom(f, 2, end);
            const int16_t v = static_cast<int16_t>(bytes::ReadUInt16(f.data));
            if (v != kNullInt16)
                out = std::to_wstring(v);
        }
        break;
    }
    case 'K': {
        STripletId id;
        result = ReadTriplet(id, field, end);
        if (result != VR_Present)
            return result;
        // The parts are id, tile and extension, with "-" for 0: id 300 in tile 7 gives "300,7,-".
        for (int32_t part : {id.id, id.tileId, id.extensionId}) {
            if (!out.empty())
                out += L',';
            // Printed as unsigned, so a four-byte part with its top bit set does not show as a
            // negative number.
            out += part == 0 ? std::wstring(L"-") : std::to_wstring(static_cast<uint32_t>(part));
        }
        break;
    }
    case 'D': {
        // The result is not used: when the date is null or cannot be parsed, the text is that of a
        // default-made value.
        pvc::CDateTime value;
        (void)ReadDateTime(value, field, end);
        out = value.ToDebugText();
        break;
    }
    case 'C': case 'B': case 'Z': case 'Y': {
        std::vector<double> numbers;
        int dimensions = 2;
        result = ReadTuples(numbers, dimensions, field, end);
        // A null lets the loop below run over no numbers, which leaves out empty for the final
        // test.
        if (result != VR_Present && result != VR_Null)
            return result;
        const CValuesCoordinateFormat format;
        for (size_t i = 0; i < numbers.size(); ++i) {
            format.Append(out, numbers[i]);
            // A comma separates the ordinates of a tuple and two spaces end each tuple, the last
            // one included.
            out += (i + 1) % static_cast<size_t>(dimensions) == 0 ? L"  " : L", ";
        }
        result = VR_Present;
        break;
    }
    // A column without data reads as the word "null" and counts as present.
    case 'X': out = L"null"; break;
    default: break;
    }
    return out.empty() ? VR_Null : result;
}

// ---- the front end ----

const uint8_t* CTable::ValueField(int32_t row, int column, int& result) const
{
    // Row and column numbers out of range are answered with a code and a null pointer. A valid row
    // and column whose field lies outside the records is a broken table and raises instead. The
    // column is tested first, so it decides the code when both are wrong.
    if (column < 1 || column > ColumnCount()) {
        result = VR_ColumnOutOfRange;
        return nullptr;
    }
    if (row < 1 || row > m_rowCount) {
        result = VR_RowOutOfRange;
        return nullptr;
    }
    const uint8_t* field = LocateField(row, column);
    // A field of no bytes (type X) may stand at the very end of the image.
    const bool empty = field && field == m_end && Column(column).FixedSize() == 0;
    // This checks where the field begins; whether its contents fit is left to the readers. An
    // empty field at m_end is let through because nothing is read from it.
    if (!field || field < m_first || (field >= m_end && !empty))
        ValuesThrow(L"Invalid index has gone past the end of the data",
                    ValuesNamed(L"nRow", int64_t(row) - 1) + L" " + ValuesNamed(L"nCol", int64_t(column) - 1),
                    kLinePastEnd);
    result = VR_Present;
    return field;
}

// Defines one GetValue overload for each output type. The type of out chooses the reader, which
// then decides how far the column's type fits; a null field passes ValueField's code straight to
// the caller.
#define QV_VPF_VALUE_FRONT_END(Type, Reader)                                    \
    int CTable::GetValue(Type& out, int32_t row, int column) const              \
    {                                                                           \
        int result = 0;                                                         \
        const uint8_t* field = ValueField(row, column, result);                 \
        return field ? Column(column).Reader(out, field, m_end) : result;       \
    }

QV_VPF_VALUE_FRONT_END(std::wstring, ReadText)
QV_VPF_VALUE_FRONT_END(int32_t, ReadInt)
QV_VPF_VALUE_FRONT_END(double, ReadDouble)
QV_VPF_VALUE_FRONT_END(pvc::CGeoPos, ReadPosition)
QV_VPF_VALUE_FRONT_END(SCoordinateString, ReadCoordinateString)
QV_VPF_VALUE_FRONT_END(STripletId, ReadTriplet)
QV_VPF_VALUE_FRONT_END(pvc::CDateTime, ReadDateTime)
#undef QV_VPF_VALUE_FRONT_END

int CTable::RawValue(void* out, size_t size, int32_t row, int column) const
{
    // Copies the first size bytes of the field without looking at the column type or at null
    // values: a stored -2147483648 comes back as VR_Present. The caller has to pick an output type
    // that matches the column.
    int result = 0;
    const uint8_t* field = ValueField(row, column, result);
    if (!field)
        return result;
    const CColumn& c = Column(column);
    const CColumn::SLocated f = ValuesLocate(c, field, m_end);
    if (f.length == 0)
        return VR_Null;
    // Tested against the bytes left in the image, so the copy below cannot read past its end.
    if (static_cast<int64_t>(size) > m_end - f.data)
        ValuesThrow(L"Field overruns end of data",
                    ValuesNamed(L"nLen", f.length) + L" " + ValuesLetter(L"Type()", c.Type()), kLineFieldOverrun);
    // The bytes as stored: little-endian, as every VPF number.
    std::memcpy(out, f.data, size);
    return VR_Present;
}

int CTable::GetRawValue(int16_t& out, int32_t row, int column) const
{
    return RawValue(&out, sizeof out, row, column);
}

int CTable::GetRawValue(int32_t& out, int32_t row, int column) const
{
    return RawValue(&out, sizeof out, row, column);
}

int CTable::GetRawValue(float& out, int32_t row, int column) const
{
    return RawValue(&out, sizeof out, row, column);
}

// Reads the four bounds by column name. The result is 0 when a column is missing, otherwise the
// code of the first value that is not present; out is written only when all four are.
int CTable::GetBoundingRect(pvc::CGeoRect& out, int32_t row) const
{
    const int columns[4] = {ColumnIndex("xmin"), ColumnIndex("ymin"), ColumnIndex("xmax"), ColumnIndex("ymax")};
    double values[4];
    for (int i = 0; i < 4; ++i)
        if (columns[i] == 0)
            return 0;
    for (int i = 0; i < 4; ++i) {
        const int result = GetValue(values[i], row, columns[i]);
        if (result != VR_Present)
            return result;
    }
    // The values were read as xmin, ymin, xmax, ymax, but the rectangle takes them as ymax, ymin,
    // xmax, xmin, hence the indexes 3, 1, 2, 0.
    out = pvc::CGeoRect(pvc::LatToUnits(values[3]), pvc::LatToUnits(values[1]), pvc::LonToUnits(values[2]),
                        pvc::LonToUnits(values[0]));
    return VR_Present;
}

} // namespace vpf
