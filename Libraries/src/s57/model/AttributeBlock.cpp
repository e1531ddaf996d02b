#include <s57/model/AttributeBlock.h>

#include <plat/Thread.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string_view>

#include <locale.h>
#include <stdlib.h>

#include <env/Exception.h>
#include <iso8211/DataRecord.h>
#include <plat/Archive.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/records/DataRecord.h>

namespace s57 {

namespace {

const wchar_t* const kAttributeBlockUnit = L"AttributeBlock";

std::wstring AttributeBlockRecordName(const CDataRecord& record) {
  const uint8_t* name = nullptr;
  return record.GetRecordNamePointer(name) == 9 && name != nullptr ? RecordNameToString(name) : std::wstring();
}

// A record's attribute fields read straight into the units of a block, as
// Assign lays out their pairs: the codes and the values' UTF-16 units are
// gathered in buffers this thread keeps, then copied into one block. A pair
// is what CFieldIterator::GetAttribute gives, an empty value for an empty
// answer; the places of the codes and values are found once per field
// occurrence.
class CAttributeUnitsReader {
public:
  void Read(const CDataRecord& record, const char* tag) {
    m_codesPlace.reset();
    m_values.reset();
    for (CFieldIterator it(record, tag); it.Next();) {
      if (!m_values || m_occurrence != it.GetOccurrence()) {
        m_occurrence = it.GetOccurrence();
        m_codesPlace.emplace(record, tag, m_occurrence, "ATTL");
        m_values.emplace(record, tag, m_occurrence, "ATVL");
      }
      uint16_t code = 0;
      uint16_t read = 0;
      int status = record.GetUInt16(read, *m_codesPlace, it.GetGroup());
      const uint8_t* data = nullptr;
      uint32_t length = 0;
      int kind = iso8211::kKindUnreadable;
      if (status == iso8211::kStatusValid) {
        code = read;
        status = m_values->Get(data, length, kind, it.GetGroup());
        if (status == iso8211::kStatusValid && kind != iso8211::kKindText && kind != iso8211::kKindTwoByteText)
          status = iso8211::kStatusIncompatibleStorage;
      }
      if (status != iso8211::kStatusValid && status != iso8211::kStatusEmpty) continue;
      m_codes.push_back(code);
      m_starts.push_back(m_units.size());
      if (status == iso8211::kStatusValid && kind == iso8211::kKindText)
        AppendAnsi(data, length);
      else if (status == iso8211::kStatusValid)
        AppendTwoByteText(record, tag, it.GetGroup());
      m_units.push_back(0);
    }
  }

  // The block's units; false, with `total` the units it would take, when
  // the count or the last value's offset would not fit in 16 bits.
  bool LayOut(std::vector<uint16_t>& units, size_t& total) const {
    const size_t count = m_codes.size();
    if (count == 0) return true;
    const size_t valuesStart = 1 + 2 * count;
    total = valuesStart + m_units.size();
    if (count > 0xFFFF || valuesStart + m_starts.back() > 0xFFFF) return false;
    units.reserve(total);
    units.push_back(static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
      units.push_back(m_codes[i]);
      units.push_back(static_cast<uint16_t>(valuesStart + m_starts[i]));
    }
    units.insert(units.end(), m_units.begin(), m_units.end());
    return true;
  }

  void Clear() {
    m_codes.clear();
    m_starts.clear();
    m_units.clear();
  }

private:
  // Eight-bit text in the ANSI code page: only its bytes 0x80 to 0x9F are
  // not their own code points.
  void AppendAnsi(const uint8_t* data, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
      const uint8_t byte = data[i];
      if (byte < 0x80 || byte > 0x9F) {
        m_units.push_back(byte);
      } else {
        const char c = static_cast<char>(byte);
        for (const char16_t unit : plat::text::ToUtf16(plat::text::FromAnsi(std::string_view(&c, 1))))
          m_units.push_back(unit);
      }
    }
  }

  void AppendTwoByteText(const CDataRecord& record, const char* tag, uint32_t group) {
    std::wstring text;
    record.GetSubfieldText(text, tag, m_occurrence, "ATVL", group);
    for (const char16_t unit : plat::text::ToUtf16(text)) m_units.push_back(unit);
  }

  std::optional<iso8211::CDataRecord::CSubfieldCursor> m_codesPlace;
  std::optional<iso8211::CDataRecord::CSubfieldCursor> m_values;
  uint32_t m_occurrence = 0;
  std::vector<uint16_t> m_codes;
  std::vector<size_t> m_starts;
  std::vector<uint16_t> m_units;
};

CAttributeUnitsReader& AttributeUnitsReaderOfThread() {
  return plat::thread::ThreadOwned<CAttributeUnitsReader>();
}

const bool g_attributeUnitsReaderPrimed =
    (plat::thread::AddThreadPrimer([] { AttributeUnitsReaderOfThread(); }), true);

std::vector<uint16_t> AttributeUnitsFromRecord(const CDataRecord& record, std::initializer_list<const char*> tags) {
  CAttributeUnitsReader& reader = AttributeUnitsReaderOfThread();
  reader.Clear();
  for (const char* tag : tags) reader.Read(record, tag);
  std::vector<uint16_t> units;
  size_t total = 0;
  if (!reader.LayOut(units, total))
    throw env::CExceptionUser(L"The attributes are too long to be stored",
                              L"units(" + std::to_wstring(total) + L") record(" + AttributeBlockRecordName(record) + L")",
                              kAttributeBlockUnit, 61);
  return units;
}

bool OnlyBlanks(const wchar_t* p) {
  while (*p == L' ') ++p;
  return *p == L'\0';
}

[[noreturn]] void ThrowDamagedBlock() { throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::genericException); }

// Reads count bytes in bounded steps, so that a forged length ends at the
// end of the data before anything large is allocated.
std::vector<uint8_t> ReadAttributeBlockBytes(plat::mfc::CArchive& ar, uint32_t count) {
  constexpr uint32_t kStep = 4096;
  std::vector<uint8_t> bytes;
  while (bytes.size() < count) {
    const size_t n = std::min<size_t>(kStep, count - bytes.size());
    const size_t at = bytes.size();
    bytes.resize(at + n);
    ar.ReadExact(bytes.data() + at, n);
  }
  return bytes;
}

uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Lays out a block: the entries and values of `packed` (a block laid out
// as this lays it out: each value right after the one before, nothing after
// the last; empty for none) as they are, then the pairs. False, with
// `total` the units the block would take, when the count or an offset would
// not fit in 16 bits.
bool LayOutUnits(const std::vector<uint16_t>& packed, const AttributePairs& pairs, std::vector<uint16_t>& units,
                 size_t& total) {
  const size_t count = packed.empty() ? 0 : packed[0];
  const size_t valuesStart = 1 + 2 * count;
  const size_t shift = 2 * pairs.size();
  std::vector<std::u16string> texts;
  texts.reserve(pairs.size());
  total = std::max(packed.size(), size_t{1}) + shift;
  for (const auto& pair : pairs) {
    texts.push_back(plat::text::ToUtf16(pair.second));
    total += texts.back().size() + 1;
  }
  // Offsets are 16-bit units from the block start: the last value must
  // start within reach, and the count must fit.
  if (count + pairs.size() > 0xFFFF || total - texts.back().size() - 1 > 0xFFFF) return false;
  units.assign(total, 0);
  units[0] = static_cast<uint16_t>(count + pairs.size());
  for (size_t i = 0; i < count; ++i) {
    units[1 + 2 * i] = packed[1 + 2 * i];
    units[2 + 2 * i] = static_cast<uint16_t>(packed[2 + 2 * i] + shift);
  }
  size_t at = valuesStart + shift;
  if (!packed.empty()) {
    std::copy(packed.begin() + static_cast<std::ptrdiff_t>(valuesStart), packed.end(),
              units.begin() + static_cast<std::ptrdiff_t>(at));
    at += packed.size() - valuesStart;
  }
  for (size_t i = 0; i < pairs.size(); ++i) {
    units[1 + 2 * (count + i)] = pairs[i].first;
    units[2 + 2 * (count + i)] = static_cast<uint16_t>(at);
    for (char16_t c : texts[i]) units[at++] = c;
    units[at++] = 0;
  }
  return true;
}

// Whether a block is laid out as LayOutUnits lays it out, its values
// holding no surrogate units: appending to it then keeps its units as they
// are, which rebuilding it from its pairs would give too.
bool IsPackedWithoutSurrogates(const std::vector<uint16_t>& units) {
  if (units.empty()) return false;
  const size_t count = units[0];
  size_t at = 1 + 2 * count;
  if (at > units.size()) return false;
  for (size_t i = 0; i < count; ++i) {
    if (units[2 + 2 * i] != at) return false;
    for (; at < units.size() && units[at] != 0; ++at)
      if (units[at] >= 0xD800 && units[at] <= 0xDFFF) return false;
    if (at == units.size()) return false;
    ++at;
  }
  return at == units.size();
}

} // namespace

CAttributeBlock CAttributeBlock::FromFeatureRecord(const CDataRecord& record) {
  CAttributeBlock block;
  block.m_units = AttributeUnitsFromRecord(record, {"ATTF", "NATF"});
  return block;
}

CAttributeBlock CAttributeBlock::FromVectorRecord(const CDataRecord& record) {
  CAttributeBlock block;
  block.m_units = AttributeUnitsFromRecord(record, {"ATTV"});
  return block;
}

void CAttributeBlock::Assign(const AttributePairs& pairs) {
  if (pairs.empty()) {
    m_units.clear();
    return;
  }
  std::vector<uint16_t> units;
  size_t total = 0;
  if (!LayOutUnits({}, pairs, units, total))
    throw env::CExceptionUser(L"The attributes are too long to be stored",
                              L"units(" + std::to_wstring(total) + L")", kAttributeBlockUnit, 108);
  m_units = std::move(units);
}

void CAttributeBlock::Append(const AttributePairs& pairs) {
  if (pairs.empty()) return;
  // A block as building lays it out keeps its units; a result too long is
  // refused by the rebuild below, the block untouched.
  std::vector<uint16_t> units;
  size_t total = 0;
  if (IsPackedWithoutSurrogates(m_units) && LayOutUnits(m_units, pairs, units, total)) {
    m_units = std::move(units);
    return;
  }
  AttributePairs all = Pairs();
  all.insert(all.end(), pairs.begin(), pairs.end());
  Assign(all);
}

AttributePairs CAttributeBlock::Pairs() const {
  AttributePairs pairs;
  const size_t n = Count();
  for (size_t i = 0; i < n; ++i) pairs.emplace_back(CodeAt(i), ValueAt(i));
  return pairs;
}

bool CAttributeBlock::ValueUnits(size_t i, const uint16_t*& begin, const uint16_t*& end) const {
  const size_t n = Count();
  if (i >= n || 2 + 2 * i >= m_units.size()) return false;
  const size_t at = m_units[2 + 2 * i];
  if (at < 1 + 2 * n || at >= m_units.size()) return false;
  const uint16_t* const first = m_units.data() + at;
  const uint16_t* const last = m_units.data() + m_units.size();
  const uint16_t* p = first;
  while (p != last && *p != 0) ++p;
  if (p == last) return false;
  begin = first;
  end = p;
  return true;
}

std::ptrdiff_t CAttributeBlock::FindEntry(uint16_t code) const {
  const size_t n = Count();
  for (size_t i = 0; i < n && 2 + 2 * i < m_units.size(); ++i)
    if (m_units[1 + 2 * i] == code) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

std::wstring CAttributeBlock::ValueAt(size_t i) const {
  const uint16_t* begin = nullptr;
  const uint16_t* end = nullptr;
  if (!ValueUnits(i, begin, end)) return {};
  return plat::text::FromUtf16(std::u16string(begin, end));
}

bool CAttributeBlock::Find(uint16_t code, std::wstring& value) const {
  value.clear();
  const std::ptrdiff_t entry = FindEntry(code);
  const uint16_t* begin = nullptr;
  const uint16_t* end = nullptr;
  if (entry < 0 || !ValueUnits(static_cast<size_t>(entry), begin, end)) return false;
  value = plat::text::FromUtf16(std::u16string(begin, end));
  return true;
}

bool CAttributeBlock::Has(uint16_t code) const {
  std::wstring value;
  return Find(code, value);
}

namespace {

// Numbers are read in the "C" locale whatever the program's locale is.
locale_t AttributeNumberLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Converts the value with one of the C library's conversions and applies
// the blank rule. Every unit outside ASCII ends the narrow copy the
// conversion reads: no number reads past one.
template <class Convert>
bool AttributeNumberConvert(const std::wstring& text, Convert convert) {
  std::string narrow;
  for (wchar_t c : text) {
    if (c <= 0 || c > 0x7F) break;
    narrow.push_back(static_cast<char>(c));
  }
  const char* const start = narrow.c_str();
  const char* end = start;
  convert(start, end);
  if (end == start) return false;
  return OnlyBlanks(text.c_str() + (end - start));
}

} // namespace

bool CAttributeBlock::GetInt(uint16_t code, int32_t& value) const {
  std::wstring text;
  if (!Find(code, text)) return false;
  return AttributeNumberConvert(text, [&](const char* p, const char*& end) {
    char* stop = nullptr;
    const long long number = strtoll_l(p, &stop, 10, AttributeNumberLocale());
    end = stop;
    value = static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
  });
}

bool CAttributeBlock::GetUnsigned(uint16_t code, int32_t& value) const {
  std::wstring text;
  if (!Find(code, text)) return false;
  return AttributeNumberConvert(text, [&](const char* p, const char*& end) {
    // Blanks, an optional sign, then base-10 digits; a negative number is
    // negated in 32 bits and a magnitude beyond 32 bits gives the largest.
    const char* q = p;
    while (*q == ' ' || (*q >= '\t' && *q <= '\r')) ++q;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    end = p;
    value = 0;
    if (*q < '0' || *q > '9') return;
    char* stop = nullptr;
    errno = 0;
    const unsigned long long magnitude = strtoull_l(q, &stop, 10, AttributeNumberLocale());
    end = stop;
    uint32_t bits = 0xFFFFFFFFu;
    if (errno != ERANGE && magnitude <= 0xFFFFFFFFull)
      bits = negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
    value = static_cast<int32_t>(bits);
  });
}

bool CAttributeBlock::GetDouble(uint16_t code, double& value) const {
  std::wstring text;
  if (!Find(code, text)) return false;
  return AttributeNumberConvert(text, [&](const char* p, const char*& end) {
    char* stop = nullptr;
    value = strtod_l(p, &stop, AttributeNumberLocale());
    end = stop;
  });
}

bool CAttributeBlock::GetList(uint16_t code, CAttributeValueList& list) const {
  std::wstring text;
  if (!Find(code, text)) return false;
  list.Parse(text);
  return true;
}

void CAttributeBlock::Dump(std::wostream& out, int indent, uint32_t flags) const {
  const std::wstring pad(static_cast<size_t>(std::max(indent, 0)), L' ');
  for (const auto& [code, value] : Pairs()) {
    out << pad << CAttribute::GetAcronym(AttributeCode(code)) << L" (" << CAttribute::GetName(AttributeCode(code))
        << L") = " << value;
    if ((flags & 0x22) != 0) {
      std::wstring text;
      switch (CAttribute::FormatValue(AttributeCode(code), value, text)) {
      case FS_UnknownAttribute: out << L" <<Unknown Attribute Code>>"; break;
      case FS_BadNumber: out << L" <<Bad number>>"; break;
      case FS_NotFound: {
        // The known members' meanings stay beside the unknown codes.
        const int32_t type = CAttribute::GetType(AttributeCode(code));
        text = type == ATTR_E || type == ATTR_L ? MeaningsBesideUnknownCodes(AttributeCode(code), value)
                                                : std::wstring();
        if (text.empty())
          out << L" <<Not found>>";
        else
          out << L" (" << text << L")";
        break;
      }
      case FS_Empty: out << L" <<No Value>>"; break;
      case FS_Done:
        if (text != value) out << L" (" << text << L")";
        break;
      default: break;
      }
    }
    out << L"\n";
    out.flush();
  }
}

void WriteAttributeBlock(plat::mfc::CArchive& ar, const CAttributeBlock& block) {
  const std::vector<uint16_t>& units = block.Units();
  if (units.empty() || units[0] == 0) {
    ar << static_cast<int32_t>(0);
    return;
  }
  ar << static_cast<int32_t>(units.size() * 2) << static_cast<uint8_t>(1);
  // The units little-endian: on such a machine, as they lie in memory.
  if constexpr (std::endian::native == std::endian::little) {
    ar.Write(units.data(), units.size() * 2);
  } else {
    for (const uint16_t unit : units) ar << unit;
  }
}

void ReadAttributeBlock(plat::mfc::CArchive& ar, CAttributeBlock& block) {
  int32_t length = 0;
  ar >> length;
  if (length == 0) {
    block.Assign({});
    return;
  }
  if (length < 2) ThrowDamagedBlock();
  uint8_t format = 0;
  ar >> format;
  const std::vector<uint8_t> bytes = ReadAttributeBlockBytes(ar, static_cast<uint32_t>(length));
  const size_t n = WordAt(bytes, 0);
  // Pairs, each value's offset and terminator are checked against the bytes.
  AttributePairs pairs;
  pairs.reserve(std::min<size_t>(n, bytes.size() / 4));
  if (format != 0) {
    if (bytes.size() % 2 != 0 || 2 + 4 * n > bytes.size()) ThrowDamagedBlock();
    const size_t units = bytes.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      const uint16_t code = WordAt(bytes, 2 + 4 * i);
      size_t at = WordAt(bytes, 4 + 4 * i);
      if (at < 1 + 2 * n || at >= units) ThrowDamagedBlock();
      std::u16string text;
      for (;; ++at) {
        if (at >= units) ThrowDamagedBlock();
        const uint16_t c = WordAt(bytes, 2 * at);
        if (c == 0) break;
        text.push_back(static_cast<char16_t>(c));
      }
      pairs.emplace_back(code, plat::text::FromUtf16(text));
    }
  } else {
    if (2 + 4 * n > bytes.size()) ThrowDamagedBlock();
    for (size_t i = 0; i < n; ++i) {
      const uint16_t code = WordAt(bytes, 2 + 4 * i);
      size_t at = WordAt(bytes, 4 + 4 * i);
      if (at < 2 + 4 * n || at >= bytes.size()) ThrowDamagedBlock();
      std::string text;
      for (;; ++at) {
        if (at >= bytes.size()) ThrowDamagedBlock();
        if (bytes[at] == 0) break;
        text.push_back(static_cast<char>(bytes[at]));
      }
      pairs.emplace_back(code, plat::text::FromAnsi(text));
    }
  }
  block.Assign(pairs);
}

} // namespace s57
