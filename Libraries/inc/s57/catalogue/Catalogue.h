// The S-57 object and attribute catalogue: for every object class code its
// acronym, name, attribute sets and product membership; for every attribute
// code its acronym, name, value type and the meanings of its enumerated
// values, and the readable form of a stored value. It covers S-57 Edition
// 3.1 as supplemented, the Inland ENC catalogue, the Additional Military
// Layers, the Port ENC and overlay additions and the system's own extension
// codes. The standard rows come from gdal-data's catalogue files
// (scripts/gen_s57_catalogue); texts no source gives (definitions, INT 1 and
// M-4 references, remarks, most AML names) are empty.
//
// Both catalogues are built once, on first use, and are read-only and
// lock-free afterwards. Look-ups never throw: an unknown code gives empty
// texts, type 6, "<unknown enum value %d>", status 3 or false.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace s57 {

namespace detail {
struct SValueRow;
}

// An S-57 object class code (OBJL) and attribute code (ATTL), 32 bits wide.
enum ObjectCode : uint32_t {};
enum AttributeCode : uint32_t {};

// Attribute value types; 6 for a code the catalogue has no record of.
enum AttributeType : int32_t {
  ATTR_E = 0,  // enumerated
  ATTR_L = 1,  // list of enumerated values
  ATTR_F = 2,  // float
  ATTR_I = 3,  // integer
  ATTR_A = 4,  // coded string
  ATTR_S = 5,  // free text
  ATTR_Unknown = 6,
};

// ISO 8211 access statuses that FormatValue answers with.
enum FormatStatus : int {
  FS_UnknownAttribute = 3,
  FS_BadNumber = 6,
  FS_NotFound = 7,
  FS_Empty = 8,
  FS_Done = 9,
};

// Smallest prime strictly above n: the hash table size of the code and
// acronym maps for the planned row count.
uint32_t SmallestPrimeAbove(uint32_t n);

// The six AML product flags, in this order.
enum AmlFlag : int { AML_MFF = 0, AML_RAL, AML_LBO, AML_CLB, AML_ESB, AML_SBO };

class CObjectClass {
public:
  class CStatic {
  public:
    struct od {
      ObjectCode code{};
      // Attribute sets A, B, C: the standard layer, the AML layer and the
      // inland layer; each a zero-terminated list of attribute codes or null.
      const uint32_t* set[3] = {};
      const uint32_t* amlSet[3] = {};
      const uint32_t* iencSet[3] = {};
      std::wstring acronym;
      std::wstring name;
      uint8_t enc = 0, ienc = 0, benc = 0, penc = 0;
      uint8_t aml[6] = {};
      std::wstring definition, int1Reference, m4Reference, remarks, distinction;
    };
    struct ExOD {
      std::wstring acronym;
      std::wstring name;
    };

    CStatic();
    const od* Find(uint32_t code) const;
    const ExOD* FindExtension(uint32_t code) const;
    uint32_t CodeOf(const std::wstring& acronym) const;
    // Rows planned for the code and acronym maps: standard and AML rows plus 9.
    static constexpr uint32_t kPlannedRows = 184 + 107 + 9;
    size_t RecordCount() const { return m_byCode.size(); }
    size_t ExtensionCount() const { return m_extensions.size(); }

  private:
    od& Insert(const od& record);
    std::deque<od> m_records;
    std::unordered_map<uint32_t, od*> m_byCode;
    std::unordered_map<std::wstring, uint32_t> m_byAcronym;
    std::unordered_map<uint32_t, ExOD> m_extensions;
  };

  static const CStatic& Catalogue();

  static std::wstring GetAcronym(ObjectCode code);
  static std::wstring GetDescription(ObjectCode code);
  // The code of an acronym (case as stored); 0 for an empty text, a text
  // starting with a digit or an unknown acronym.
  static ObjectCode FromAcronym(const std::wstring& acronym);
  static bool IsKnown(ObjectCode code);
  // The catalogue texts of a class; empty for a code without a standard
  // record. The remarks of an extension class read "Extension object class".
  static std::wstring GetDefinition(ObjectCode code);
  static std::wstring GetINT1Reference(ObjectCode code);
  static std::wstring GetM4Reference(ObjectCode code);
  static std::wstring GetRemarks(ObjectCode code);
  static std::wstring GetDistinction(ObjectCode code);
  // The names the feature pages know the two references by.
  static std::wstring GetInt1Reference(ObjectCode code) { return GetINT1Reference(code); }
  static std::wstring GetS4Reference(ObjectCode code) { return GetM4Reference(code); }
  // Replaces the output by the attribute codes of set 0 (A), 1 (B) or 2 (C)
  // over all three layers, each code once; false and an empty set for a
  // code without a standard record (also an extension class) or another set.
  static bool GetAttributeSet(ObjectCode code, int set, std::set<AttributeCode>& codes);
};

// Whether an object class belongs to a product (S57Product code).
bool IsObjectClassInProduct(ObjectCode code, unsigned product);

class CAttribute {
public:
  class CStatic {
  public:
    struct vd {
      int32_t value = -1;
      std::wstring meaning, definition, int1Reference, m4Reference;
    };
    struct ad {
      AttributeCode code{};
      int32_t type = ATTR_Unknown;
      // The value lists, searched in this order; each ends at a null meaning.
      const detail::SValueRow* values = nullptr;
      const detail::SValueRow* amlValues = nullptr;
      const detail::SValueRow* iencValues = nullptr;
      std::wstring acronym;
      std::wstring name;
      uint8_t enc = 0, ienc = 0, benc = 0, penc = 0;
      uint8_t aml[6] = {};
      std::wstring remarks, remarkTable, furtherRemarks, relatedAttributes, definition, valueTable,
          int1Reference, m4Reference;
    };
    struct ExAD {
      std::wstring acronym;
      std::wstring name;
    };

    CStatic();
    const ad* Find(uint32_t code) const;
    const ExAD* FindExtension(uint32_t code) const;
    uint32_t CodeOf(const std::wstring& acronym) const;
    // The meaning of a value: the standard list, then the AML list, then the
    // inland list; null when none holds it.
    static const wchar_t* FindValue(const ad& record, int32_t value);
    // Rows planned for the code and acronym maps: standard, AML and inland
    // rows plus 6.
    static constexpr uint32_t kPlannedRows = 200 + 319 + 86 + 6;
    size_t RecordCount() const { return m_byCode.size(); }
    size_t ExtensionCount() const { return m_extensions.size(); }

  private:
    ad& Insert(const ad& record);
    std::deque<ad> m_records;
    std::unordered_map<uint32_t, ad*> m_byCode;
    std::unordered_map<std::wstring, uint32_t> m_byAcronym;
    std::unordered_map<uint32_t, ExAD> m_extensions;
  };

  static const CStatic& Catalogue();

  static std::wstring GetAcronym(AttributeCode code);
  static std::wstring GetName(AttributeCode code);
  static int32_t GetType(AttributeCode code);
  static AttributeCode FromAcronym(const std::wstring& acronym);
  static bool IsKnown(AttributeCode code);
  // Whether the attribute belongs to the catalogue of a product.
  static bool IsInProduct(AttributeCode code, unsigned product);
  // The catalogue values of an enumerated or list attribute (all three
  // lists, in search order); empty for other attributes.
  static void GetValues(AttributeCode code, std::vector<CStatic::vd>& values);
  static std::wstring GetNote(AttributeCode code);
  static std::wstring GetDefinition(AttributeCode code);
  static std::wstring GetSecondDefinition(AttributeCode code);
  static std::wstring GetInt1Reference(AttributeCode code);
  static std::wstring GetS4Reference(AttributeCode code);
  static std::wstring GetRemarks(AttributeCode code);
  static std::wstring GetSecondRemarks(AttributeCode code);
  static std::wstring GetDistinction(AttributeCode code);

  // The display text of one number of an attribute: its meaning; for an
  // extension attribute the number in the user's locale; otherwise
  // "<unknown enum value %d>".
  static std::wstring GetValueMeaning(AttributeCode code, int32_t value);
  // A stored value as display text; returns a FormatStatus.
  static int FormatValue(AttributeCode code, const std::wstring& value, std::wstring& text);
  static int FormatListValue(const CStatic::ad& record, const std::wstring& value, std::wstring& text);
  static int FormatSpecialValue(AttributeCode code, const std::wstring& value, std::wstring& text);
};

// An enumerated or list value holding a code the catalogue has no meaning
// for: each member's meaning, and "unknown value <code>" for an unknown
// member, so that one unknown member never hides what the others say
// ("red, unknown value 99"). Empty when the value is no number list at all.
std::wstring MeaningsBesideUnknownCodes(AttributeCode code, const std::wstring& value);

// The meaning of a vertical datum value (VERDAT); false when it is empty.
bool VerticalDatumText(uint8_t datum, std::wstring& text);

} // namespace s57
