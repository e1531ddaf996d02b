// The panel-header file of one panel of an HCRF chart (".P<nn>"): the
// identifier record, then one or more sub-panels (ArcSubPanel.h), the first
// of which says how many there are. When the chart catalogue lists a panel
// once although it has several sub-panels, the sub-panels are merged into
// one outline along their shared horizontal or vertical edges.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ras/ArcIDRec.h>
#include <ras/ArcSubPanel.h>

namespace ras {

class CArcPanelHdr : public CArcIDRec {
public:
    // The extent of one sub-panel's outline; all zero for an empty outline.
    struct CSubPanelExtent {
        double minLat = 0.0, maxLat = 0.0, minLon = 0.0, maxLon = 0.0;
        int32_t minRow = 0, maxRow = 0, minColumn = 0, maxColumn = 0;
    };
    struct CMergedOutline {
        std::vector<CSubPanelExtent> extents;
        std::vector<CScnsVertex> vertices;
    };

    // Throws env::CExceptionUser "Unexpected record format" with the
    // sub-panel's message as detail, the identifier record's failures and
    // the container's file exceptions.
    CArcPanelHdr(const std::wstring& path, bool inContainer, int32_t sourceKind);

    // Merges the sub-panels into one outline when every one matches the
    // first and shares an edge with what is merged so far; else changes
    // nothing. True when merged.
    bool MergeSubPanels();

    // Sub-panel indexes count from 0; an index outside throws
    // plat::mfc::CInvalidArgException. The vertex operations use the merged
    // outline when there is one, whatever the index.
    bool UsesWgs84(int i) const;
    int VertexCount(int i) const;
    int Scale(int i) const;
    CScnsVertex Vertex(int v, int i) const;

    int GetSubPanelCount() const { return m_countInUse; }
    const CArcSubPanel& SubPanel(int i) const;
    const CMergedOutline* MergedOutline() const { return m_merged.get(); }

private:
    std::vector<std::unique_ptr<CArcSubPanel>> m_subPanels;
    int m_countInUse = 0;
    std::unique_ptr<CMergedOutline> m_merged;
};

} // namespace ras
