// Hand-built legacy catalogue records in their archived byte form, shared
// by the record tests and the fuzz replay's seeds.
#pragma once

#include <ras/NoticeToMariners.h>
#include <ras/ScnsChart.h>

#include <plat/Archive.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace rastest {

// Bytes written by a storing archive through the given steps.
inline std::vector<uint8_t> Archived(const std::function<void(plat::mfc::CArchive&)>& write)
{
    plat::mfc::CMemoryArchiveStream out;
    plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
    write(ar);
    ar.Close();
    return out.Bytes();
}

inline void WriteVertex(plat::mfc::CArchive& ar, int32_t x, int32_t y, double lat, double lon)
{
    ar << x << y << lat << lon;
}

inline void WriteDate(plat::mfc::CArchive& ar, double days) { ar << days; }

// The common tail of a chart record after its head: string list, basic
// information, panels (one panel of schema 1 with two vertices), notices
// and the latest notice number.
inline void WriteChartBody(plat::mfc::CArchive& ar)
{
    ar.WriteCount(1);
    ar.WriteString(L"list item");
    WriteDate(ar, 40000.0);
    WriteDate(ar, 40001.0);
    ar.WriteString(L"2045");
    ar.WriteString(L"INT 1234");
    ar.WriteString(L"Harbour");
    ar.WriteString(L"United Kingdom");
    ar << int32_t(77);
    ar.WriteCount(1);
    ar.WriteCount(2);
    WriteVertex(ar, 0, 0, 50.5, -1.25);
    WriteVertex(ar, 100, 0, 50.5, -1.0);
    ar.WriteCount(1);
    ras::WriteNotice(ar, pvc::CNoticesToMarinersNumber(2009, 17), L"Depth");
    ar << int32_t(2009) << int32_t(17);
}

inline std::vector<uint8_t> ChartRecord(int schema)
{
    return Archived([schema](plat::mfc::CArchive& ar) {
        ar << uint16_t(0x8001);   // widened without sign
        ar.WriteString(L"field two");
        if (schema == 1 || schema == 3) {
            ar.WriteString(L"ARCS CD 12:Disc of May");
            ar << int32_t(11);
            if (schema == 1)
                ar << int32_t(-1) << int32_t(-2);
            WriteDate(ar, 41000.0);
            WriteDate(ar, 41001.0);
        } else {
            ar << int32_t(11);
            ar << int32_t(1);
            ar.WriteString(L"second");
            ar.WriteString(L"Disc of June");
            ar.WriteString(L"third");
            WriteDate(ar, 42000.0);
            WriteDate(ar, 41000.0);
            if (schema != 7)
                WriteDate(ar, 41001.0);
        }
        WriteChartBody(ar);
        if (schema == 3 || schema == 5) {
            ras::CScnsVertex object;
            object.x = 9;
            ar.WriteObject(&object);
        }
        if (schema >= 5)
            ar << uint16_t(0x0D);   // complete, withdrawn, fourth flag
        if (schema == 8) {
            ar.WriteString(L"GB");
            ar.WriteString(L"NZ");
        }
        ar << uint8_t(0xA5);   // a marker after the record
    });
}

} // namespace rastest
