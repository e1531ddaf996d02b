// The raster store the SDK's raster tests and the small client's raster
// commands work on: A1 and B2 written at two places, S1 whose panel takes a
// manual shift (native-only polynomials), D1 with a WGS84 inset (panel
// 257), H1 a hand-made record without dates or panels; the chart directory
// saved as an importer saves it. The general notices file is written apart,
// for the tests of a store without one.
#pragma once

#include <pvc/DateTime.h>
#include <qvx/ProgressMonitor.h>
#include <ras/ChartDirectory.h>
#include <ras/GeneralNoticesToMariners.h>
#include <ras/RencFolderName.h>
#include <ras/StubFileChartData.h>

#include <qvtest/ras/MinimalChart.h>

#include "ChartDrawTestCharts.h"

#include <string>
#include <tuple>

namespace rastest {

// False when a chart could not be written.
inline bool WriteRasTestStore(const ras::CRencFolderName& store)
{
    const std::wstring charts = store.GetChartsFolder().AsString();
    for (const auto& [id, lat, lon, nativeOnly] :
         {std::tuple{L"A1", 50.5, -1.25, false}, std::tuple{L"B2", 10.0, 100.0, false},
          std::tuple{L"S1", -30.0, 20.0, true}}) {
        CPlacedChart chart(id, charts, lat, lon, 0.0, nativeOnly);
        if (!chart.Create())
            return false;
    }
    ras::CStubFileChartData bare;
    bare.m_chartNumber = L"H1";
    bare.StoreToContainer(charts + L"H1.ras");
    CDrawTestChart inset(L"D1", charts);
    inset.reference.Set(40.0, 5.0);
    if (!inset.Create())
        return false;
    qvx::CProgressMonitor monitor;
    ras::CChartDirectory(store, monitor).Save();
    return true;
}

// The store's ARCS general notices ("admiralty.gnm") in the importer's
// record form: four notices out of number order, dated 1 June 2012.
inline ras::CGeneralNoticesToMariners WriteRasTestNotices(const ras::CRencFolderName& store)
{
    ras::CGeneralNoticesToMariners record;
    record.m_date = pvc::CDateTime::FromUtcFields(2012, 6, 1);
    record.m_notices[{2012, 5}] = L"fifth";
    record.m_notices[{2011, 9}] = L"ninth";
    record.m_notices[{2012, 1}] = L"first";
    record.m_notices[{2003, 7}] = L"old";
    record.Save(store.RootFolder().Combine(L"admiralty.gnm"));
    return record;
}

} // namespace rastest
