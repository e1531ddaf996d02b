/*
 * Keeps the object class and attribute catalogues in memory and answers lookups by code or
 * acronym, product membership and readable value text. Each catalogue is built once from constant
 * rows, layer by layer, so the order of the constructor loops decides which row wins. Extension
 * entries sit in a map of their own that is consulted after the main records. Value text starts at
 * FormatValue, which branches on the attribute's type to a single meaning, a list of meanings or a
 * special format; the special formats draw on the agency table and the date parsers.
 */
#include <s57/catalogue/Catalogue.h>

#include <cwchar>
#include <iterator>

#include <plat/Text.h>
#include <pvc/DateTime.h>
#include <pvc/IsoDateText.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <plat/LocaleNumberFormat.h>
#include <s57/catalogue/AgencyTable.h>
#include <s57/catalogue/AttributeValueList.h>

#include "CatalogueRows.h"
#include "TableBuild.h"

namespace s57 {

// Trial division up to the square root. The result is strictly greater than n, even when n is
// prime: 7 gives 11, and 0 gives 2.
uint32_t SmallestPrimeAbove(uint32_t n) {
  for (uint32_t candidate = n + 1;; ++candidate) {
    bool prime = candidate >= 2;
    for (uint32_t d = 2; prime && d * d <= candidate; ++d) prime = candidate % d != 0;
    if (prime) return candidate;
  }
}

namespace {

using detail::kCatalogueTables;

// Bit i switches on flags[i], and nothing is switched off, so repeated calls add up: bits value 5
// sets flags 0 and 2. Index i answers for product 51 + i in the membership tests.
void OrAmlFlags(uint8_t (&flags)[6], uint8_t bits) {
  for (int i = 0; i < 6; ++i)
    if ((bits >> i & 1) != 0) flags[i] = 1;
}

bool AnyAmlFlag(const uint8_t (&flags)[6]) {
  for (uint8_t f : flags)
    if (f != 0) return true;
  return false;
}

// Fills in what the row itself carries. The ienc, penc and benc marks depend on which table the
// row came from, so the constructor sets them after the insert.
CObjectClass::CStatic::od ObjectRecord(const detail::SObjectRow& row) {
  CObjectClass::CStatic::od record;
  record.code = ObjectCode(row.code);
  record.set[0] = row.setA;
  record.set[1] = row.setB;
  record.set[2] = row.setC;
  record.acronym = plat::text::FromAnsi(row.acronym);
  record.name = row.name;
  record.enc = row.enc;
  OrAmlFlags(record.aml, row.aml);
  return record;
}

CAttribute::CStatic::ad AttributeRecord(const detail::SAttributeRow& row) {
  CAttribute::CStatic::ad record;
  record.code = AttributeCode(row.code);
  record.type = row.type;
  record.acronym = plat::text::FromAnsi(row.acronym);
  record.name = row.name;
  record.enc = row.enc;
  OrAmlFlags(record.aml, row.aml);
  return record;
}

} // namespace

// ---------------------------------------------------------------- object classes

CObjectClass::CStatic::CStatic() {
  const size_t buckets = SmallestPrimeAbove(kPlannedRows);
  m_byCode.rehash(buckets);
  m_byAcronym.rehash(buckets);
  const detail::SCatalogueTables& t = kCatalogueTables;

  for (const detail::SObjectRow& row : t.standardObjects) Insert(ObjectRecord(row));
  for (const detail::SObjectRow& row : t.iencObjects) {
    // Insert returns the stored record, so the marks must be set through this reference and not on
    // the temporary passed in.
    od& record = Insert(ObjectRecord(row));
    record.ienc = 1;
    record.penc = 1;
  }
  // The inland catalogue's use of standard classes; the sets themselves are
  // not in our sources, so only the flags change.
  for (uint32_t code : t.iencSetObjects)
    if (auto it = m_byCode.find(code); it != m_byCode.end()) it->second->ienc = it->second->penc = 1;
  // A bare code list only marks records that already exist and silently skips other codes, so it
  // has to run after the tables that insert them.
  for (uint32_t code : t.bencObjects)
    if (auto it = m_byCode.find(code); it != m_byCode.end()) it->second->benc = 1;
  for (const detail::SObjectRow& row : t.pencExtensionObjects) Insert(ObjectRecord(row)).penc = 1;
  for (uint32_t code : t.pencObjects)
    if (auto it = m_byCode.find(code); it != m_byCode.end()) it->second->penc = 1;
  for (const detail::SObjectRow& row : t.amlObjects) {
    // An AML row for a known class is merged: the name, the acronym and the earlier product marks
    // stay, and its attribute sets go into amlSet beside the standard ones. Inserting it as usual
    // would put a fresh record in place of the old one and lose those marks.
    if (auto it = m_byCode.find(row.code); it != m_byCode.end()) {
      od& record = *it->second;
      const uint32_t* sets[3] = {row.setA, row.setB, row.setC};
      for (int i = 0; i < 3; ++i)
        if (sets[i] != nullptr) record.amlSet[i] = sets[i];
      OrAmlFlags(record.aml, row.aml);
    } else {
      // A class known only to AML gets its sets in the plain set fields; GetAttributeSet reads
      // both places, so callers see no difference.
      Insert(ObjectRecord(row));
    }
  }
  for (const detail::SAmlMemberRow& row : t.amlMemberObjects)
    if (auto it = m_byCode.find(row.code); it != m_byCode.end()) OrAmlFlags(it->second->aml, row.aml);
  for (const detail::SObjectRow& row : t.aioObjects) Insert(ObjectRecord(row));
  for (const detail::SExtensionRow& row : t.objectExtensions) {
    // Extensions come last and never displace anything: a taken code or acronym drops the row, and
    // of two clashing extension rows the first stays.
    if (m_byAcronym.count(row.acronym) != 0 || m_byCode.count(row.code) != 0 || m_extensions.count(row.code) != 0)
      continue;
    m_extensions[row.code] = ExOD{row.acronym, row.name};
    m_byAcronym[row.acronym] = row.code;
  }
}

// m_byCode holds pointers into m_records, so that container must not move its elements as it
// grows. Inserting a code again redirects the pointer to the new record, while an earlier,
// different acronym still leads to the same code.
CObjectClass::CStatic::od& CObjectClass::CStatic::Insert(const od& record) {
  od& stored = m_records.emplace_back(record);
  m_byCode[stored.code] = &stored;
  m_byAcronym[stored.acronym] = stored.code;
  return stored;
}

// Extension codes give null here; callers that accept them must ask FindExtension as well.
const CObjectClass::CStatic::od* CObjectClass::CStatic::Find(uint32_t code) const {
  const auto it = m_byCode.find(code);
  return it == m_byCode.end() ? nullptr : it->second;
}

const CObjectClass::CStatic::ExOD* CObjectClass::CStatic::FindExtension(uint32_t code) const {
  const auto it = m_extensions.find(code);
  return it == m_extensions.end() ? nullptr : &it->second;
}

// 0 stands for not found. A text that starts with a digit is refused before the lookup, so a
// number written as text is never taken for an acronym.
uint32_t CObjectClass::CStatic::CodeOf(const std::wstring& acronym) const {
  if (acronym.empty() || (acronym[0] >= L'0' && acronym[0] <= L'9')) return 0;
  const auto it = m_byAcronym.find(acronym);
  return it == m_byAcronym.end() ? 0 : it->second;
}

const CObjectClass::CStatic& CObjectClass::Catalogue() {
  // Built at the first call and kept in a static pointer, so the record pointers handed out by
  // Find can be held on to.
  static const CStatic* const catalogue = detail::BuildTable<CStatic>();
  return *catalogue;
}

std::wstring CObjectClass::GetAcronym(ObjectCode code) {
  if (const auto* record = Catalogue().Find(code)) return record->acronym;
  if (const auto* extension = Catalogue().FindExtension(code)) return extension->acronym;
  return {};
}

std::wstring CObjectClass::GetDescription(ObjectCode code) {
  if (const auto* record = Catalogue().Find(code)) return record->name;
  if (const auto* extension = Catalogue().FindExtension(code)) return extension->name;
  return {};
}

ObjectCode CObjectClass::FromAcronym(const std::wstring& acronym) { return ObjectCode(Catalogue().CodeOf(acronym)); }

bool CObjectClass::IsKnown(ObjectCode code) {
  return Catalogue().Find(code) != nullptr || Catalogue().FindExtension(code) != nullptr;
}

namespace {
// member is a pointer to one of the record's text fields, which lets the getters below share one
// lookup. Unknown codes and extension classes, which have no such record, give an empty string.
template <class Member>
std::wstring ObjectText(ObjectCode code, Member member) {
  const auto* record = CObjectClass::Catalogue().Find(code);
  return record == nullptr ? std::wstring() : record->*member;
}
} // namespace

std::wstring CObjectClass::GetDefinition(ObjectCode code) { return ObjectText(code, &CStatic::od::definition); }
std::wstring CObjectClass::GetINT1Reference(ObjectCode code) { return ObjectText(code, &CStatic::od::int1Reference); }
std::wstring CObjectClass::GetM4Reference(ObjectCode code) { return ObjectText(code, &CStatic::od::m4Reference); }
std::wstring CObjectClass::GetRemarks(ObjectCode code) {
  // Extension classes carry no remarks of their own, so they get this fixed text; a main record
  // takes precedence.
  if (Catalogue().Find(code) == nullptr && Catalogue().FindExtension(code) != nullptr) return L"Extension object class";
  return ObjectText(code, &CStatic::od::remarks);
}
std::wstring CObjectClass::GetDistinction(ObjectCode code) { return ObjectText(code, &CStatic::od::distinction); }

// Joins the standard, AML and inland layers of one set, numbered 0 to 2. The std::set removes
// codes that occur in more than one layer. codes is emptied even when the call fails, and
// extension classes count as failure.
bool CObjectClass::GetAttributeSet(ObjectCode code, int set, std::set<AttributeCode>& codes) {
  codes.clear();
  const auto* record = Catalogue().Find(code);
  if (record == nullptr || set < 0 || set > 2) return false;
  for (const uint32_t* layer : {record->set[set], record->amlSet[set], record->iencSet[set]})
    for (const uint32_t* p = layer; p != nullptr && *p != 0; ++p) codes.insert(AttributeCode(*p));
  return true;
}

bool IsObjectClassInProduct(ObjectCode code, unsigned product) {
  const CObjectClass::CStatic& catalogue = CObjectClass::Catalogue();
  const CObjectClass::CStatic::od* record = catalogue.Find(code);
  // This check comes before the fixed code lists below, so a code named there still gives false
  // when the catalogue doesn't hold it.
  if (record == nullptr && catalogue.FindExtension(code) == nullptr) return false;
  switch (product) {
  case 1: return code == 45001 || (record != nullptr && record->enc != 0);
  // Product 2 takes every known class, extensions included. Most of the other branches need a main
  // record.
  case 2: return true;
  case 10: return record != nullptr && record->ienc != 0;
  case 20: return record != nullptr && record->penc != 0;
  case 25: return code == 23 || code == 69 || code == 71 || code == 114 || code == 302 || code == 45002;
  case 51: case 52: case 53: case 54: case 55: case 56:
    return record != nullptr && record->aml[product - 51] != 0;
  case 80: return code == 302 || code == 21384 || code == 21385 || code == 21386;
  case 100: return code == 136 || code == 137 || code == 140 || code == 141 || code == 401 || code == 45001;
  case 200: return record != nullptr && record->benc != 0;
  default:
    // These products have no flag of their own, so one AML flag of any kind is enough.
    if (product == 57 || (product >= 101 && product <= 117)) return record != nullptr && AnyAmlFlag(record->aml);
    return false;
  }
}

// ---------------------------------------------------------------- attributes

CAttribute::CStatic::CStatic() {
  const size_t buckets = SmallestPrimeAbove(kPlannedRows);
  m_byCode.rehash(buckets);
  m_byAcronym.rehash(buckets);
  const detail::SCatalogueTables& t = kCatalogueTables;
  // Only these two types have value lists that the loops below need to handle.
  auto isEnumerated = [](const ad& record) { return record.type == ATTR_E || record.type == ATTR_L; };

  // The source table decides which of three list fields receives the values: values, amlValues or
  // iencValues. FindValue and GetValues read them in that order.
  for (const detail::SAttributeRow& row : t.standardAttributes) Insert(AttributeRecord(row)).values = row.values;
  for (const detail::SAttributeRow& row : t.iencAttributes) {
    ad& record = Insert(AttributeRecord(row));
    record.iencValues = row.values;
    record.ienc = 1;
    record.penc = 1;
  }
  // The inland catalogue's use of standard attributes: its own value lists
  // are not in our sources, so the lists stay empty.
  for (uint32_t code : t.iencListAttributes)
    if (auto it = m_byCode.find(code); it != m_byCode.end()) {
      // Only the inland list and the marks change here; the standard list stays, so its meanings
      // are still found.
      ad& record = *it->second;
      if (isEnumerated(record)) record.iencValues = nullptr;
      record.ienc = record.penc = 1;
    }
  for (uint32_t code : t.bencAttributes)
    if (auto it = m_byCode.find(code); it != m_byCode.end()) it->second->benc = 1;
  for (const detail::SAttributeRow& row : t.pencExtensionAttributes) {
    ad& record = Insert(AttributeRecord(row));
    record.values = row.values;
    record.penc = 1;
  }
  for (uint32_t code : t.pencAttributes)
    if (auto it = m_byCode.find(code); it != m_byCode.end()) it->second->penc = 1;
  // Unlike the AML object classes, these rows aren't merged: a row whose code is already present
  // replaces the whole record, with its marks and other value lists.
  for (const detail::SAttributeRow& row : t.amlAttributes) Insert(AttributeRecord(row)).amlValues = row.values;
  for (const detail::SAmlMemberRow& row : t.amlMemberAttributes)
    if (auto it = m_byCode.find(row.code); it != m_byCode.end()) {
      ad& record = *it->second;
      // An enumerated attribute named here ends without an AML list, so its meanings come from the
      // other two. Running this loop before the one above would leave that list in place.
      if (isEnumerated(record)) record.amlValues = nullptr;
      OrAmlFlags(record.aml, row.aml);
    }
  for (const detail::SAttributeRow& row : t.aioAttributes) Insert(AttributeRecord(row));
  for (const detail::SExtensionRow& row : t.attributeExtensions) {
    // The same rule as for object classes: an extension never takes over a code or acronym already
    // in use.
    if (m_byAcronym.count(row.acronym) != 0 || m_byCode.count(row.code) != 0 || m_extensions.count(row.code) != 0)
      continue;
    m_extensions[row.code] = ExAD{row.acronym, row.name};
    m_byAcronym[row.acronym] = row.code;
  }
}

CAttribute::CStatic::ad& CAttribute::CStatic::Insert(const ad& record) {
  // A later row of the same code replaces the earlier one in both maps.
  ad& stored = m_records.emplace_back(record);
  m_byCode[stored.code] = &stored;
  m_byAcronym[stored.acronym] = stored.code;
  return stored;
}

const CAttribute::CStatic::ad* CAttribute::CStatic::Find(uint32_t code) const {
  const auto it = m_byCode.find(code);
  return it == m_byCode.end() ? nullptr : it->second;
}

const CAttribute::CStatic::ExAD* CAttribute::CStatic::FindExtension(uint32_t code) const {
  const auto it = m_extensions.find(code);
  return it == m_extensions.end() ? nullptr : &it->second;
}

uint32_t CAttribute::CStatic::CodeOf(const std::wstring& acronym) const {
  if (acronym.empty() || (acronym[0] >= L'0' && acronym[0] <= L'9')) return 0;
  const auto it = m_byAcronym.find(acronym);
  return it == m_byAcronym.end() ? 0 : it->second;
}

// The first match wins, so a standard meaning hides an AML or inland meaning of the same number. A
// list ends at the row with a null meaning, and a null list is passed over. The returned pointer
// refers to the constant rows and needs no freeing.
const wchar_t* CAttribute::CStatic::FindValue(const ad& record, int32_t value) {
  for (const detail::SValueRow* list : {record.values, record.amlValues, record.iencValues})
    for (const detail::SValueRow* v = list; v != nullptr && v->meaning != nullptr; ++v)
      if (v->value == value) return v->meaning;
  return nullptr;
}

const CAttribute::CStatic& CAttribute::Catalogue() {
  static const CStatic* const catalogue = detail::BuildTable<CStatic>();
  return *catalogue;
}

std::wstring CAttribute::GetAcronym(AttributeCode code) {
  if (const auto* record = Catalogue().Find(code)) return record->acronym;
  if (const auto* extension = Catalogue().FindExtension(code)) return extension->acronym;
  return {};
}

std::wstring CAttribute::GetName(AttributeCode code) {
  if (const auto* record = Catalogue().Find(code)) return record->name;
  if (const auto* extension = Catalogue().FindExtension(code)) return extension->name;
  return {};
}

// Extension attributes have no stored type, so they report ATTR_Unknown just as unknown codes do.
int32_t CAttribute::GetType(AttributeCode code) {
  const auto* record = Catalogue().Find(code);
  return record == nullptr ? ATTR_Unknown : record->type;
}

AttributeCode CAttribute::FromAcronym(const std::wstring& acronym) {
  return AttributeCode(Catalogue().CodeOf(acronym));
}

bool CAttribute::IsKnown(AttributeCode code) {
  return Catalogue().Find(code) != nullptr || Catalogue().FindExtension(code) != nullptr;
}

bool CAttribute::IsInProduct(AttributeCode code, unsigned product) {
  const auto* record = Catalogue().Find(code);
  // An extension attribute belongs to product 2 and to no other.
  if (record == nullptr) return product == 2 && Catalogue().FindExtension(code) != nullptr;
  switch (product) {
  case 1: return record->enc != 0;
  case 2: return true;
  case 10: return record->ienc != 0;
  case 20: return record->penc != 0;
  case 51: case 52: case 53: case 54: case 55: case 56: return record->aml[product - 51] != 0;
  case 200: return record->benc != 0;
  default:
    if (product == 57 || (product >= 101 && product <= 117)) return AnyAmlFlag(record->aml);
    return false;
  }
}

// Lists the values of enumerated and list attributes; other types leave the vector empty. The
// three lists are simply appended, so a number present in two of them appears twice, whereas
// FindValue stops at the first.
void CAttribute::GetValues(AttributeCode code, std::vector<CStatic::vd>& values) {
  values.clear();
  const auto* record = Catalogue().Find(code);
  if (record == nullptr || (record->type != ATTR_E && record->type != ATTR_L)) return;
  for (const detail::SValueRow* list : {record->values, record->amlValues, record->iencValues})
    for (const detail::SValueRow* v = list; v != nullptr && v->meaning != nullptr; ++v) {
      CStatic::vd value;
      value.value = v->value;
      value.meaning = v->meaning;
      values.push_back(std::move(value));
    }
}

namespace {
template <class Member>
std::wstring AttributeText(AttributeCode code, Member member) {
  const auto* record = CAttribute::Catalogue().Find(code);
  return record == nullptr ? std::wstring() : record->*member;
}
} // namespace

std::wstring CAttribute::GetNote(AttributeCode code) { return AttributeText(code, &CStatic::ad::furtherRemarks); }
std::wstring CAttribute::GetDefinition(AttributeCode code) { return AttributeText(code, &CStatic::ad::definition); }
// The field behind this getter is valueTable. GetNote, GetS4Reference and GetDistinction also read
// fields with other names, so check the member before changing a field.
std::wstring CAttribute::GetSecondDefinition(AttributeCode code) { return AttributeText(code, &CStatic::ad::valueTable); }
std::wstring CAttribute::GetInt1Reference(AttributeCode code) { return AttributeText(code, &CStatic::ad::int1Reference); }
std::wstring CAttribute::GetS4Reference(AttributeCode code) { return AttributeText(code, &CStatic::ad::m4Reference); }
std::wstring CAttribute::GetRemarks(AttributeCode code) { return AttributeText(code, &CStatic::ad::remarks); }
std::wstring CAttribute::GetSecondRemarks(AttributeCode code) { return AttributeText(code, &CStatic::ad::remarkTable); }
std::wstring CAttribute::GetDistinction(AttributeCode code) { return AttributeText(code, &CStatic::ad::relatedAttributes); }

// Falls back in two steps: an extension attribute shows the number in the user's locale, and
// anything else gives a marker such as "<unknown enum value 7>".
std::wstring CAttribute::GetValueMeaning(AttributeCode code, int32_t value) {
  if (const auto* record = Catalogue().Find(code))
    if (const wchar_t* meaning = CStatic::FindValue(*record, value)) return meaning;
  if (Catalogue().FindExtension(code) != nullptr) return plat::locale::FormatIntegerForLocale(value);
  return L"<unknown enum value " + std::to_wstring(value) + L">";
}

// The status has to be checked before text is used. With FS_BadNumber or FS_UnknownAttribute text
// may still hold its old content, and with FS_NotFound it can be old or only partly filled.
int CAttribute::FormatValue(AttributeCode code, const std::wstring& value, std::wstring& text) {
  if (value.empty()) {
    text.clear();
    return FS_Empty;
  }
  if (const auto* record = Catalogue().Find(code)) {
    switch (record->type) {
    case ATTR_E: {
      const wchar_t* start = value.c_str();
      wchar_t* end = nullptr;
      const long number = std::wcstol(start, &end, 10);
      // The whole value must be one number: "4,5" is FS_BadNumber for this type, though it would
      // be fine for a list attribute.
      if (end == start || *end != L'\0' || number < INT32_MIN || number > INT32_MAX) return FS_BadNumber;
      const wchar_t* meaning = CStatic::FindValue(*record, static_cast<int32_t>(number));
      if (meaning == nullptr) return FS_NotFound;
      text = meaning;
      return FS_Done;
    }
    // Lists and coded strings have rules of their own; the remaining types are shown as they
    // stand.
    case ATTR_L: return FormatListValue(*record, value, text);
    case ATTR_A: return FormatSpecialValue(code, value, text);
    default: text = value; return FS_Done;
    }
  }
  if (Catalogue().FindExtension(code) != nullptr) {
    text = value;
    return FS_Done;
  }
  return FS_UnknownAttribute;
}

// Gives text even where FormatValue finds no meaning. A single enumerated value isn't looked up at
// all, so this is meant for one already known to have no meaning.
std::wstring MeaningsBesideUnknownCodes(AttributeCode code, const std::wstring& value) {
  const auto unknown = [](long number) { return L"unknown value " + std::to_wstring(number); };
  if (CAttribute::GetType(code) == ATTR_E) return unknown(std::wcstol(value.c_str(), nullptr, 10));
  const CAttributeValueList members(value);
  std::wstring joined;
  for (const uint16_t member : members.Values()) {
    std::wstring meaning;
    // Each member is formatted as a list of one, so that an unlisted number affects only its own
    // place: with 1 listed and 99 not, "1,99" gives the meaning of 1 followed by "unknown value
    // 99".
    if (CAttribute::FormatValue(code, std::to_wstring(member), meaning) != FS_Done) meaning = unknown(member);
    if (!joined.empty()) joined += L", ";
    joined += meaning;
  }
  return joined;
}

int CAttribute::FormatListValue(const CStatic::ad& record, const std::wstring& value, std::wstring& text) {
  const CAttributeValueList list(value);
  CAttributeValueList::CIterator it(list);
  std::wstring joined;
  int status = FS_Done;
  while (it.Next()) {
    const wchar_t* meaning = CStatic::FindValue(record, it.Get());
    if (meaning == nullptr) {
      // One unlisted member makes the whole result FS_NotFound, but the loop goes on, so text
      // still receives the meanings that were found.
      status = FS_NotFound;
      continue;
    }
    if (!joined.empty()) joined += L", ";
    joined += meaning;
  }
  text = std::move(joined);
  return status;
}

namespace {

bool IsCatalogueDateAttribute(uint32_t code) {
  static const uint32_t kDates[] = {79,    85,    86,    115,   128,   147,   151,   152,   168,   169,  20484,
                                    20519, 20530, 20540, 20545, 20563, 20577, 20578, 20590, 20598, 20599, 20668};
  for (uint32_t c : kDates)
    if (c == code) return true;
  return false;
}

// Codes whose text is shown unchanged. A coded string attribute that is in none of the groups
// tested by FormatSpecialValue ends as FS_NotFound, so a new one has to join a group.
bool IsCopiedCodedString(uint32_t code) {
  static const uint32_t kCopied[] = {74,  77,    126,   129,   130,   138,   141,   143,
                                     155, 159,   160,   166,   167,   20488, 20517, 20520,
                                     22485, 40136, 40137};
  for (uint32_t c : kCopied)
    if (c == code) return true;
  return false;
}

// The date parser fills what a text lacks from its default, so it reads any
// text as some date; a catalogue date is digits with ISO punctuation.
bool LooksLikeIsoDate(const std::wstring& value) {
  // Only the character set is checked, so "20240131T12:00Z" passes and the parser still decides
  // whether it is a date.
  if (value.empty() || value[0] < L'0' || value[0] > L'9') return false;
  return value.find_first_not_of(L"0123456789-:TZ+.,") == std::wstring::npos;
}

std::wstring FormatCatalogueDate(const pvc::CDateTime& t) {
  // UTC is used because in the user's own zone a date stored as midnight could show as the day
  // before.
  const pvcui::CDateTimeFormatter formatter(pvcui::CDateTimeFormatter::DateShort, pvcui::CDateTimeFormatter::TimeNone,
                                            pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault,
                                            pvc::DaylightModes::Automatic);
  std::wstring text;
  return pvcui::FormatDateTime(t, text, formatter);
}

// A catalogue date that gives no day ("200312", "20031200") or no month
// ("2003", "20030000"): the month and year, or the year, in the user's
// words. A full date parsed with the missing parts taken from today would
// name a day the data never gave. FS_Done or FS_BadNumber (a month beyond
// 12); -1 when the value is no such date.
int FormatPartialCatalogueDate(const std::wstring& value, std::wstring& text) {
  if (value.find_first_not_of(L"0123456789") != std::wstring::npos) return -1;
  // Both flags can be true at once: "20030000" lacks the day and the month, and so does "200300".
  const bool noDay = value.size() == 6 || (value.size() == 8 && value.compare(6, 2, L"00") == 0);
  const bool noMonth = value.size() == 4 || (value.size() == 8 && value.compare(4, 4, L"0000") == 0) ||
                       (value.size() == 6 && value.compare(4, 2, L"00") == 0);
  if (!noDay && !noMonth) return -1;
  const std::wstring year = value.substr(0, 4);
  // The missing month must be handled first; otherwise "20030000" would go on with month 0 and be
  // reported as FS_BadNumber.
  if (noMonth) {
    text = year;
    return FS_Done;
  }
  // The value is known to be all digits and 6 or 8 characters long here, so stoi can't throw.
  // "200312" and "20031200" both give 12, which picks monthNames[11].
  const int month = std::stoi(value.substr(4, 2));
  if (month < 1 || month > 12) return FS_BadNumber;
  text = plat::locale::CurrentLocale().monthNames[size_t(month - 1)] + L" " + year;
  return FS_Done;
}

// Letters match in either case. Null means there is no wording, and the caller then shows the
// value itself.
const wchar_t* BeachSurveyText(wchar_t c) {
  switch (c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c) {
  case L'1': return L"Full beach survey by especially trained team. (AML)";
  case L'2': return L"Organised beach reconnaissance. (AML)";
  case L'3': return L"Considerable information confirmed to a large extent by an experienced observer. (AML)";
  case L'4': return L"Considerable information but no expert confirmation. (AML)";
  case L'5': return L"Some information confirmed by an expert observer. (AML)";
  case L'6': return L"Some information but no expert confirmation. (AML)";
  case L'7': return L"Virtually no information other than charts, maps and publications. (AML)";
  case L'A': return L"Good recent large scale air photographic cover. (AML)";
  case L'B': return L"Good recent small scale air photographic cover available. (AML)";
  case L'C': return L"Only poor or old air photographic cover available. (AML)";
  default: return nullptr;
  }
}

// SORIND: "Country: ..., Authority: ..., Source: ..., ID-Code: ...".
int FormatSourceIndication(const std::wstring& value, std::wstring& text) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (;;) {
    // Splits into at most four parts: "a,b,c,d,e" gives a, b, c and d. With fewer commas the last
    // part runs to the end of the text, so "a,b,c" gives three parts and leaves the ID-Code label
    // blank.
    const size_t comma = parts.size() < 4 ? value.find(L',', start) : std::wstring::npos;
    if (comma == std::wstring::npos || parts.size() == 3) {
      // The fourth part ends at the next comma, if any; the rest is dropped.
      parts.push_back(value.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
      break;
    }
    parts.push_back(value.substr(start, comma - start));
    start = comma + 1;
  }
  text = L"Country: ";
  std::wstring part;
  if (!parts.empty()) {
    // An agency that can't be resolved ends the call with only part of text built.
    if (!GetAgencyCountry(GetAgencyCode(parts[0]), part)) return FS_NotFound;
    text += part;
  }
  text += L", Authority: ";
  if (parts.size() >= 2) {
    part.clear();
    if (!GetAgencyAuthority(GetAgencyCode(parts[1]), part)) return FS_NotFound;
    text += part;
  }
  text += L", Source: ";
  if (parts.size() >= 3) text += parts[2];
  text += L", ID-Code: ";
  if (parts.size() >= 4) text += parts[3];
  return FS_Done;
}

} // namespace

// Each group of codes has its own format: agency, country, date, source indication, beach survey
// or plain copy. A code in no group gives FS_NotFound.
int CAttribute::FormatSpecialValue(AttributeCode code, const std::wstring& value, std::wstring& text) {
  if (code == 1) return GetAgencyAuthority(GetAgencyCode(value), text) ? FS_Done : FS_NotFound;
  if (code == 111 || code == 122) return GetAgencyCountry(GetAgencyCode(value), text) ? FS_Done : FS_NotFound;
  if (IsCatalogueDateAttribute(code)) {
    const int partial = FormatPartialCatalogueDate(value, text);
    // -1 means the value isn't a partial date and goes on to the full parser. A bad month is final
    // and stops here, which works only while the FS_ codes aren't negative.
    if (partial >= 0) return partial;
    pvc::CDateTime t;
    if (!LooksLikeIsoDate(value) || !pvc::CDateTime::ParseIso(t, value, pvc::CDateTime::Now(), false))
      return FS_BadNumber;
    text = FormatCatalogueDate(t);
    return FS_Done;
  }
  if (code == 118 || code == 119) {
    // One reading of the clock serves both arguments below; two readings could fall on either side
    // of midnight.
    const pvc::CDateTime now = pvc::CDateTime::Now();
    pvc::CDateTime t;
    if (!pvc::ParseS57DateText(t, now, value, false, now, true)) return FS_BadNumber;
    text = FormatCatalogueDate(t);
    return FS_Done;
  }
  if (code == 148) return FormatSourceIndication(value, text);
  if (code == 20576) {
    // Only a single character can be a survey code. Longer or unlisted values are shown as they
    // are and still count as FS_Done.
    const wchar_t* meaning = value.size() == 1 ? BeachSurveyText(value[0]) : nullptr;
    text = meaning != nullptr ? std::wstring(meaning) : value;
    return FS_Done;
  }
  if (IsCopiedCodedString(code)) {
    text = value;
    return FS_Done;
  }
  return FS_NotFound;
}

bool VerticalDatumText(uint8_t datum, std::wstring& text) {
  // The datum number is looked up among the values of attribute 185, and text is overwritten
  // whatever the outcome.
  text = CAttribute::GetValueMeaning(AttributeCode(185), datum);
  return !text.empty();
}

} // namespace s57
