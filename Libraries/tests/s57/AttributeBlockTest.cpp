// The packed attribute block: look-ups, building, appending, dumps and the
// archived form, golden bytes included.
#include <s57/model/AttributeBlock.h>
#include <s57/catalogue/AttributeValueList.h>
#include <s57/records/DataRecord.h>

#include <iso8211/DataDescriptiveRecord.h>

#include <env/Exception.h>
#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "../iso8211/RecordBuilder.h"

using namespace s57;
using plat::mfc::CArchive;
using plat::mfc::CArchiveException;
using plat::mfc::CMemoryArchiveStream;

namespace {

constexpr uint16_t kObjnam = 116, kValsou = 179, kColour = 75, kCatlit = 37, kNobjnm = 301, kScamin = 133;

// Builds a block from all its pairs at once. The tests use the result both as the subject and as
// the reference that appended, loaded or record-built blocks must equal.
CAttributeBlock Block(const AttributePairs& pairs) {
  CAttributeBlock b;
  b.Assign(pairs);
  return b;
}

std::vector<uint8_t> Store(const CAttributeBlock& block) {
  CMemoryArchiveStream out;
  CArchive ar(out, CArchive::store);
  WriteAttributeBlock(ar, block);
  // The archive is closed before the bytes are taken, so that nothing written is still waiting in
  // its buffer.
  ar.Close();
  return out.Bytes();
}

CAttributeBlock Load(std::vector<uint8_t> bytes) {
  CMemoryArchiveStream in(std::move(bytes));
  CArchive ar(in, CArchive::load);
  CAttributeBlock block;
  ReadAttributeBlock(ar, block);
  return block;
}

// Gives the cause of the archive exception that loading raises, or -1 if loading succeeds.
// Exceptions of other types pass through and fail the calling test.
int LoadCause(std::vector<uint8_t> bytes) {
  try {
    Load(std::move(bytes));
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return -1;
}

} // namespace

TEST(AttributeBlock, PackedLayout) {
  const CAttributeBlock b = Block({{kObjnam, L"Ab"}, {kValsou, L""}, {kColour, L"1,3"}});
  // The first unit is the number of pairs, followed by a code and an offset for each, then the
  // zero-terminated values. Offsets count units from the start of the block: with three pairs the
  // values begin at 1 + 2 * 3 = 7, "Ab" and its zero take 7 to 9, the empty value is the lone zero
  // at 10, and "1,3" starts at 11.
  EXPECT_EQ(b.Units(), (std::vector<uint16_t>{3, kObjnam, 7, kValsou, 10, kColour, 11, 'A', 'b', 0, 0, '1', ',', '3', 0}));
  EXPECT_TRUE(Block({}).IsEmpty());
}

TEST(AttributeBlock, LookUps) {
  const CAttributeBlock b = Block({{kValsou, L"12  "},
                                   {kScamin, L"12a"},
                                   {kObjnam, L""},
                                   {kNobjnm, L" 7"},
                                   {kColour, L"1,3"},
                                   {kValsou, L"99"},
                                   {kCatlit, L"-2.5e1 "}});
  // Here found is the answer expected from Find and ok the one from GetInt; they differ where the
  // attribute exists but its text is not a clean integer. A value of -1 means that the stored
  // number is not checked in this row.
  struct {
    uint16_t code;
    bool found, ok;
    int32_t value;
    const char* why;
  } ints[] = {
      {kValsou, true, true, 12, "trailing blanks; the first of two pairs"},
      {kScamin, true, false, 12, "trailing letter: value delivered, not ok"},
      {kObjnam, true, false, -1, "empty value"},
      {kNobjnm, true, true, 7, "leading blank"},
      {kColour, true, false, 1, "a list is no integer"},
      {999, false, false, -1, "absent"},
  };
  for (const auto& row : ints) {
    int32_t value = -1;
    EXPECT_EQ(b.GetInt(row.code, value), row.ok) << row.why;
    if (row.value != -1) {
      EXPECT_EQ(value, row.value) << row.why;
    }
    // Preset to a text no row holds, so that the check below can see Find clear its output for an
    // absent code.
    std::wstring text = L"x";
    EXPECT_EQ(b.Find(row.code, text), row.found) << row.why;
    if (!row.found) {
      EXPECT_EQ(text, L"") << row.why;
    }
  }
  std::wstring text;
  ASSERT_TRUE(b.Find(kValsou, text));
  EXPECT_EQ(text, L"12  ") << "first of two";
  double d = 0;
  EXPECT_TRUE(b.GetDouble(kCatlit, d));
  EXPECT_EQ(d, -25.0);
  // As with integers, the number before the stray letter is stored although the answer is false.
  EXPECT_FALSE(b.GetDouble(kScamin, d));
  EXPECT_EQ(d, 12.0);
  // The list starts with other contents to show that a successful look-up replaces them and does
  // not add to them, while a failed one leaves the list alone.
  CAttributeValueList list(L"40");
  EXPECT_TRUE(b.GetList(kColour, list));
  EXPECT_EQ(list.Values(), (std::vector<uint16_t>{1, 3}));
  EXPECT_FALSE(b.GetList(999, list));
  EXPECT_EQ(list.Values(), (std::vector<uint16_t>{1, 3})) << "untouched";
}

TEST(AttributeBlock, AppendKeepsOlderValuesFirst) {
  CAttributeBlock b = Block({{kObjnam, L"old"}, {kColour, L"1"}});
  b.Append({});
  EXPECT_EQ(b, Block({{kObjnam, L"old"}, {kColour, L"1"}}));
  // A code that is already present is added as a further pair and does not overwrite the old one.
  // Since look-ups take the first match, the older value keeps answering.
  b.Append({{kObjnam, L"new"}, {kScamin, L"22000"}});
  EXPECT_EQ(b.Pairs(), (AttributePairs{{kObjnam, L"old"}, {kColour, L"1"}, {kObjnam, L"new"}, {kScamin, L"22000"}}));
  std::wstring text;
  ASSERT_TRUE(b.Find(kObjnam, text));
  EXPECT_EQ(text, L"old");
  // The existing pairs' offsets grow by two units per new pair.
  EXPECT_EQ(b.Units()[2], 9);
  // With two pairs the values began at units 5 and 9. Two more pairs put four units in front of
  // them, hence 9 and 13.
  EXPECT_EQ(b.Units()[4], 13);
  CAttributeBlock empty;
  empty.Append({{kColour, L"2"}});
  EXPECT_EQ(empty, Block({{kColour, L"2"}}));
}

TEST(AttributeBlock, AppendGivesTheUnitsOfTheRebuiltBlock) {
  // Appending moves the packed units unless a value holds surrogates; either
  // way the block equals the one built from all the pairs at once.
  const std::wstring pair(1, static_cast<wchar_t>(0x1F600)), lone(1, static_cast<wchar_t>(0xD800));
  // Where wchar_t has 32 bits, U+1F600 is one character but takes two units in the block, so
  // offsets cannot be worked out from the text length. The lone 0xD800 is half a pair without its
  // partner. In the last row the second value starts at 5 + 30001 = 30006, which still fits 16
  // bits, although its end does not.
  const std::vector<std::pair<AttributePairs, AttributePairs>> cases = {
      {{{kObjnam, L"old"}}, {{kScamin, L"22000"}}},
      {{{kObjnam, L""}, {kColour, L"1,3"}, {kObjnam, L"again"}}, {{kValsou, L""}, {kNobjnm, L"\u00e9t\u00e9"}}},
      {{{kNobjnm, L"x" + pair + L"y"}}, {{kObjnam, L"after"}}},
      {{{kNobjnm, lone}}, {{kObjnam, L"after"}}},
      {{{kObjnam, L"before"}}, {{kNobjnm, pair}, {kValsou, lone}}},
      {{{kObjnam, std::wstring(30000, L'a')}}, {{kNobjnm, std::wstring(40000, L'b')}}},
  };
  for (const auto& [first, second] : cases) {
    CAttributeBlock b = Block(first);
    b.Append(second);
    AttributePairs all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(b, Block(all)) << first.front().second.size();
    EXPECT_EQ(b.Pairs(), all);
  }
}

TEST(AttributeBlock, TooLongForItsOffsetsIsRefused) {
  // With three pairs the values would start at 7, 40008 and 80009, and the last exceeds the 65535
  // that a 16-bit offset can hold. With two pairs the starts are 5 and 40006.
  const std::wstring big(40000, L'a');
  EXPECT_THROW(Block({{kObjnam, big}, {kNobjnm, big}, {kValsou, L"1"}}), env::CExceptionUser);
  // The last value may run past 65535 units; only its start must be reachable.
  EXPECT_NO_THROW(Block({{kObjnam, big}, {kNobjnm, big}}));
  CAttributeBlock b = Block({{kObjnam, big}, {kNobjnm, big}});
  // The existing block is valid by itself; only the added pair would start out of reach. The count
  // afterwards shows that the check comes before the block is changed.
  EXPECT_THROW(b.Append({{kValsou, L"1"}}), env::CExceptionUser);
  EXPECT_EQ(b.Count(), 2u) << "a refused append leaves the block as it was";
}

TEST(AttributeBlock, Dump) {
  const CAttributeBlock b =
      Block({{kObjnam, L"Bay"}, {kValsou, L""}, {kColour, L"1,3"}, {171, L"9"}, {4242, L"x"}, {kCatlit, L"1,99"}});
  std::wostringstream plain, checked;
  // The second argument is the number of blanks before each line. Mode 0x01 prints the bare
  // values; mode 0x02 also explains coded values and marks empty values and unknown attribute
  // codes.
  b.Dump(plain, 2, 0x01);
  b.Dump(checked, 1, 0x02);
  EXPECT_EQ(plain.str(),
            L"  OBJNAM (Object name) = Bay\n"
            L"  VALSOU (Value of sounding) = \n"
            L"  COLOUR (Colour) = 1,3\n"
            L"  TOPSHP (Topmark/daymark shape) = 9\n"
            L"   () = x\n"
            L"  CATLIT (Category of light) = 1,99\n");
  // List items are explained one by one, so the known 1 in "1,99" keeps its meaning beside the
  // unknown 99. Code 4242 has neither acronym nor name, which leaves those places blank in both
  // modes.
  EXPECT_EQ(checked.str(),
            L" OBJNAM (Object name) = Bay\n"
            L" VALSOU (Value of sounding) =  <<No Value>>\n"
            L" COLOUR (Colour) = 1,3 (white, red)\n"
            L" TOPSHP (Topmark/daymark shape) = 9 (cube, point up)\n"
            L"  () = x <<Unknown Attribute Code>>\n"
            L" CATLIT (Category of light) = 1,99 (directional function, unknown value 99)\n");
}

TEST(AttributeBlock, ArchivedFormGoldenBytes) {
  // An empty block is stored as a zero length alone, with no format byte after it.
  EXPECT_EQ(Store(CAttributeBlock()), (std::vector<uint8_t>{0, 0, 0, 0}));
  // In the units, the first value starts at 1 + 2 * 2 = 5 and, with its two characters and zero,
  // ends at 7, so the empty value has offset 8. Each unit is stored with its low byte first.
  const CAttributeBlock b = Block({{kObjnam, L"\u00C5s"}, {kColour, L""}});
  // L = 2 * (1 + 4 + 3 + 1) units, format 1, then the units.
  EXPECT_EQ(Store(b), (std::vector<uint8_t>{18, 0, 0, 0, 1,   2, 0,    116, 0, 5, 0, 75, 0, 8, 0,
                                            0xC5, 0, 's', 0, 0, 0, 0, 0}));
  EXPECT_EQ(Load(Store(b)), b);
  EXPECT_EQ(Store(Load(Store(b))), Store(b));
  EXPECT_TRUE(Load({0, 0, 0, 0}).IsEmpty());
}

TEST(AttributeBlock, OldEightBitFormReadsAsTheSameAttributes) {
  // Count 2; (OBJNAM, byte offset 10), (COLOUR, byte offset 13); values in
  // Windows-1252.
  const std::vector<uint8_t> old = {15, 0, 0, 0, 0, 2, 0, 116, 0, 10, 0, 75, 0, 13, 0, 0xC5, 's', 0, '1', 0};
  // The length 15 counts the bytes after the format byte 0. Offsets are in bytes from the count:
  // two for the count and four for each of two pairs give 10, and three bytes for the first value
  // give 13.
  const CAttributeBlock b = Load(old);
  EXPECT_EQ(b, Block({{kObjnam, L"\u00C5s"}, {kColour, L"1"}}));
  // Byte 4 is the format byte, straight after the four bytes of the length.
  EXPECT_EQ(Store(b)[4], 1) << "written back in the UTF-16 form";
}

TEST(AttributeBlock, DamagedOrForgedBlocksAreRefused) {
  // The cause tells two kinds of damage apart: endOfFile where the data stop before the stated
  // length, genericException where the length or the contents contradict themselves. With one pair
  // the values can start at unit 3 at the earliest, so offset 1 points at the code. The negative
  // length is -2, an even number, so the check for odd lengths would not catch it.
  struct {
    std::vector<uint8_t> bytes;
    int cause;
    const char* why;
  } rows[] = {
      {{0xFF, 0xFF, 0xFF, 0x7F, 1, 1, 0}, CArchiveException::endOfFile, "forged length ends at the data's end"},
      {{8, 0, 0, 0, 1, 2, 0, 116, 0}, CArchiveException::endOfFile, "truncated block"},
      {{6, 0, 0, 0, 1, 1, 0, 116, 0, 3, 0}, CArchiveException::genericException, "offset at the end, no terminator"},
      {{6, 0, 0, 0, 1, 1, 0, 116, 0, 1, 0}, CArchiveException::genericException, "offset into the pairs"},
      {{8, 0, 0, 0, 1, 9, 0, 116, 0, 3, 0, 0, 0}, CArchiveException::genericException, "more pairs than bytes"},
      {{8, 0, 0, 0, 1, 1, 0, 116, 0, 3, 0, 'a', 0}, CArchiveException::genericException, "value without terminator"},
      {{7, 0, 0, 0, 1, 1, 0, 116, 0, 3, 0, 0}, CArchiveException::genericException, "odd length"},
      {{0xFE, 0xFF, 0xFF, 0xFF, 1}, CArchiveException::genericException, "negative length"},
      {{7, 0, 0, 0, 0, 1, 0, 116, 0, 6, 0, 'a'}, CArchiveException::genericException, "8-bit value without terminator"},
  };
  for (const auto& row : rows) EXPECT_EQ(LoadCause(row.bytes), row.cause) << row.why;
}

// A feature record of the given ATTF and NATF field bytes (NATF two-byte,
// lexical level 2), with its DDR.
class CAttributeRecord {
public:
  // Builds the descriptive record first, as the data record is read with its field descriptions.
  // The FRID bytes give RCNM 100 and RCID 5, which the message about overlong attributes later
  // names.
  CAttributeRecord(const iso8211test::Bytes& attf, const iso8211test::Bytes& natf) {
    using namespace iso8211test;
    SLeader l;
    m_ddrBytes =
        BuildRecord(l, {{"0000", B("0000;&   \x1f" "0001FRID\x1e")},
                        {"0001", Description("0500;&   ", "id", "", "(b12)")},
                        {"FRID", Description("1600;&   ", "frid", "RCNM!RCID!PRIM!GRUP!OBJL!RVER!RUIN", "(b11,b14,2b11,2b12,b11)")},
                        {"ATTF", Description("2600;&   ", "attf", "*ATTL!ATVL", "(b12,A)")},
                        {"NATF", Description("2600;&%/A", "natf", "*ATTL!ATVL", "(b12,A)")}});
    SLeader dl;
    dl.id = 'D';
    // Five digits for lengths and positions leave room for the longest field used here: three
    // values of 33000 characters make an ATTF of 99010 bytes.
    dl.sizeLength = 5;
    dl.sizePosition = 5;
    m_data = BuildRecord(dl, {{"0001", {1, 0, 0x1e}},
                              {"FRID", {100, 5, 0, 0, 0, 1, 1, 75, 0, 1, 0, 1, 0x1e}},
                              {"ATTF", attf},
                              {"NATF", natf}});
    m_ddr = std::make_unique<iso8211::CDataDescriptiveRecord>(m_ddrBytes.data(), m_ddrBytes.size());
    EXPECT_TRUE(m_ddr->CreateDataDescriptions());
    m_record = std::make_unique<CDataRecord>(m_data.data(), m_data.size(), *m_ddr);
  }
  const CDataRecord& Record() const { return *m_record; }

  // The pairs as the field iterator reads them: an empty answer is an
  // empty value.
  AttributePairs Pairs() const {
    // Collects the pairs through the field iterator, ATTF before NATF, as a second route to
    // compare FromFeatureRecord with. Answers other than valid or empty add no pair.
    AttributePairs pairs;
    for (const char* tag : {"ATTF", "NATF"}) {
      for (CFieldIterator it(*m_record, tag); it.Next();) {
        uint16_t code = 0;
        std::wstring value;
        const int status = it.GetAttribute(code, value);
        if (status == iso8211::kStatusValid || status == iso8211::kStatusEmpty)
          pairs.emplace_back(code, status == iso8211::kStatusValid ? value : std::wstring());
      }
    }
    return pairs;
  }

private:
  // Members are destroyed in reverse order, so the record goes before the descriptive record, and
  // both go before the bytes they were built from.
  iso8211test::Bytes m_ddrBytes;
  iso8211test::Bytes m_data;
  std::unique_ptr<iso8211::CDataDescriptiveRecord> m_ddr;
  std::unique_ptr<CDataRecord> m_record;
};

// A two-byte attribute field: each code, then its value in UTF-16.
iso8211test::Bytes NatfField(std::initializer_list<std::pair<uint16_t, std::u16string>> values) {
  iso8211test::Bytes b;
  for (const auto& [code, text] : values) {
    // Low byte first: code 301 is 0x012D and becomes 2D 01.
    b.push_back(static_cast<uint8_t>(code & 0xFF));
    b.push_back(static_cast<uint8_t>(code >> 8));
    for (char16_t c : text) {
      b.push_back(static_cast<uint8_t>(c & 0xFF));
      b.push_back(static_cast<uint8_t>(c >> 8));
    }
    // At this lexical level the terminators are two bytes wide as well: 0x1f and 0 after each
    // value, 0x1e and 0 at the end of the field.
    b.push_back(0x1f);
    b.push_back(0);
  }
  b.push_back(0x1e);
  b.push_back(0);
  return b;
}

// A feature record whose NATF holds two-byte values, as no sample cell has
// one: the block gets ATTF's pairs, then NATF's, in UTF-16.
TEST(AttributeBlock, TwoByteNationalValuesFromARecord) {
  const CAttributeRecord record({116, 0, 'B', 'a', 'y', 0x1f, 0x1e},
                                NatfField({{kNobjnm, u"\u00C5g\u00E5rd"}, {300, u"\u03A9 \u4E2D"}}));
  const CAttributeBlock b = CAttributeBlock::FromFeatureRecord(record.Record());
  EXPECT_EQ(b.Pairs(), (AttributePairs{{kObjnam, L"Bay"}, {kNobjnm, L"\u00C5g\u00E5rd"}, {300, L"\u03A9 \u4E2D"}}));
  EXPECT_EQ(Load(Store(b)), b);
}

// The block a record gives is the one its pairs give: eight-bit values in
// the ANSI code page (0x80 to 0x9F are not their own code points), empty
// values, values beyond the basic plane as surrogate pairs.
TEST(AttributeBlock, RecordValuesLaidOutAsTheirPairs) {
  // In Windows-1252 the bytes 0x80 and 0x9F stand for U+20AC and U+0178, whereas 0xE9 has the same
  // number in Unicode. A plain widening of bytes would get only the last one right.
  const CAttributeRecord record({116, 0, 0x80, 'a', 0x9f, 0xe9, 0x1f, 179, 0, 0x1f, 75, 0, '1', ',', '3', 0x1f, 0x1e},
                                NatfField({{kNobjnm, u"\U0001F600 x"}, {300, u""}}));
  const CAttributeBlock b = CAttributeBlock::FromFeatureRecord(record.Record());
  const AttributePairs pairs = record.Pairs();
  // The iterator's pairs are checked against literals first; otherwise the comparison with the
  // block could pass with both routes wrong in the same way.
  EXPECT_EQ(pairs, (AttributePairs{{kObjnam, L"\u20ACa\u0178\u00E9"},
                                   {kValsou, L""},
                                   {kColour, L"1,3"},
                                   {kNobjnm, L"\U0001F600 x"},
                                   {300, L""}}));
  EXPECT_EQ(b, Block(pairs));
  EXPECT_EQ(b.Pairs(), pairs);
  // Both fields hold just their terminator. The temporary record lives until the end of the full
  // expression, so the reference from Record() stays valid during the call.
  EXPECT_TRUE(CAttributeBlock::FromFeatureRecord(CAttributeRecord({0x1e}, {0x1e, 0}).Record()).IsEmpty());
}

// Offsets beyond 16 bits refuse the record's block, naming the record.
TEST(AttributeBlock, RecordTooLongForItsOffsetsIsRefused) {
  const auto attf = [](size_t values) {
    iso8211test::Bytes b;
    for (size_t i = 0; i < values; ++i) {
      b.insert(b.end(), {116, 0});
      b.insert(b.end(), 33000, 'a');
      b.push_back(0x1f);
    }
    b.push_back(0x1e);
    return b;
  };
  // Two values start at units 5 and 33006, within reach. Three would start at 7, 33008 and 66009,
  // the last beyond 65535.
  EXPECT_EQ(CAttributeBlock::FromFeatureRecord(CAttributeRecord(attf(2), {0x1e, 0}).Record()).Count(), 2u);
  try {
    CAttributeBlock::FromFeatureRecord(CAttributeRecord(attf(3), {0x1e, 0}).Record());
    ADD_FAILURE() << "no exception";
  } catch (const env::CExceptionUser& e) {
    EXPECT_EQ(e.GetProblem(), L"The attributes are too long to be stored");
    // The size named is that of the whole block: 1 + 2 * 3 units for count and pairs, plus 3 *
    // 33001 for the values with their zeros. RCNM 100 appears as FE and the RCID is padded to ten
    // digits.
    EXPECT_EQ(e.GetDetail(), L"units(99010) record(FE 0000000005)") << e.GetDetail();
  }
}
