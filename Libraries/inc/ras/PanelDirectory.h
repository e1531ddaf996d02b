// Every panel of every chart of a raster store, placed in a spatial index
// (geo/SpatialIndex2.h) by the bounding rectangle of its outline, so that the
// SDK finds the panels at a position or meeting a rectangle without opening
// a chart. Built once each time a store is opened, from its chart directory.
//
// A query answers with a directory of its own holding the matching entries
// in a new index; it is iterated in that index's order. Copies of a directory
// share its index, and directories share their entries. Single-threaded.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>

#include <geo/SpatialIndex2.h>
#include <pvc/ChartPanelIdentifier.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>
#include <ras/StubFilePanelData.h>

namespace ras {

class CChartDirectory;

class CPanelDirectory {
public:
    struct directory_entry {
        std::shared_ptr<CStubFilePanelData> panel;
        pvc::CChartPanelIdentifier identifier;

        const pvc::CGeoRect& Rect() const { return panel->m_outlineArea.rect; }
    };
    using Entry = std::shared_ptr<directory_entry>;
    using Index = geo::CSpatialIndex2<Entry, 12, 7, geo::CNullConstraint>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = directory_entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const directory_entry*;
        using reference = const directory_entry&;

        const_iterator() = default;
        reference operator*() const { return *m_it.Item(); }
        pointer operator->() const { return m_it.Item().get(); }
        // The entry shared with the directory.
        const Entry& Shared() const { return m_it.Item(); }
        const_iterator& operator++()
        {
            m_it.Advance();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_it.SamePlace(other.m_it); }

    private:
        friend class CPanelDirectory;
        explicit const_iterator(const Index::CIterator& it) : m_it(it) {}
        Index::CIterator m_it;
    };
    using iterator = const_iterator;

    // An empty directory.
    CPanelDirectory();
    // Every panel of every chart, charts in directory order and panels in
    // number order. A panel number without panel data is left out.
    explicit CPanelDirectory(const CChartDirectory& charts);

    void Build(const CChartDirectory& charts);

    // The panels whose outline holds the point; none for an unset point.
    CPanelDirectory PanelsAtPoint(const pvc::CGeoPoint& point) const;
    // The panels whose outline meets the rhumb-line area of the rectangle.
    CPanelDirectory PanelsInGeoRect(const pvc::CGeoRect& rect) const;
    CPanelDirectory PanelsInRect(const pvc::CGeoRect& rect) const { return PanelsInGeoRect(rect); }

    const_iterator begin() const;
    const_iterator end() const;
    bool empty() const { return begin() == end(); }
    size_t size() const { return static_cast<size_t>(std::distance(begin(), end())); }

    const Index& GetIndex() const { return *m_index; }

private:
    std::shared_ptr<Index> m_index;
};

} // namespace ras
