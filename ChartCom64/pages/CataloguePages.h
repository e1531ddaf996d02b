// The pieces of the catalogue pages that are built from catalogue texts
// alone: the value table of an attribute and the distinction paragraph of
// an attribute or object class. Catalogue texts are escaped here.
#pragma once

#include <s57/catalogue/Catalogue.h>

#include <string>
#include <vector>

namespace s57 {

class CHtmlPresentation;

// The values with their meanings, and a column for the definition, the
// INT 1 and the S-4 reference where any value has one (an empty cell for
// a value without); empty for no values.
std::wstring CatalogueValueTable(const std::vector<CAttribute::CStatic::vd>& values);
// The ";"-separated items under "Distinction:": a known six-letter acronym
// linked to its page for the product, any other item quoted; empty when
// there is no item.
std::wstring AttributeDistinctionParagraph(const std::wstring& distinction, int product);
std::wstring ObjectClassDistinctionParagraph(const std::wstring& distinction, int product);

// The builders of the attribute, object class, list and attribute set pages.
void RegisterCataloguePages(CHtmlPresentation& presentation);

}  // namespace s57
