// The S-52 presentation library in its DAI exchange form, as every importer
// of the SDK reads it: the walk that divides a text into fields, and the
// record classes, light views of one field each, through which the fields'
// subfields are read. A record points into the text and copies nothing, so
// the text must outlive it.
//
// The text may come from a file a client names, so nothing here trusts it:
// the walk ends at a field whose length runs past the end of the text, and
// every subfield is bounded by its field's data length (a variable subfield
// without its terminator ends at the field's end; a fixed subfield that
// starts past the end reads empty, one cut by the end reads what is there).
// Well-formed texts read exactly as the format describes.
#pragma once

#include <plat/gdi/Types.h>
#include <s57/model/Feature.h>

#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace s57 {

// The "C" locale for the number conversions of the presentation library's
// texts and instructions (the C library's _l conversions), whatever the
// user's locale.
locale_t PresLibCLocale();

// One field of a DAI text: its 4-byte tag and its data, the bytes its
// 5-digit length counts (the unit terminator included where the field has
// one; the line end is not part of it).
struct SPresLibField {
    std::string_view tag;
    const char* data = nullptr;
    int32_t length = 0;
    size_t offset = 0; // of the tag in the text
};

// Walks a text field by field from offset 0. A field is a tag, a 5-byte
// decimal length (leading blanks skipped, no digits counts as 0) and that
// many data bytes, followed by CR LF, a lone LF or nothing; a lone CR is
// not a line end and stays the first byte of the next tag. The walk ends
// at the end of the text and at the first field whose tag, length or data
// would run past it.
class CPresLibWalk {
public:
    CPresLibWalk(const char* text, size_t length);

    // Moves to the next field; false at the end.
    bool Next();
    const SPresLibField& Field() const { return m_field; }
    // Whether the current field has this tag (compared whole).
    bool Is(std::string_view tag) const { return m_field.tag == tag; }
    // Offset at which the walk goes on after the current field.
    size_t NextOffset() const { return m_next; }
    size_t TextLength() const { return m_length; }

private:
    const char* m_text;
    size_t m_length;
    size_t m_next = 0;
    SPresLibField m_field;
};

// The base of the record classes: a view of one field's data.
class CPresLibRecord {
public:
    CPresLibRecord(const char* data, int32_t length);
    virtual ~CPresLibRecord() = default;
    CPresLibRecord(const CPresLibRecord&) = delete;
    CPresLibRecord& operator=(const CPresLibRecord&) = delete;

    // Whether the field's values are among those the format admits.
    virtual bool IsValid() const = 0;
    // The subfield widths from subfield 0: 0 is a variable subfield ended
    // by 0x1F or 0x1E, anything else a fixed width without terminator.
    virtual std::span<const uint32_t> GetWidths() const = 0;

    // Subfield n from the thread's 8-bit code page (Windows-1252); empty for
    // a subfield the width table or the field does not hold.
    std::wstring GetSubfield(size_t n) const;
    // Subfield n as a decimal integer, as the C library's wide string to
    // long conversion reads it (leading blanks and a sign allowed, 0 without
    // digits), held within the 32-bit range.
    int32_t GetSubfieldInt(size_t n) const;
    // Subfield n as a real number, as the C library's wide string to double
    // conversion reads it in the "C" locale ("." the decimal point).
    double GetSubfieldReal(size_t n) const;

    const char* Data() const { return m_data; }
    int32_t Length() const { return m_length; }

protected:
    // The bytes of subfield n (bounded by the field).
    std::string_view SubfieldBytes(size_t n) const;
    // Whether subfield n begins with c.
    bool SubfieldStartsWith(size_t n, char c) const;
    // The box of a definition from the subfields of its left column, top
    // row, width and height; with atLeastOne, extents below 2 count as 1.
    void BoxFromSubfields(plat::gdi::RectL& rect, size_t left, size_t top, size_t width, size_t height,
                          bool atLeastOne) const;

private:
    const char* m_data;
    int32_t m_length;
};

// A field read as one text: INST, the explanations, the vector and bitmap
// rows, DISC and LUCM.
class CPresLibRecord_Text : public CPresLibRecord {
public:
    CPresLibRecord_Text(const char* data, int32_t length) : CPresLibRecord(data, length) {}
    bool IsValid() const override { return true; }
    std::span<const uint32_t> GetWidths() const override;
    // The whole data less one trailing 0x1F.
    std::wstring GetText() const;
    // The text as an unsigned decimal (the C library's wide string to
    // unsigned long conversion, base 10), 0 when empty; held within 32 bits.
    uint32_t GetUInt() const;
};

// Display categories of a DISC field.
enum PresLibDisplayCategory : int32_t {
    DC_DisplayBase = 0,
    DC_Standard = 1,
    DC_Other = 2,
    DC_Empty = 3,
    DC_MarinersStandard = 4,
    DC_MarinersOther = 5,
    DC_DisplayBase2 = 6,
    DC_Unknown = 7,
};

class CPresLibRecord_DISC : public CPresLibRecord_Text {
public:
    using CPresLibRecord_Text::CPresLibRecord_Text;
    PresLibDisplayCategory GetDisplayCategory() const;
};

// The viewing group of a look-up entry is its GetUInt.
class CPresLibRecord_LUCM : public CPresLibRecord_Text {
public:
    using CPresLibRecord_Text::CPresLibRecord_Text;
};

// A look-up table entry's header: MODN, RCID, STAT, OBCL, FTYP, DPRI, RPRI,
// TNAM.
class CPresLibRecord_LUPT : public CPresLibRecord {
public:
    using CPresLibRecord::CPresLibRecord;
    bool IsValid() const override;
    std::span<const uint32_t> GetWidths() const override;
    // FG_Point, FG_Line or FG_Area by the first character of FTYP, else
    // FG_Unknown.
    S57FeatureGeometry GetObjectType() const;
    // False only for the tables "SYMBOLIZED_BOUNDARIES" and "PAPER_CHART".
    bool IsSimplifiedTable() const;
};

// A look-up entry's attribute conditions: pairs of a 6-character acronym
// and a value ended by 0x1F.
class CPresLibRecord_ATTC : public CPresLibRecord {
public:
    CPresLibRecord_ATTC(const char* data, int32_t length);
    bool IsValid() const override { return true; }
    std::span<const uint32_t> GetWidths() const override { return m_widths; }
    uint16_t GetPairCount() const { return m_pairs; }
    // Pair i; false, leaving both untouched, when there is no such pair.
    bool GetAttribute(size_t i, std::wstring& acronym, std::wstring& value) const;

private:
    uint16_t m_pairs = 0;
    std::vector<uint32_t> m_widths;
};

// A colour letter and the colour token index it stands for (-1 for a
// token the colour token table does not know).
using PresLibColourPairs = std::vector<std::pair<wchar_t, int32_t>>;

// The colour references of a line style, pattern or symbol (LCRF, PCRF,
// SCRF): pairs of a colour letter and a 5-character colour token.
class CPresLibRecord_xCRF : public CPresLibRecord {
public:
    CPresLibRecord_xCRF(const char* data, int32_t length);
    bool IsValid() const override { return true; }
    std::span<const uint32_t> GetWidths() const override { return m_widths; }
    uint16_t GetPairCount() const { return m_pairs; }
    // Appends the pairs in field order, leaving out those whose letter is
    // missing.
    void GetColourPairs(PresLibColourPairs& list) const;

private:
    uint16_t m_pairs = 0;
    std::vector<uint32_t> m_widths;
};

// Colour table indices of COLS (also the palette numbers).
enum PresLibColourTable : int32_t {
    CT_DayBright = 0,
    CT_Day = 1,
    CT_DayBlackBack = 2,
    CT_Dusk = 3,
    CT_Night = 4,
    CT_NightUnfiltered = 5,
    CT_Unknown = 7,
};

// A colour table's header: MODN, RCID, STAT, CTUS.
class CPresLibRecord_COLS : public CPresLibRecord {
public:
    using CPresLibRecord::CPresLibRecord;
    bool IsValid() const override;
    std::span<const uint32_t> GetWidths() const override;
    PresLibColourTable GetTableIndex() const;
};

// One colour: CTOK, CHRX, CHRY, CLUM and the colour's name.
class CPresLibRecord_CCIE : public CPresLibRecord {
public:
    using CPresLibRecord::CPresLibRecord;
    bool IsValid() const override { return true; }
    std::span<const uint32_t> GetWidths() const override;
    std::wstring GetToken() const { return GetSubfield(0); }
    // The colour (0x00BBGGRR) of x, y and luminance through the process's
    // CIE converter (PresLibFile_Palettes.h).
    uint32_t GetColour() const;
};

// A point symbol's definition: SYNM, SYDF, SYCL, SYRW, SYHL, SYVL, SBXC,
// SBXR.
class CPresLibRecord_SYMD : public CPresLibRecord {
public:
    using CPresLibRecord::CPresLibRecord;
    bool IsValid() const override;
    std::span<const uint32_t> GetWidths() const override;
    std::wstring GetName() const { return GetSubfield(0); }
    bool IsVector() const;
    void GetBoundingBox(plat::gdi::RectL& rect) const;
};

// An area pattern's definition: PANM, PADF, PATP, PASP, PAMI, PAMA, PACL,
// PARW, PAHL, PAVL, PBXC, PBXR.
class CPresLibRecord_PATD : public CPresLibRecord {
public:
    using CPresLibRecord::CPresLibRecord;
    bool IsValid() const override;
    std::span<const uint32_t> GetWidths() const override;
    std::wstring GetName() const { return GetSubfield(0); }
    bool IsVector() const;
    void GetBoundingBox(plat::gdi::RectL& rect) const;
};

// A line style's definition: LINM, LICL, LIRW, LIHL, LIVL, LBXC, LBXR.
class CPresLibRecord_LIND : public CPresLibRecord {
public:
    using CPresLibRecord::CPresLibRecord;
    bool IsValid() const override { return true; }
    std::span<const uint32_t> GetWidths() const override;
    std::wstring GetName() const { return GetSubfield(0); }
    // Extents below 2 count as 1.
    void GetBoundingBox(plat::gdi::RectL& rect) const;
};

} // namespace s57
