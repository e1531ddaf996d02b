// The XML answers of the VPF point queries of a draw object: which VPF
// libraries and coverages cover a pixel, with their documentation
// ("Libraries", schema VPFCoveragesAtPoint.xsd), and which VPF features are
// drawn there, with their geometry and attributes ("Features", schema
// VPFFeaturesAtPoint.xsd). The draw object runs the queries of its VPF
// drawing (vpf::CChartDraw::CoveragesAtPoint and FeaturesAtPoint) and hands
// their results to these functions, whose text it returns as a BSTR.
//
// Elements without text and children are written as empty elements
// ("<Value />"); a document text (the "text" column of a narrative table,
// one row a line, lines ending in CR LF, the trailing line ends removed) is
// empty for a missing table. Numbers are written without the locale.
#pragma once

#include <vpf/FeatureHitList.h>

#include <string>

namespace vpf {
class CTableOwner;
}

namespace chartcom {

// The coverages answer: one Library per library found (entries without a
// library are skipped), each with its coverages.
std::wstring VPFCoveragesAtPointXml(const vpf::SCoveragesAtPoint& found);

// The features answer: one Feature per hit with a feature, in hit order;
// no hit gives the root as one empty element.
std::wstring VPFFeaturesAtPointXml(const vpf::CFeatureHitList& hits);

// The document text of the table of that name in the folder.
std::wstring VPFDocumentText(vpf::CTableOwner& owner, const std::wstring& table);

} // namespace chartcom
