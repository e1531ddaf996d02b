// Product and intended usage: stored form, ordering key, band table, texts.
#include <s57/catalogue/ProductAndUsage.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace s57;
using plat::mfc::CArchive;
using plat::mfc::CArchiveException;
using plat::mfc::CMemoryArchiveStream;

namespace {

// Takes the bytes by value so that a row's braces can be passed directly; data that ends too soon
// leaves as the archive's exception.
SProductAndUsage ReadBytes(std::vector<uint8_t> bytes) {
  CMemoryArchiveStream stream(std::move(bytes));
  CArchive ar(stream, CArchive::load);
  return ReadProductAndUsage(ar);
}

// Turns the exception's cause into a value that can be compared. Only archive exceptions are
// caught, so one of another type fails the test by itself.
int ArchiveCause(const std::function<void()>& f) {
  try {
    f();
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  // Stands for a call that raised nothing, so the comparison with an expected cause fails.
  return -1;
}

} // namespace

// The usage is the first byte and the product the second. Product 0 becomes 1 for usages 3 and 6,
// while usages 0 and 7 keep product 0.
TEST(ProductAndUsage, StoredFormReadsOldEncBandsAsEnc) {
  struct {
    std::vector<uint8_t> bytes;
    uint8_t product, usage;
    const char* why;
  } rows[] = {
      {{3, 0, 0, 0}, 1, 3, "ENC usage without a product is an ENC"},
      {{6, 0, 0, 0}, 1, 6, "last ENC usage"},
      {{0, 0, 0, 0}, 0, 0, "nothing stays nothing"},
      {{7, 0, 0, 0}, 0, 7, "river band is no ENC band"},
      {{5, 10, 0xAB, 0xCD}, 10, 5, "reserved bytes are skipped whatever they hold"},
      {{100, 57, 0, 0}, 57, 100, "AML unscaled"},
  };
  for (const auto& row : rows) {
    const SProductAndUsage v = ReadBytes(row.bytes);
    EXPECT_EQ(v.product, row.product) << row.why;
    EXPECT_EQ(v.usage, row.usage) << row.why;
  }
}

TEST(ProductAndUsage, StoredFormIsFourBytesAndReadsBack) {
  CMemoryArchiveStream out;
  {
    CArchive ar(out, CArchive::store);
    WriteProductAndUsage(ar, SProductAndUsage(200, 0x80 + 24));
    WriteProductAndUsage(ar, SProductAndUsage(1, 5));
    // Close comes before the look at the stream's bytes.
    ar.Close();
  }
  // Usage goes first: 0x80 + 24 is 0x98, then product 200 and two zero bytes.
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0x98, 200, 0, 0, 5, 1, 0, 0}));
  CMemoryArchiveStream in(out.Bytes());
  CArchive ar(in, CArchive::load);
  // Reading twice from one archive shows that each read takes its whole four bytes, the reserved
  // ones too.
  EXPECT_EQ(ReadProductAndUsage(ar), SProductAndUsage(200, 0x98));
  EXPECT_EQ(ReadProductAndUsage(ar), SProductAndUsage(1, 5));
}

TEST(ProductAndUsage, ArchiveMisuseAndShortDataRaiseArchiveExceptions) {
  // Three bytes of the four: the read must not return a half-filled value.
  EXPECT_EQ(ArchiveCause([] { ReadBytes({3, 1, 0}); }), CArchiveException::endOfFile);
  EXPECT_EQ(ArchiveCause([] {
              CMemoryArchiveStream s;
              CArchive ar(s, CArchive::store);
              ReadProductAndUsage(ar);
            }),
            CArchiveException::writeOnly);
  // The other direction: writing into an archive opened for loading.
  EXPECT_EQ(ArchiveCause([] {
              CMemoryArchiveStream s(std::vector<uint8_t>{});
              CArchive ar(s, CArchive::load);
              WriteProductAndUsage(ar, SProductAndUsage(1, 1));
            }),
            CArchiveException::readOnly);
}

// The key is the product in the high byte and the usage in the low one. A usage of 0x80 plus two
// decimal digits is a range for products 10, 20 and 200. For 10 and 20 a valid range folds to
// usage 10, so 0x80 + 15 gives 0x0A0A; for 200 it folds to the first digit, so 24 gives 0xC802. A
// range whose second digit is not above the first gives key 0.
TEST(ProductAndUsage, KeyFoldsRangeCodedUsages) {
  struct {
    uint8_t product, usage;
    uint16_t key;
    const wchar_t* text;
  } rows[] = {
      {10, 0x80 + 15, 0x0A0A, L"Inland ENC Overlay"},       // range 1 to 5
      {10, 0x80 + 51, 0, L"(Product 10, Intended usage 179)"}, // reversed range
      {20, 0x80 + 37, 0x140A, L"Port ENC Overlay"},
      {20, 0x80 + 33, 0, L"(Product 20, Intended usage 161)"}, // empty range
      {200, 0x80 + 24, 0xC802, L"Bathymetric ENC General"},
      {200, 0x80 + 42, 0, L"(Product 200, Intended usage 170)"},
      {1, 0x83, 0x0183, L"(Product 1, Intended usage 131)"}, // bit 7 means nothing for ENC
      {1, 4, 0x0104, L"ENC Approach"},
      {57, 100, 0x3964, L"AML V3 (Unscaled)"},
      {54, 100, 0x3664, L"(Product 54, Intended usage 100)"}, // no such row
      {54, 101, 0x3665, L"AML CLB (< 1:40,000,000)"},
      {107, 109, 0x6B6D, L"AML V3 Territorial Sea Boundaries (> 1:1,600)"},
      {25, 1, 0x1901, L"World Map"},
      {80, 8, 0x5008, L"Kestrow Information Overlay"},
  };
  for (const auto& row : rows) {
    // A key does not prove that a table row exists: product 54 with usage 100 has key 0x3664 but
    // gets the text in brackets that quotes its numbers. That text shows the usage as stored, so
    // 0x80 + 51 reads 179.
    const SProductAndUsage v(row.product, row.usage);
    EXPECT_EQ(ProductAndUsageKey(v), row.key) << int(row.product) << "/" << int(row.usage);
    EXPECT_EQ(DescribeProductAndUsage(v), row.text) << int(row.product) << "/" << int(row.usage);
  }
}

// Callers see the bands in this order, so a row added to the table moves the counts and the
// positions checked below.
TEST(ProductAndUsage, BandTableListsInReverseRowOrder) {
  const CProductUsageTable& table = GetProductUsageTable();
  const auto& all = table.AllBands();
  ASSERT_EQ(all.size(), 250u);
  EXPECT_EQ(all.front(), SProductAndUsage(80, 8));
  EXPECT_EQ(all[1], SProductAndUsage(100, 0));
  EXPECT_EQ(all.back(), SProductAndUsage(25, 1));
  // Every row has a key of its own and a text.
  std::set<uint16_t> keys;
  for (SProductAndUsage v : all) {
    // The set drops duplicates, so its size equals the number of rows only when no two rows share
    // a key.
    keys.insert(ProductAndUsageKey(v));
    ASSERT_NE(table.Find(ProductAndUsageKey(v)), nullptr);
    EXPECT_FALSE(table.Find(ProductAndUsageKey(v))->text.empty());
  }
  EXPECT_EQ(keys.size(), 250u);
  EXPECT_EQ(table.WorldMapBands(), std::vector<SProductAndUsage>{SProductAndUsage(25, 1)});
  // ENC-type bands: 6 + 10 + 9 + 10, and the world map last.
  EXPECT_EQ(table.ChartBands().size(), 36u);
  // The world map is last here as it is in the full list.
  EXPECT_EQ(table.ChartBands().back(), SProductAndUsage(25, 1));
  // The earlier AML unscaled rows (MFF, ESB, LBO, SBO, RAL) come taken in
  // reverse, right after the two single rows, then AML V3's unscaled rows.
  EXPECT_EQ(std::vector<SProductAndUsage>(all.begin() + 2, all.begin() + 8),
            (std::vector<SProductAndUsage>{{52, 100}, {56, 100}, {53, 100}, {55, 100}, {51, 100}, {110, 100}}));
}

// The flag belongs to the product and usage together: usage 104 is a band for product 54 but not
// for 51, and the overlay usage 10 is none for products 10 and 20.
TEST(ProductAndUsage, BandFlags) {
  const CProductUsageTable& table = GetProductUsageTable();
  struct {
    uint8_t product, usage;
    bool band;
  } rows[] = {
      {57, 101, true},  {105, 109, true}, {106, 101, false}, {57, 100, false}, {54, 104, true},
      {51, 104, false}, {55, 101, false}, {1, 1, true},      {10, 9, true},    {10, 10, false},
      {20, 10, false},  {200, 7, true},   {25, 1, true},     {100, 0, false},  {80, 8, false},
  };
  for (const auto& row : rows) {
    const auto* entry = table.Find(ProductAndUsageKey(SProductAndUsage(row.product, row.usage)));
    // The entry is dereferenced next, so a missing row has to end the test here.
    ASSERT_NE(entry, nullptr) << int(row.product) << "/" << int(row.usage);
    EXPECT_EQ(entry->band, row.band) << int(row.product) << "/" << int(row.usage);
  }
}

// A range-coded usage counts as known through its folded key, as 0x80 + 15 does for product 10.
// Product 80 is unscaled at usage 3 as well as 8, while for product 1 usage 100 has no such
// meaning.
TEST(ProductAndUsage, KnownUnscaledAndAmlTests) {
  EXPECT_TRUE(IsKnownProductAndUsage(SProductAndUsage(25, 1)));
  EXPECT_FALSE(IsKnownProductAndUsage(SProductAndUsage(25, 2))) << "only the world map's own band";
  EXPECT_FALSE(IsKnownProductAndUsage(SProductAndUsage(1, 7)));
  EXPECT_TRUE(IsKnownProductAndUsage(SProductAndUsage(10, 0x80 + 15)));

  EXPECT_TRUE(IsUnscaledProductAndUsage(SProductAndUsage(80, 8)));
  EXPECT_TRUE(IsUnscaledProductAndUsage(SProductAndUsage(80, 3)));
  EXPECT_TRUE(IsUnscaledProductAndUsage(SProductAndUsage(117, 100)));
  EXPECT_FALSE(IsUnscaledProductAndUsage(SProductAndUsage(117, 101)));
  EXPECT_FALSE(IsUnscaledProductAndUsage(SProductAndUsage(1, 100)));

  // The counter is an int because a uint8_t would wrap to 0 after 255 and the loop would not end.
  for (int p = 0; p < 256; ++p)
    EXPECT_EQ(IsAmlProduct(static_cast<uint8_t>(p)), (p >= 51 && p <= 57) || (p >= 101 && p <= 117)) << p;

  // Letter case does not matter in the lookup, and a text without a match gives the generic
  // product 57. The match is on the whole text, so a trailing blank already misses.
  EXPECT_EQ(AmlProductFromPsdn(L"tsb"), 107);
  EXPECT_EQ(AmlProductFromPsdn(L"Mni"), 117);
  EXPECT_EQ(AmlProductFromPsdn(L"LND"), 101);
  EXPECT_EQ(AmlProductFromPsdn(L""), 57);
  EXPECT_EQ(AmlProductFromPsdn(L"TSB "), 57);
}

// Usages 10, 0x80 + 15 and 0x80 + 29 share the key 0x0A0A, so the key alone leaves their order
// open. The stable sort keeps them as they came in.
TEST(ProductAndUsage, SameKeyOrdersTogether) {
  std::vector<SProductAndUsage> v = {{10, 10}, {10, 0x80 + 15}, {10, 9}, {10, 0x80 + 29}, {10, 1}};
  std::stable_sort(v.begin(), v.end(),
                   [](SProductAndUsage a, SProductAndUsage b) { return ProductAndUsageKey(a) < ProductAndUsageKey(b); });
  EXPECT_EQ(v, (std::vector<SProductAndUsage>{{10, 1}, {10, 9}, {10, 10}, {10, 0x80 + 15}, {10, 0x80 + 29}}));
}

// A product number without a name gives an empty text and no error, as 3 and 0 show.
TEST(ProductAndUsage, LongNames) {
  EXPECT_EQ(ProductLongName(1), L"Electronic Navigational Chart");
  EXPECT_EQ(ProductLongName(2), L"IHO Object Catalogue Data Dictionary");
  EXPECT_EQ(ProductLongName(10), L"Inland Electronic Navigational Chart");
  EXPECT_EQ(ProductLongName(20), L"Port Electronic Navigational Chart");
  EXPECT_EQ(ProductLongName(57), L"AML V3 Generic");
  EXPECT_EQ(ProductLongName(200), L"Bathymetric Electronic Navigational Chart");
  EXPECT_EQ(ProductLongName(25), L"World Vector Shoreline");
  EXPECT_EQ(ProductLongName(3), L"");
  EXPECT_EQ(ProductLongName(0), L"");
}
