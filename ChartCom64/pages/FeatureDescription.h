// How the description of a record and the descriptions of its slaves are
// joined: the lines every slave's text holds are written once, at the
// record's level, and what is left of each slave's text is indented below.
// Texts are HTML whose lines are separated by "<br />"; within a slave's
// text its blockquote tags count as lines of their own.
#pragma once

#include <string>
#include <vector>

namespace s57 {

// Cuts the texts into lines and moves the lines all of them share into
// shared (each once, and not when the parent already shows it as a whole
// line), leaving the rest of each text, in order, in its member text (lines
// joined with "<br  />", which later splitting does not take for a line
// break). A single text loses only the lines the parent shows. An attribute
// line of an attribute the parent shows with another value stays with
// each member. True when a line was moved or dropped; both outputs are
// cleared first.
bool SplitSharedLines(std::wstring& shared, std::vector<std::wstring>& members, const std::vector<std::wstring>& texts,
                      const std::wstring& parent);

// Whether the first occurrence of the needle in the haystack is one whole
// "<br />"-separated item: at the start or after "<br />", and followed by
// "<br />" or too near the end for another separated item. False for an
// empty needle.
bool ContainsWholeItem(const std::wstring& haystack, const std::wstring& needle);

}  // namespace s57
