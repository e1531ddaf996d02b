// The compilation-scale rule with its default factors and as the cell
// query's thresholds, the texts of vertical datum codes, and the texts that
// name a feature (key items and page reference).
#include "senc/CellQuery.h"
#include "senc/CompilationScaleRule.h"
#include "senc/FeatureReferenceText.h"
#include "senc/VerticalDatumText.h"

#include <qvx/ProfileString.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace senc_texts_test {

// Checks scale arithmetic and text building against literal expected values, without opening a
// cell. A scale rule built from three factors is tried on its own, then a cell query holding such
// factors must give the same three results at each scale tried. Feature identifiers go through one
// helper that returns their key, so a change in a single part shows up as a different key. The
// tests share no state and can run in any order.
TEST(CompilationScaleRule, LeastDetailedScales) {
  struct Row {
    uint32_t compilationScale;
    uint32_t all, groupOne, coverage;
  };
  // Scales 0 and 1 give 10000000 in the first column, yet the other two multiply them as they are,
  // so 1 gives 4 and 400. A product too large for 32 bits stops at 4294967295: 20000000 * 400
  // would be 8000000000.
  const Row rows[] = {
      {22000, 22000, 88000, 8800000},
      {1, 10000000, 4, 400},
      {0, 10000000, 0, 0},
      {2, 2, 8, 800},
      {20000000, 20000000, 80000000, 4294967295u},
      {4294967295u, 4294967295u, 4294967295u, 4294967295u},
  };
  const s57::CCompilationScaleRule rule;
  EXPECT_EQ(rule.ZoomFactor(), 1.0);
  EXPECT_EQ(rule.GroupOneFactor(), 4.0);
  EXPECT_EQ(rule.CoverageFactor(), 400.0);
  for (const Row& row : rows) {
    EXPECT_EQ(rule.LeastDetailedScaleAll(row.compilationScale), row.all) << row.compilationScale;
    EXPECT_EQ(rule.LeastDetailedScaleGroupOne(row.compilationScale), row.groupOne) << row.compilationScale;
    EXPECT_EQ(rule.LeastDetailedScaleCoverage(row.compilationScale), row.coverage) << row.compilationScale;
  }
  // Truncated toward zero; a NaN or negative factor gives 0.
  const s57::CCompilationScaleRule odd(2.5, std::nan(""), -3.0);
  // 3 * 2.5 is 7.5, which becomes 7.
  EXPECT_EQ(odd.LeastDetailedScaleAll(3), 7u);
  EXPECT_EQ(odd.LeastDetailedScaleGroupOne(22000), 0u);
  EXPECT_EQ(odd.LeastDetailedScaleCoverage(22000), 0u);
}

TEST(CompilationScaleRule, IsTheQuerysThresholds) {
  s57::CCellQuery q;
  q.zoom = s57::CompilationScaleZoom(5);
  q.group1Factor = 3.0;
  q.coverageFactor = 250.0;
  const s57::CCompilationScaleRule rule = s57::CompilationScaleRuleOf(q);
  EXPECT_EQ(rule.ZoomFactor(), q.zoom);
  EXPECT_EQ(rule.GroupOneFactor(), 3.0);
  EXPECT_EQ(rule.CoverageFactor(), 250.0);
  for (uint32_t s : {0u, 1u, 2u, 14000u, 22000u, 60000u, 3000000u}) {
    EXPECT_EQ(s57::T0(q, s), rule.LeastDetailedScaleAll(s)) << s;
    EXPECT_EQ(s57::T2(q, s), rule.LeastDetailedScaleGroupOne(s)) << s;
    EXPECT_EQ(s57::T1(q, s), rule.LeastDetailedScaleCoverage(s)) << s;
  }
  // The zoom multiplies the other two factors as well, and the fraction is dropped only at the
  // end: 61111 * 250 would be 15277750, not the 15277777 expected for coverage.
  EXPECT_EQ(s57::T0(q, 22000), 61111u);
  EXPECT_EQ(s57::T2(q, 22000), 183333u);
  EXPECT_EQ(s57::T1(q, 22000), 15277777u);
}

TEST(SencTexts, VerticalDatumTexts) {
  struct Row {
    uint8_t code;
    const wchar_t* vertical;
    const wchar_t* verdat;
  };
  // A code without a name gives a placeholder holding its number in one text and an empty string
  // in the other.
  const Row rows[] = {
      {12, L"Mean lower low water", L"Mean lower low water"},
      {23, L"Lowest astronomical tide", L"Lowest astronomical tide"},
      {99, L"<unknown enum value 99>", L""},
      {0, L"<unknown enum value 0>", L""},
  };
  for (const Row& row : rows) {
    // The cast makes a failure print the code as a number, since a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(s57::VerticalDatumText(row.code), row.vertical) << int(row.code);
    EXPECT_EQ(s57::VerdatText(row.code), row.verdat) << int(row.code);
  }
}

// Starts from a new profile string on each call, so the result holds this identifier's key alone
// and two results can be compared directly.
std::wstring KeyOf(const s57::SFeatureIdentifier& id) {
  qvx::CProfileString text;
  s57::AppendFeatureIdentifier(text, id);
  text.Flush();
  return text.ReadValue();
}

TEST(SencTexts, FeatureIdentifierKeysAndReference) {
  const s57::SFeatureIdentifier a{s57::SCellIdentifier(L"AA5C1ABC", 0x0105), s57::SFoid{550, 123456, 1}};
  s57::SFeatureIdentifier fids = a;
  fids.foid.fids = 2;
  s57::SFeatureIdentifier usage = a;
  // Only the high byte differs from 0x0105, so the key must keep more than the low byte.
  usage.cell.productAndUsage = 0x0A05;
  s57::SFeatureIdentifier agen = a;
  agen.foid.agen = 551;
  EXPECT_EQ(KeyOf(a), KeyOf(s57::SFeatureIdentifier(a)));
  // 261 is 0x0105. AGEN takes the top 16 bits, FIDN the middle 32 and FIDS the low 16; the
  // operands are widened first because a 32-bit int cannot be shifted by 48.
  EXPECT_EQ(KeyOf(a), L"AA5C1ABC,261," + std::to_wstring(uint64_t(550) << 48 | uint64_t(123456) << 16 | 1));
  EXPECT_NE(KeyOf(a), KeyOf(fids)) << "identifiers that differ only in FIDS";
  EXPECT_NE(KeyOf(a), KeyOf(usage));
  EXPECT_NE(KeyOf(a), KeyOf(agen));
  // The largest parts do not run into each other.
  const s57::SFeatureIdentifier top{s57::SCellIdentifier(L"AA5C1ABC", 0xFFFF), s57::SFoid{0xFFFF, 0xFFFFFFFF, 0xFFFF}};
  EXPECT_EQ(KeyOf(top), L"AA5C1ABC,65535,18446744073709551615");

  // FIDN is padded to ten digits and FIDS to five, the widths of their largest values; the product
  // and usage number does not appear.
  EXPECT_EQ(s57::FeatureReferenceText(a), L"AA5C1ABC 550 0000123456 00001");
}

} // namespace senc_texts_test
