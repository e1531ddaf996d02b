// What the grouping of the picked features and the paragraphs share about
// the feature set: the "..." link to a record's own page, the attribute code
// of an attribute link, the sort rank and the light order of the records,
// and the class tests of the groups; and the governing-value helpers that
// need no presentation (the attribute kinds, the phase words of a light).
#pragma once

#include "pages/HtmlPresentation.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace s57 {

class CFeature;

// "&nbsp;&nbsp;&nbsp;" and the link "..." to "feature:" with the record's
// node argument.
std::wstring FeatureMoreLink(const CHtmlPresentation::SFeatureNode& record);

// The code of the first "<a href='clickevent:attr:" link in the text: the
// text up to the next "," as a C integer (0x prefix read, leading zeros
// skipped, 0 when it is not wholly a number). Found only when "'>" follows
// the comma.
bool ParseAttributeLink(const std::wstring& html, int& code);

// The record's highest display priority plus the bonus of its feature's
// class (DEPARE 1200 down to FLODOC 100, others 0).
int FeatureClassPriority(const CHtmlPresentation::SFeatureNode& record, const CFeature* feature);

// Orders lights drawn at one position with the same point priority by
// their unsectored range rank (ascending); others keep their places.
void SortLightsBySequence(std::vector<CHtmlPresentation::SFeatureNode>& records, const CSencState* state,
                          uint8_t cellVersion);
void SortLightsBySequence(std::vector<const CHtmlPresentation::SFeatureNode*>& records, const CSencState* state,
                          uint8_t cellVersion);

// Whether the record or a descendant is a beacon, buoy, fog signal or
// light that is visible (or invisible ones count).
bool ContainsNavigationalAid(const CHtmlPresentation::SFeatureNode& record, bool showInvisible,
                             const CSencState* state, uint8_t cellVersion);

// Internal waters (20533) and every class whose acronym begins with "M_"
// in any case.
bool IsMetaOrInternalWatersClass(uint32_t objectClass);

// The acronym begins with "CAT" in any case.
bool IsCategoryAttribute(uint16_t attribute);
// The attributes of the administration set and the meta attributes.
bool IsAdministrativeAttribute(uint16_t attribute);
// ELEVAT, HEIGHT, VERCCL, VERCLR, VERCOP or VERCSA with a value.
bool HasHeightValue(const CFeature& feature);
// The phase words ("fl", "oc", "ec") of the feature's LITCHR; both empty
// for a character without two phases.
std::pair<std::wstring, std::wstring> LightPhaseCodes(const CFeature& feature);

}  // namespace s57
