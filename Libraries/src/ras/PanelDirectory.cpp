/*
 * Builds a spatial index of chart panels and answers which of them cover a point or overlap a
 * rectangle. Each query returns a new directory with its own index of the matching entries, so a
 * result can be queried or iterated in turn. Iteration is a search of the same index over the
 * whole world.
 */
#include <ras/PanelDirectory.h>

#include <geo/GeoArea_Rhumb.h>
#include <ras/ChartDirectory.h>
#include <ras/StubFileChartData.h>

namespace ras {

CPanelDirectory::CPanelDirectory() : m_index(std::make_shared<Index>()) {}

CPanelDirectory::CPanelDirectory(const CChartDirectory& charts) : CPanelDirectory()
{
    Build(charts);
}

void CPanelDirectory::Build(const CChartDirectory& charts)
{
    // The new index is filled on the side and installed at the end, so an exception leaves the
    // present one in place.
    auto index = std::make_shared<Index>();
    for (const auto& [key, chart] : charts) {
        if (!chart)
            continue;
        for (const int32_t number : chart->GetPanelNumbers()) {
            std::shared_ptr<CStubFilePanelData> panel = chart->PanelByNumber(number);
            // The stub data keeps its panels and their numbers in step; an
            // entry without panel data would have no outline to place it by.
            if (!panel)
                continue;
            index->Insert(std::make_shared<directory_entry>(
                directory_entry{std::move(panel), pvc::CChartPanelIdentifier(chart->m_chartNumber, number)}));
        }
    }
    m_index = std::move(index);
}

CPanelDirectory CPanelDirectory::PanelsAtPoint(const pvc::CGeoPoint& point) const
{
    CPanelDirectory result;
    const pvc::CGeoRect rect = pvc::CGeoRect::FromPoint(point);
    Index::CIterator it(*m_index, rect);
    while (it.Advance()) {
        // The index is searched by rectangle, so the outline has the final say: a point can lie in
        // a panel's box but outside its outline.
        if (it.Item()->panel->m_outlineArea.Contains(point))
            result.m_index->Insert(it.Item());
    }
    return result;
}

CPanelDirectory CPanelDirectory::PanelsInGeoRect(const pvc::CGeoRect& rect) const
{
    CPanelDirectory result;
    if (rect.IsEmpty())
        return result;
    const geo::CGeoArea_Rhumb area = geo::CGeoArea_Rhumb::FromRect(rect);
    Index::CIterator it(*m_index, rect);
    while (it.Advance()) {
        if (it.Item()->panel->m_outlineArea.Overlaps(area))
            result.m_index->Insert(it.Item());
    }
    return result;
}

CPanelDirectory::const_iterator CPanelDirectory::begin() const
{
    Index::CIterator it(*m_index, Index::World());
    // A new iterator stands before its first item, and this step moves it there, as the query
    // loops do.
    it.Advance();
    return const_iterator(it);
}

CPanelDirectory::const_iterator CPanelDirectory::end() const
{
    Index::CIterator it(*m_index, Index::World());
    it.SetDone();
    return const_iterator(it);
}

} // namespace ras
