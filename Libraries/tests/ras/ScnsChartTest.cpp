/*
 * Feeds hand-built archive records to the readers for notices, charts, panels and vertices, and
 * checks manual datum shifts kept in the registry. The records are written field by field in the
 * order the reader expects, then loaded from memory. Several end in a marker byte that must be the
 * next byte after the load, which catches a reader that takes too little or too much even when the
 * fields look right. Refused input is told apart by the cause in the archive exception: badSchema,
 * endOfFile or writeOnly.
 */
#include "LegacyRecordFixtures.h"
#include "RasTestSupport.h"

#include <ras/ManualDatumShift.h>
#include <ras/NoticeToMariners.h>
#include <ras/PanelNote.h>
#include <ras/ScnsChart.h>

#include <plat/Archive.h>
#include <plat/Registry.h>
#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using plat::mfc::CArchive;
using rastest::Archived;
using rastest::ChartRecord;
using rastest::WriteChartBody;
using rastest::WriteDate;
using rastest::WriteVertex;
using plat::mfc::CArchiveException;

// Runs the load and gives the archive exception's cause, or -1 without one.
int LoadCause(const std::vector<uint8_t>& bytes, const std::function<void(CArchive&)>& load)
{
    // The archive refers to this stream, so the stream is declared first and outlives it.
    plat::mfc::CMemoryArchiveStream in(bytes);
    CArchive ar(in, CArchive::load);
    try {
        load(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    // Other exceptions are not caught here and fail the test by themselves.
    return -1;
}

TEST(NoticeToMariners, CurrentFormRoundTripsByteForByte)
{
    const std::vector<uint8_t> bytes = Archived([](CArchive& ar) {
        ras::WriteNotice(ar, pvc::CNoticesToMarinersNumber(2021, 123), L"Light altered");
    });
    // The text S in the archive's Unicode string form, then version 1, the year and the number as
    // 32-bit values with the low byte first: 2021 is 0x07E5 and so lies as E5 07.
    const std::vector<uint8_t> head{0xFF, 0xFE, 0xFF, 1, 'S', 0, 1, 0, 0, 0, 0xE5, 0x07, 0, 0, 123, 0, 0, 0};
    // Without this check a shorter result would let the range below run past the end.
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);

    plat::mfc::CMemoryArchiveStream in(bytes);
    CArchive ar(in, CArchive::load);
    ras::CNoticeToMariners notice;
    notice.Serialize(ar);
    EXPECT_EQ(notice.number, pvc::CNoticesToMarinersNumber(2021, 123));
    EXPECT_EQ(notice.text, L"Light altered");
    // Serialize takes its direction from the archive, so the same call now stores, and must give
    // back the bytes it was loaded from.
    EXPECT_EQ(Archived([&](CArchive& out) { notice.Serialize(out); }), bytes);
}

TEST(NoticeToMariners, LegacyNumberTextsAndRefusedVersions)
{
    struct Row {
        const wchar_t* numberText;
        int32_t year;
        int32_t number;
    };
    // The year is read from the start of the text and the number from its last five characters:
    // 2008/01234 gives 2008 and 1234. The character between them does not matter, as the row with
    // an x shows, and text without digits gives zeros.
    const Row rows[] = {
        {L"2008/01234", 2008, 1234},
        {L"123", 123, 123},        // shorter than five: the whole text is the number
        {L"1999x00042", 1999, 42},
        {L"ab", 0, 0},
    };
    for (const Row& row : rows) {
        // An old record starts directly with the number text. The current form has S in that
        // place, followed by a version.
        const auto bytes = Archived([&](CArchive& ar) {
            ar.WriteString(row.numberText);
            ar.WriteString(L"Buoy moved");
        });
        plat::mfc::CMemoryArchiveStream in(bytes);
        CArchive ar(in, CArchive::load);
        pvc::CNoticesToMarinersNumber number;
        std::wstring text;
        ras::ReadNotice(ar, number, text);
        EXPECT_EQ(number, pvc::CNoticesToMarinersNumber(row.year, row.number)) << row.numberText;
        EXPECT_EQ(text, L"Buoy moved");
    }

    // S announces the current form, but only version 1 of it is known, so the 2 behind it is
    // refused.
    const auto version2 = Archived([](CArchive& ar) { ar.WriteString(L"S"); ar << int32_t(2) << int32_t(2008) << int32_t(1); });
    EXPECT_EQ(LoadCause(version2, [](CArchive& ar) { ras::CNoticeToMariners n; n.Serialize(ar); }), CArchiveException::badSchema);

    // A count far beyond the bytes that follow ends the load, it sizes nothing.
    const std::vector<uint8_t> hostile{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(LoadCause(hostile, [](CArchive& ar) { std::vector<ras::CNoticeToMariners> v; ras::SerializeNotices(ar, v); }),
              CArchiveException::endOfFile);
}

TEST(ScnsChart, LoadsEveryLegacyChartSchema)
{
    for (int schema : {1, 3, 5, 6, 7, 8}) {
        SCOPED_TRACE(schema);
        plat::mfc::CMemoryArchiveStream in(ChartRecord(schema));
        CArchive ar(in, CArchive::load);
        ras::CScnsChart chart;
        chart.Serialize(ar, schema);
        // ChartRecord puts this byte behind the record. One field read too short or too long would
        // bring up a different byte or the end of the data.
        uint8_t marker = 0;
        ar >> marker;
        EXPECT_EQ(marker, 0xA5) << "record read to its exact end";

        EXPECT_EQ(chart.sourceKind, 0x8001);
        EXPECT_EQ(chart.field2, L"field two");
        EXPECT_EQ(chart.field11, 11);
        EXPECT_EQ(chart.stringList, std::vector<std::wstring>{L"list item"});
        EXPECT_EQ(chart.basicInfo.chartNumber, L"2045");
        EXPECT_EQ(chart.basicInfo.countryOfOrigin, L"United Kingdom");
        EXPECT_EQ(chart.basicInfo.editionDate.Value(), 40000.0);
        EXPECT_EQ(chart.basicInfo.field8, 3);
        ASSERT_EQ(chart.panels.size(), 1u);
        ASSERT_EQ(chart.panels[0].outline.size(), 2u);
        EXPECT_EQ(chart.panels[0].outline[0].Lon(), -1.25);
        ASSERT_EQ(chart.notices.size(), 1u);
        EXPECT_EQ(chart.notices[0].text, L"Depth");
        EXPECT_EQ(chart.latestNotice, pvc::CNoticesToMarinersNumber(2009, 17));
        EXPECT_EQ(chart.lastChanged.Value(), 41000.0);
        // A schema 7 load leaves this date at zero; the other schemas in the list give 41001.
        EXPECT_EQ(chart.field7.Value(), schema == 7 ? 0.0 : 41001.0);
        // Up to schema 3 the source is one text, split at the colon into thirdText and the disc
        // description. From schema 5 on the parts and the additional flags are checked one by one.
        if (schema <= 3) {
            EXPECT_EQ(chart.sourceInfo.thirdText, L"ARCS CD 12");
            EXPECT_EQ(chart.sourceInfo.discDescription, L"Disc of May");
            EXPECT_TRUE(chart.complete);
            EXPECT_FALSE(chart.withdrawn);
        } else {
            EXPECT_EQ(chart.sourceInfo.discDescription, L"Disc of June");
            EXPECT_EQ(chart.sourceInfo.secondText, L"second");
            EXPECT_EQ(chart.sourceInfo.discDate.Value(), 42000.0);
            EXPECT_TRUE(chart.complete);
            EXPECT_FALSE(chart.reservedFlag);
            EXPECT_TRUE(chart.withdrawn);
            EXPECT_TRUE(chart.fourthFlag);
        }
        // The producers are filled by schema 8 alone; the older ones must leave them empty and not
        // fail.
        EXPECT_EQ(chart.producer1, schema == 8 ? L"GB" : L"");
        EXPECT_EQ(chart.producer2, schema == 8 ? L"NZ" : L"");
    }
}

TEST(ScnsChart, RefusedSchemasAndStoringArchives)
{
    // The bytes are a good schema 5 record each time, so the refusal comes from the schema number
    // passed in. The list includes the gaps 2 and 4 as well as values outside the range.
    for (int schema : {0, 2, 4, 9, -1}) {
        EXPECT_EQ(LoadCause(ChartRecord(5), [schema](CArchive& ar) { ras::CScnsChart c; c.Serialize(ar, schema); }),
                  CArchiveException::badSchema)
            << schema;
    }
    plat::mfc::CMemoryArchiveStream out;
    CArchive ar(out, CArchive::store);
    ras::CScnsChart chart;
    // Done by hand because LoadCause opens its archive for loading, and the refusal of a storing
    // one is wanted here.
    try {
        chart.Serialize(ar, 8);
        ADD_FAILURE() << "a storing archive was accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
    // A record cut short anywhere fails with endOfFile.
    const auto whole = ChartRecord(8);
    // The last cut takes two bytes: the marker and one byte of the record. Taking one would remove
    // the marker only, and the record would still load.
    for (size_t cut : {size_t(1), size_t(20), whole.size() / 2, whole.size() - 2}) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_EQ(LoadCause(part, [](CArchive& a) { ras::CScnsChart c; c.Serialize(a, 8); }), CArchiveException::endOfFile)
            << cut;
    }
}

TEST(ScnsChart, SourceTextSplitsAtTheFirstColon)
{
    struct Row {
        const wchar_t* source;
        const wchar_t* third;
        const wchar_t* disc;
    };
    // Only the first colon separates, so A:B:C gives A and B:C. Without a colon both parts stay
    // empty; the text is not put into either.
    const Row rows[] = {{L"A:B", L"A", L"B"}, {L"no colon", L"", L""}, {L"", L"", L""}, {L"A:B:C", L"A", L"B:C"}};
    for (const Row& row : rows) {
        const auto bytes = Archived([&](CArchive& ar) {
            // A schema 3 record with just the source text varied. The order of the writes is the
            // order of the load and must not change.
            ar << uint16_t(1);
            ar.WriteString(L"");
            ar.WriteString(row.source);
            ar << int32_t(0);
            WriteDate(ar, 0);
            WriteDate(ar, 0);
            WriteChartBody(ar);
            // An object closes this record, so it goes in with WriteObject, which also stores the
            // class information the load needs.
            ras::CScnsVertex object;
            ar.WriteObject(&object);
        });
        plat::mfc::CMemoryArchiveStream in(bytes);
        CArchive ar(in, CArchive::load);
        ras::CScnsChart chart;
        chart.Serialize(ar, 3);
        EXPECT_EQ(chart.sourceInfo.thirdText, row.third) << row.source;
        EXPECT_EQ(chart.sourceInfo.discDescription, row.disc) << row.source;
    }
}

TEST(ScnsPanel, EveryPanelSchema)
{
    struct Row {
        int schema;   // 0: vertices without the 0xFFF0 marker
        size_t outline;
        const wchar_t* description;
        int32_t scale;
        bool fixedShift;
        bool secondFlag;
        size_t pixelOutline;
        const wchar_t* projection;
    };
    // Each row lists what that schema can deliver. Schema 0 stores neither description nor scale,
    // so these come out as an empty text and 1.
    const Row rows[] = {
        {0, 2, L"", 1, true, false, 0, L""},
        {2, 2, L"Main", 25000, true, false, 0, L""},
        {3, 3, L"Main", 25000, true, false, 0, L""},
        {4, 3, L"Main", 25000, true, false, 0, L""},
        {5, 3, L"Main", 25000, true, false, 4, L"Mercator"},
        {6, 3, L"Main", 25000, true, true, 4, L"Mercator"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.schema);
        const auto bytes = Archived([&](CArchive& ar) {
            // The first count decides the form: a plain 2 means two vertices follow at once, while
            // 0xFFF0 means a schema number comes next and is therefore not usable as a vertex
            // count.
            if (row.schema == 0) {
                ar.WriteCount(2);
            } else {
                ar.WriteCount(0xFFF0);
                ar << int32_t(row.schema);
            }
            if (row.schema <= 2) {
                if (row.schema == 2)
                    ar.WriteCount(2);
                WriteVertex(ar, 0, 0, 10, 20);
                WriteVertex(ar, 5, 5, 11, 21);
            } else {
                // Schema 3 alone has a list of pixel pairs before the outline. The reader has to
                // pass over it: the row expects an empty pixel outline, and a list left unread
                // would shift all that follows.
                if (row.schema == 3) {
                    ar.WriteCount(1);
                    ar << int32_t(7) << int32_t(8);
                }
                // Points are written as latitude and longitude, (10, 20) to (12, 22), so the last
                // latitude is 12. The two vertices of the older schemas end at 11.
                ar.WriteCount(3);
                for (int i = 0; i < 3; ++i)
                    ar << double(10 + i) << double(20 + i);
            }
            if (row.schema >= 2) {
                ar.WriteString(L"Main");
                // Both low bits are set for every schema from 2 on, yet secondFlag is expected for
                // schema 6 only; the older ones must ignore the second bit.
                ar << int32_t(25000) << uint16_t(0x0003);
            }
            if (row.schema >= 5) {
                // This count is a full 32-bit value, unlike the outline's, which goes through
                // WriteCount.
                ar << uint32_t(4);
                for (int i = 0; i < 4; ++i)
                    ar << int32_t(i) << int32_t(i * 2);
                // Only the last text is compared, but the other four have to be read for the
                // marker to come out right.
                for (const wchar_t* t : {L"MHWS", L"Metres", L"LAT", L"Metres", L"Mercator"})
                    ar.WriteString(t);
            }
            ar << uint8_t(0x5A);
        });
        plat::mfc::CMemoryArchiveStream in(bytes);
        CArchive ar(in, CArchive::load);
        ras::CScnsPanel panel;
        panel.Serialize(ar);
        uint8_t marker = 0;
        ar >> marker;
        EXPECT_EQ(marker, 0x5A);
        EXPECT_EQ(panel.outline.size(), row.outline);
        EXPECT_EQ(panel.outline.back().Lat(), row.outline == 2 ? 11.0 : 12.0);
        EXPECT_EQ(panel.description, row.description);
        EXPECT_EQ(panel.scale, row.scale);
        EXPECT_EQ(panel.fixedShift, row.fixedShift);
        EXPECT_EQ(panel.secondFlag, row.secondFlag);
        EXPECT_EQ(panel.pixelOutline.GetVertices().size(), row.pixelOutline);
        EXPECT_EQ(panel.projectionName, row.projection);
    }

    // A count of zero is a complete panel: the load succeeds without further data. The scale is
    // then 0, not the 1 that a schema 0 panel with vertices gets.
    const auto empty = Archived([](CArchive& ar) { ar.WriteCount(0); });
    plat::mfc::CMemoryArchiveStream in(empty);
    CArchive ar(in, CArchive::load);
    ras::CScnsPanel panel;
    panel.Serialize(ar);
    EXPECT_EQ(panel.scale, 0);

    // 7 is one above the highest known schema. A 0 behind the marker is refused too: the table's 0
    // stands for records that have no marker at all.
    for (int32_t bad : {0, 7, -3}) {
        const auto bytes = Archived([bad](CArchive& a) { a.WriteCount(0xFFF0); a << bad; });
        EXPECT_EQ(LoadCause(bytes, [](CArchive& a) { ras::CScnsPanel p; p.Serialize(a); }), CArchiveException::badSchema)
            << bad;
    }
}

TEST(ScnsVertex, ArchiveFormRoundTrips)
{
    ras::CScnsVertex v;
    // A negative value and one beyond 16 bits show that the coordinates are stored as full signed
    // 32-bit numbers.
    v.x = -4;
    v.y = 70000;
    v.point.Set(-41.25, 173.5);
    const auto bytes = Archived([&](CArchive& ar) { v.Serialize(ar); });
    // Two 32-bit integers and two doubles: 2 * 4 + 2 * 8 = 24 bytes, with nothing between or
    // behind them.
    ASSERT_EQ(bytes.size(), 24u);
    plat::mfc::CMemoryArchiveStream in(bytes);
    CArchive ar(in, CArchive::load);
    ras::CScnsVertex back;
    // The point starts out undefined, so the values compared below can only come from the archive.
    EXPECT_TRUE(back.point.IsUndefined());
    back.Serialize(ar);
    EXPECT_EQ(back.x, -4);
    EXPECT_EQ(back.y, 70000);
    EXPECT_EQ(back.point.Lat(), -41.25);
    EXPECT_EQ(back.point.Lon(), 173.5);
}

TEST(PanelNote, AssignmentCopiesEveryField)
{
    ras::CPanelNote a;
    a.left = 1;
    a.top = 2;
    a.right = 3;
    a.bottom = 4;
    a.code = L"T1";
    a.type = L"Tides/Currents";
    a.obscures = true;
    a.display = true;
    a.value = -9;
    ras::CPanelNote b;
    b = a;
    EXPECT_EQ(b.right, 3);
    EXPECT_EQ(b.bottom, 4);
    EXPECT_EQ(b.code, L"T1");
    EXPECT_EQ(b.type, L"Tides/Currents");
    EXPECT_TRUE(b.obscures);
    EXPECT_TRUE(b.display);
    EXPECT_EQ(b.value, -9);
    // Assigning a note to itself must leave its fields as they are.
    b = b;
    EXPECT_EQ(b.left, 1);
}

// A private machine hive, so the shifts of one test reach no other.
class ManualDatumShiftTest : public testing::Test {
protected:
    // The temporary registry is a member and so is set up before this body runs; the destructor
    // resets the key while that registry still exists.
    ManualDatumShiftTest() { qvx::SetApplicationRegistryKey(L"Quarvane", L"ShiftTest"); }
    ~ManualDatumShiftTest() override { qvx::SetApplicationRegistryKey(L""); }
    void Store(const wchar_t* name, const wchar_t* value)
    {
        // Writes the raw text past the library, so that malformed values can be tested as well.
        // The path has to match the names given to SetApplicationRegistryKey, or the reader would
        // look elsewhere. Create is called again for later rows and must also accept a key that
        // exists.
        plat::reg::CKey key;
        ASSERT_EQ(plat::reg::CKey::Create(plat::reg::Hive::LocalMachine,
                                          L"SOFTWARE\\Quarvane\\ShiftTest\\Manual Datum Shifts",
                                          plat::reg::Access::All, key),
                  plat::reg::Error::Success);
        ASSERT_EQ(key.SetString(name, value), plat::reg::Error::Success);
    }
    rastest::CTempRegistry m_registry;
};

TEST_F(ManualDatumShiftTest, StoredValuesRead)
{
    struct Row {
        const wchar_t* value;   // null: no value stored
        double lat;
        double lon;
        bool isSet;
    };
    // Range checks cover the point as a whole: 95 exceeds 90 degrees of latitude and 181 exceeds
    // 180 of longitude, and either one sets both coordinates to 0. Parts missing from the text
    // read as 0 and not set, as 0.5 alone shows.
    const Row rows[] = {
        {L"95,10,1", 0, 0, true},          // latitude out of range: the point, not the flag, is dropped
        {L"0.01,-0.02,1", 0.01, -0.02, true},
        {L"0.01,-0.02,0", 0.01, -0.02, false},
        {L"0.01,181,1", 0, 0, true},
        {L"0.5", 0.5, 0, false},
        {nullptr, 0, 0, false},
    };
    for (const Row& row : rows) {
        if (row.value)
            Store(L"1234_256_-1", row.value);
        // The three arguments joined by underscores make up the value name stored above.
        const ras::SManualDatumShift shift = ras::ReadManualDatumShift(L"1234", 256, -1);
        EXPECT_EQ(shift.point.Lat(), row.lat) << (row.value ? row.value : L"none");
        EXPECT_EQ(shift.point.Lon(), row.lon);
        EXPECT_EQ(shift.isSet, row.isSet);
        // Removes the value so that the next row starts without one; the row with null relies on
        // it.
        plat::reg::CKey key;
        if (plat::reg::CKey::Open(plat::reg::Hive::LocalMachine, L"SOFTWARE\\Quarvane\\ShiftTest\\Manual Datum Shifts",
                                  plat::reg::Access::All, key) == plat::reg::Error::Success)
            key.DeleteValue(L"1234_256_-1");
    }
}

TEST_F(ManualDatumShiftTest, ValueNamesArePlainDecimalAndShiftsRoundTrip)
{
    EXPECT_EQ(ras::MakeManualShiftValueName(L"1234", 2, 0), L"1234_2_0");
    // The chart's own underscore is kept, and 1000 is written without a thousands separator.
    EXPECT_EQ(ras::MakeManualShiftValueName(L"B19347_A", 1000, -1), L"B19347_A_1000_-1");
    ras::SManualDatumShift shift;
    shift.point.Set(-0.0025, 0.001);
    shift.isSet = true;
    ras::WriteManualDatumShift(L"NZ61401", 256, 1, shift);
    const ras::SManualDatumShift back = ras::ReadManualDatumShift(L"NZ61401", 256, 1);
    // The numbers pass through text in the registry, so they are compared as doubles with a
    // tolerance of a few units in the last place.
    EXPECT_DOUBLE_EQ(back.point.Lat(), -0.0025);
    EXPECT_DOUBLE_EQ(back.point.Lon(), 0.001);
    EXPECT_TRUE(back.isSet);
}

} // namespace
