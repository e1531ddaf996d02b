// Feature records made in memory (FRID, FOID, ATTF, FFPT and FSPT groups),
// written as a base file and read back as S-57 data records, for the cases
// no sample cell holds.
#pragma once

#include <s57/records/BaseFile.h>
#include <s57/records/ByteSink.h>
#include <s57/records/DataRecord.h>

#include <iso8211/DataDescriptiveRecord.h>

#include <qvtest/s57/RecordingLogger.h>
#include <qvtest/s57/SampleCellRecords.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace s57test {

// Feature records made in memory: FRID (PRIM, GRUP, OBJL), FOID, ATTF,
// FFPT groups (long names) and FSPT groups (NAME, ORNT, USAG, MASK).
struct SFeatureSpec {
    uint32_t rcid = 1;
    // 255 is the S-57 value for an object without geometry; point, line and area cases set 1, 2 or
    // 3.
    uint8_t prim = 255;
    uint16_t objl = 1;
    uint8_t grup = 2;
    s57::SFoid foid{550, 1, 1};
    s57::AttributeList attf;
    std::vector<s57::SFoid> ffpt;
    struct SPointer {
        uint8_t rcnm;
        uint32_t rcid;
        // In S-57 terms ORNT 1 is forward and 2 reverse, USAG 3 marks an edge on the data limit,
        // MASK 1 hides and 2 shows, and 255 is null in each of them.
        uint8_t ornt, usag, mask;
    };
    std::vector<SPointer> fspt;
};

class CFeatureRecordImage {
public:
    void Add(const SFeatureSpec& spec)
    {
        auto record = m_base.NewRecord();
        auto frid = std::make_unique<s57::CBaseFile::CFRID>();
        // The second argument counts subfields, not bytes: 0 is RCNM, 100 for a feature record,
        // and 6 below is RUIN, 1 for insert.
        frid->SetByte(0, 0, 100);
        frid->SetRecordId(spec.rcid);
        frid->SetPrimitive(spec.prim);
        frid->SetGroup(spec.grup);
        frid->SetObjectLabel(spec.objl);
        frid->SetRecordVersion(1);
        frid->SetByte(0, 6, 1);
        record->AddField(std::move(frid));
        auto foid = std::make_unique<s57::CBaseFile::CFOID>();
        foid->SetFoid(spec.foid);
        record->AddField(std::move(foid));
        // An empty list adds no field at all, so a case can also test a record that lacks ATTF,
        // FFPT or FSPT.
        if (!spec.attf.empty()) {
            auto attf = std::make_unique<s57::CBaseFile::CATTF>();
            attf->SetAttributes(spec.attf);
            record->AddField(std::move(attf));
        }
        if (!spec.ffpt.empty()) {
            auto ffpt = std::make_unique<s57::CBaseFile::CFFPT>();
            uint32_t g = 0;
            for (const auto& f : spec.ffpt) {
                // LNAM is AGEN, FIDN and FIDS, low byte first, then RIND 2 (slave) and an empty
                // COMT closed by the unit terminator 0x1f. {550, 99, 1} gives 26 02 63 00 00 00 01
                // 00 02 1f.
                const uint8_t bytes[] = {uint8_t(f.agen), uint8_t(f.agen >> 8), uint8_t(f.fidn), uint8_t(f.fidn >> 8),
                                         uint8_t(f.fidn >> 16), uint8_t(f.fidn >> 24), uint8_t(f.fids),
                                         uint8_t(f.fids >> 8), 2, 0x1f};
                EXPECT_TRUE(ffpt->InsertGroup(g++, bytes, sizeof bytes));
            }
            record->AddField(std::move(ffpt));
        }
        if (!spec.fspt.empty()) {
            auto fspt = std::make_unique<s57::CBaseFile::CFSPT>();
            uint32_t g = 0;
            for (const auto& p : spec.fspt) {
                // NAME is the RCNM byte and the RCID low byte first: {130, 1, 1, 1, 2} gives 82 01
                // 00 00 00 01 01 02.
                const uint8_t bytes[] = {p.rcnm, uint8_t(p.rcid), uint8_t(p.rcid >> 8), uint8_t(p.rcid >> 16),
                                         uint8_t(p.rcid >> 24), p.ornt, p.usag, p.mask};
                EXPECT_TRUE(fspt->InsertGroup(g++, bytes, sizeof bytes));
            }
            record->AddField(std::move(fspt));
        }
        std::unique_ptr<s57::CFileRecord> r = std::move(record);
        m_base.AddRecord(r);
    }

    // The records are constructed over m_image and *m_ddr, which a further call replaces, so use
    // them while this object lives and before calling again.
    std::vector<std::unique_ptr<s57::CDataRecord>> Records()
    {
        CRecordingLogger quiet;
        s57::CMemorySink sink;
        m_base.Write(sink, 0, quiet);
        m_image = sink.GetBytes();
        m_ddr = std::make_unique<iso8211::CDataDescriptiveRecord>(m_image.data(), m_image.size());
        m_ddr->CreateDataDescriptions();
        std::vector<std::unique_ptr<s57::CDataRecord>> out;
        uint32_t offset = 0;
        // The descriptive record comes first in the image, so its length is the offset of the
        // first data record.
        m_ddr->GetRecordLength(offset);
        while (offset < m_image.size()) {
            auto r = std::make_unique<s57::CDataRecord>(m_image.data() + offset, m_image.size() - offset, *m_ddr);
            uint32_t length = 0;
            // A length of 0 would leave the offset where it is and the loop would not end.
            if (!r->GetRecordLength(length) || length == 0)
                break;
            offset += length;
            // Records without FRID are dropped, so the cases can index the result by feature.
            if (HasField(*r, "FRID"))
                out.push_back(std::move(r));
        }
        return out;
    }

private:
    s57::CBaseFile m_base{false};
    // Declared before m_ddr, which is built on these bytes and is therefore destroyed first.
    std::vector<uint8_t> m_image;
    std::unique_ptr<iso8211::CDataDescriptiveRecord> m_ddr;
};

} // namespace s57test
