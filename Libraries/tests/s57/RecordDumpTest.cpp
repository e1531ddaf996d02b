/*
 * Compares the text dumps of S-57 records with exact expected output. SCellDumps loads a sample
 * cell, parses its DDR and walks the records until a name matches, then dumps that record with the
 * class its tag calls for. The second test goes the other way: it builds a feature from field
 * classes, writes it behind the DDR of a real cell, parses the result and dumps it. In both, the
 * DDR gets its data descriptions before a record is read through it.
 */
#include <s57/records/BaseFile.h>
#include <s57/records/ByteSink.h>
#include <s57/records/DataSetGeographicReferenceRecord.h>
#include <s57/records/VectorRecord.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The dumps of the records of a sample cell chosen by record name.
struct SCellDumps {
    // Declared before ddr, which is built over these bytes, so the bytes outlive it.
    std::vector<uint8_t> image;
    std::unique_ptr<iso8211::CDataDescriptiveRecord> ddr;
    // rel is the path below the s57 folder of the shared data. The whole file is read, since the
    // DDR and the records are addressed by offset in one buffer.
    explicit SCellDumps(const std::string& rel)
    {
        std::ifstream in(fs::path(QV_SHARED_DATA) / "s57" / rel, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
        ddr = std::make_unique<iso8211::CDataDescriptiveRecord>(image.data(), image.size());
        ddr->CreateDataDescriptions();
    }
    // The dump of the record whose name text is given (or the DSPM record for "DP").
    std::wstring Dump(const std::wstring& name, uint32_t flags)
    {
        // The walk starts behind the DDR, whose length is the offset of the first data record.
        uint32_t offset = 0;
        ddr->GetRecordLength(offset);
        while (offset < image.size()) {
            const uint8_t* p = image.data() + offset;
            const size_t avail = image.size() - offset;
            s57::CDataRecord any(p, avail, *ddr);
            const uint8_t* n = nullptr;
            std::string tag;
            any.GetLevelOneTag(tag);
            // rfind with position 0 is a prefix test, so "DP" matches "DP 0000000001", and the
            // first matching record wins. A result other than 9 gives no name to compare, and the
            // record is skipped.
            if (any.GetRecordNamePointer(n) == 9 && s57::RecordNameToString(n).rfind(name, 0) == 0) {
                std::wostringstream out;
                if (tag == "VRID")
                    s57::CVectorRecord(p, avail, *ddr).Dump(out, flags);
                else if (tag == "FRID")
                    s57::CFeatureRecord(p, avail, *ddr).Dump(out, flags);
                else if (tag == "DSPM")
                    s57::CDataSetGeographicReferenceRecord(p, avail, *ddr).Dump(out, flags);
                // A matching record with a tag other than these three gives an empty string, which
                // differs from the placeholder returned when no name matches.
                return out.str();
            }
            uint32_t length = 0;
            any.GetRecordLength(length);
            offset += length;
        }
        return L"<none>";
    }
};

// Values as GDAL reports them: ogrinfo -ro -q US5HA24M.000 DSID (DSPM_*),
// -oo RETURN_PRIMITIVES=ON ConnectedNode -where "RCID=1" (POINT (-156.7360667 20.7974181)),
// M_NPUB -where "RCID=538" (FOID 550 617234159 17978, SORDAT, SORIND, TXTDSC).
TEST(RecordDumps, SampleCellRecordsAgreeWithGdal)
{
    SCellDumps cell("noaa_US5HA24M/US5HA24M/US5HA24M.000");
    const std::wstring dspm = cell.Dump(L"DP", 0);
    // The comparison stops before the Position line. If that line were gone, find would give npos,
    // the whole dump would be compared and the test would fail.
    EXPECT_EQ(dspm.substr(0, dspm.find(L" Position")), L"Data Set Geographic Reference record\n"
                                                      L"DP 0000000001\n"
                                                      L" Vertical Datum: 16 (Mean high water)\n"
                                                      L" Compilation Scale 1:15,000\n"
                                                      L" Coordinate Multiplication Factor: 10,000,000\n");
    EXPECT_NE(dspm.find(L" Depth Units: 1 (metres)\n Height Units: 1 (metres)\n"
                        L"  Comments: Produced by ESRI Nautical Solution\n"),
              std::wstring::npos);
    // SG2D holds latitude, then longitude, as integers scaled by the coordinate factor of
    // 10,000,000: 207974181 is 20.7974181 degrees and -1567360667 is -156.7360667, the GDAL point
    // with its axes swapped.
    EXPECT_EQ(cell.Dump(L"VC 0000000001", 0),
              L"Vector record\n VRID VC 0000000001 Version 1 Insert\n SG2D 207974181 -1567360667\n");
    const std::wstring edge = cell.Dump(L"VE 0000000001", 0);
    // Cut before the coordinate list. The begin node must be written before the end node.
    EXPECT_EQ(edge.substr(0, edge.find(L" SG2D")),
              L"Vector record\n VRID VE 0000000001 Version 1 Insert\n VRPT VC 0000000088 Begin\n VRPT VC 0000000108 End\n");
    const std::wstring feature = cell.Dump(L"FE 0000000538", 0x02);
    // A date of year and month alone is written as the month and year.
    const std::wstring featureHead = feature.substr(0, feature.find(L" FSPT"));
    EXPECT_EQ(featureHead,
              L"Feature record\n"
              L" FRID FE 0000000538 GeometricPrimitive:Area Group:2 Version:1 Insert\n"
              L"  Object:305 M_NPUB Nautical publication information\n"
              L" FOID 550 0617234159 17978 USA US Office of Coast Survey\n"
              L" ATTF 147 (SORDAT) = \"200312\" [Source date = December 2003]\n"
              L" ATTF 148 (SORIND) = \"US,US,graph,Chart 19348\" [Source indication = Country: USA, Authority: Office of "
              L"Coast Survey, Source: graph, ID-Code: Chart 19348]\n"
              L" ATTF 158 (TXTDSC) = \"US5HA24A.TXT\" [Textual description = US5HA24A.TXT]\n");
    EXPECT_NE(feature.find(L" FSPT VE 0000000150 Rev  ExtT NULL\n"), std::wstring::npos);
    // Adding 0x40 to the flags drops the bracketed meanings, so the SORDAT line ends right after
    // the quoted raw value.
    const std::wstring compact = cell.Dump(L"FE 0000000538", 0x42);
    EXPECT_NE(compact.find(L" ATTF 147 (SORDAT) = \"200312\"\n"), std::wstring::npos) << "no ATTF meanings";
}

TEST(RecordDumps, AttributeValueForms)
{
    // A feature through the field classes: a deleted value, an empty
    // enumerated value, a free text; NATF as two-byte text under AA500006's
    // DDR, which declares lexical level 2.
    std::ifstream in(fs::path(QV_SHARED_DATA) / "s57/iho_s58/AA500006/ENC_ROOT/AA500006.000", std::ios::binary);
    const std::vector<uint8_t> cell((std::istreambuf_iterator<char>(in)), {});
    // An ISO 8211 record begins with its length as five ASCII digits, and the DDR is the first
    // record, so this is where the cell's DDR ends.
    const uint32_t ddrLength = std::stoul(std::string(cell.begin(), cell.begin() + 5));
    s57::CBaseFile::CBaseRecord rec(9);
    auto frid = std::make_unique<s57::CBaseFile::CFRID>();
    // Group, version and update instruction are not set; they show up in the expected text as 0, 0
    // and a question mark.
    frid->SetByte(0, 0, 100);
    frid->SetRecordId(9);
    frid->SetPrimitive(1);
    frid->SetObjectLabel(129);
    rec.AddField(std::move(frid));
    auto foid = std::make_unique<s57::CBaseFile::CFOID>();
    foid->SetFoid({550, 9, 1});
    rec.AddField(std::move(foid));
    auto attf = std::make_unique<s57::CBaseFile::CATTF>();
    // The delete character 0x7f must dump as DELETE and an empty value as NO VALUE, both without
    // quotes, while the text is quoted. Attribute 75 appears twice, so repeated codes must be
    // kept, and in order.
    attf->SetAttributes({{75, "\x7f"}, {75, ""}, {116, "Lahaina"}});
    rec.AddField(std::move(attf));
    // true asks for two-byte text and has to agree with the DDR that will read the field, which is
    // asserted below. The euro sign needs it, as Latin-1 has no such character.
    auto natf = std::make_unique<s57::CBaseFile::CNATF>(true);
    natf->SetAttributes({{301, L"Z\u00fcrich \u20ac"}});
    rec.AddField(std::move(natf));
    s57::CMemorySink sink;
    // The DDR goes in first and the record directly after it, so the record starts at ddrLength.
    sink.Write(cell.data(), ddrLength);
    rec.Write(sink);
    // A reference into the sink, so the sink takes no more writes once ddr and f are built over
    // these bytes.
    const std::vector<uint8_t>& image = sink.GetBytes();
    iso8211::CDataDescriptiveRecord ddr(image.data(), image.size());
    ASSERT_TRUE(ddr.CreateDataDescriptions());
    ASSERT_TRUE(ddr.FindField("NATF")->IsTwoByte());
    s57::CFeatureRecord f(image.data() + ddrLength, image.size() - ddrLength, ddr);
    std::wostringstream out;
    f.Dump(out, 0);
    EXPECT_EQ(out.str(), L"Feature record\n"
                         L" FRID FE 0000000009 GeometricPrimitive:Sounding Group:0 Version:0 ?\n"
                         L"  Object:129 SOUNDG Sounding\n"
                         L" FOID 550 0000000009 00001 USA US Office of Coast Survey\n"
                         L" ATTF 75 (COLOUR) = <<DELETE>>\n"
                         L" ATTF 75 (COLOUR) = <<NO VALUE>>\n"
                         L" ATTF 116 (OBJNAM) = \"Lahaina\"\n"
                         L" NATF 301 (NOBJNM) = \"Z\u00fcrich \u20ac\"\n");
    std::wstring value;
    // 301 is held in NATF alone, so the lookup has to reach the national field, and the two-byte
    // text must come back unchanged.
    EXPECT_EQ(f.FindAttributeValue(value, 301), 9);
    EXPECT_EQ(value, L"Z\u00fcrich \u20ac");
}

} // namespace
