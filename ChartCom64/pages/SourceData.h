// Where a feature's data came from. Every feature description carries, with
// the source data switch on, a block naming its survey source (date,
// country, authority, source, identifier) in the pages' own markup:
//
//   <QuarvaneSource k="KEY">LINE<Quarvane_BR/>LINE...</QuarvaneSource>
//
// The front page's source data section then prints the most common source
// once, takes its blocks out of the feature texts and puts a lettered mark
// where another source's block was. The key is the source date and the
// source indication as the feature stores them, escaped for the attribute
// it stands in, so that neither the key nor the lines can leave the block;
// keys are compared upper-cased.
#pragma once

#include <map>
#include <string>

namespace s57 {

class CFeature;
struct SCellIdentifier;

inline constexpr wchar_t kSourceBlockOpen[] = L"<QuarvaneSource k=\"";
inline constexpr wchar_t kSourceBlockKeyEnd[] = L"\">";
inline constexpr wchar_t kSourceBlockClose[] = L"</QuarvaneSource>";
inline constexpr wchar_t kSourceBlockBreak[] = L"<Quarvane_BR/>";

// The block of the feature's SORDAT and SORIND: the lines "Date",
// "Country", "Authority", "Source" and "ID" that have a value, their labels
// linked to the attribute's page with the product of the key's cell. The
// first two parts of SORIND are agency keys, shown as the agency's country
// and authority, or as written when the agency table does not know them.
// A feature without either attribute gets an empty block.
std::wstring SourceDataBlock(const CFeature& feature, const SCellIdentifier& key);

// A source met in the section texts: how often, and the body of its first
// block.
struct SSourceDataEntry {
  int occurrences = 0;
  std::wstring body;
};
// By upper-cased key.
using SourceDataTable = std::map<std::wstring, SSourceDataEntry>;
// The mark letter of each lettered source, by upper-cased key.
using SourceDataLetters = std::map<std::wstring, std::wstring>;

// Adds the complete blocks of the text to the table.
void CollectSourceBlocks(SourceDataTable& table, const std::wstring& text, const std::wstring& openPrefix,
                         const std::wstring& keyEnd, const std::wstring& closeTag);
// Takes the blocks out of the text: the main source's without trace, one
// with an empty body as "<br />Source Data unknown", any other as
// "<br />Source Data (" + its letter + ")", letters given in the order the
// sources are first met ("A", "B", ...; past "Z" the characters after it).
// A block left open at the end is dropped.
void ReplaceSourceBlocks(std::wstring& text, SourceDataLetters& letters, const std::wstring& mainKey,
                         const std::wstring& openPrefix, const std::wstring& keyEnd, const std::wstring& closeTag);
// The source data section of the two feature section texts, which are
// rewritten in place: the main source under "Source Data" with the "hide"
// link, then each lettered source under "Source Data (" letter ")"; or
// "Source Data unknown" with the link when no text holds a block (the texts
// stay as they are).
void SourceDataSection(std::wstring& section, std::wstring& first, std::wstring& second);

}  // namespace s57
