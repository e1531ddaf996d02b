// Vector records made in memory: a base file with the records given, written
// out and read back as S-57 data records, for the cases no sample cell holds;
// and the object arrays of the cell file.
#pragma once

#include <s57/records/BaseFile.h>
#include <s57/records/ByteSink.h>
#include <s57/records/DataRecord.h>

#include <iso8211/DataDescriptiveRecord.h>
#include <qvx/Logger.h>

#include <plat/Archive.h>

#include <memory>
#include <vector>

namespace s57test {

inline std::unique_ptr<s57::CFileField> Attv(const s57::AttributeList& pairs) {
  auto f = std::make_unique<s57::CBaseFile::CATTV>();
  f->SetAttributes(pairs);
  return f;
}

template <class... F>
std::vector<std::unique_ptr<s57::CFileField>> Fields(F... fields) {
  std::vector<std::unique_ptr<s57::CFileField>> v;
  (v.push_back(std::move(fields)), ...);
  return v;
}

// An object array as the cell file writes one: an int32 count, then each
// element as an object reference.
inline std::vector<uint8_t> StoreObjects(const std::vector<const plat::mfc::CObject*>& objects) {
  plat::mfc::CMemoryArchiveStream out;
  plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
  ar << static_cast<int32_t>(objects.size());
  for (const auto* o : objects) ar.WriteObject(o);
  ar.Close();
  return out.Bytes();
}

class CVectorRecordImage {
public:
  // Each added record is a VRID (rcnm, rcid) plus the fields given.
  void Add(uint8_t rcnm, uint32_t rcid, std::vector<std::unique_ptr<s57::CFileField>> fields) {
    auto record = m_base.NewRecord();
    auto vrid = std::make_unique<s57::CBaseFile::CVRID>();
    vrid->SetByte(0, 0, rcnm);
    vrid->SetDword(0, 1, rcid);
    vrid->SetWord(0, 2, 1);
    vrid->SetByte(0, 3, 1);
    record->AddField(std::move(vrid));
    for (auto& f : fields) record->AddField(std::move(f));
    std::unique_ptr<s57::CFileRecord> r = std::move(record);
    m_base.AddRecord(r);
  }

  // The vector records, in file order, over the written image.
  std::vector<std::unique_ptr<s57::CDataRecord>> Records() {
    class CQuiet : public qvx::CLogger {
      void OnLog(CDestinationSet, const std::wstring&) override {}
    } quiet;
    s57::CMemorySink sink;
    m_base.Write(sink, 0, quiet);
    m_image = sink.GetBytes();
    m_ddr = std::make_unique<iso8211::CDataDescriptiveRecord>(m_image.data(), m_image.size());
    m_ddr->CreateDataDescriptions();
    std::vector<std::unique_ptr<s57::CDataRecord>> out;
    uint32_t offset = 0;
    m_ddr->GetRecordLength(offset);
    while (offset < m_image.size()) {
      auto r = std::make_unique<s57::CDataRecord>(m_image.data() + offset, m_image.size() - offset, *m_ddr);
      uint32_t length = 0;
      if (!r->GetRecordLength(length) || length == 0) break;
      offset += length;
      uint32_t count = 0;
      if (r->GetFieldCount(count, "VRID") == 9 && count > 0) out.push_back(std::move(r));
    }
    return out;
  }

private:
  s57::CBaseFile m_base{false};
  std::vector<uint8_t> m_image;
  std::unique_ptr<iso8211::CDataDescriptiveRecord> m_ddr;
};

} // namespace s57test
