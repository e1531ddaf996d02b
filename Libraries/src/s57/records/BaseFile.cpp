#include <s57/records/BaseFile.h>

#include "KeptLog.h"

#include <plat/Thread.h>

#include <s57/records/BaseFileHelper.h>
#include <s57/records/ByteSink.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/records/DataDescriptiveRecord.h>
#include <s57/records/DataRecord.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileMapping.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>
#include <qvx/Logger.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <thread>

namespace s57 {

namespace {

const wchar_t* const kBaseFileUnit = L"BaseFile";

uint8_t InstructionOrInsert(uint8_t ruin) { return ruin >= 1 && ruin <= 3 ? ruin : 1; }

} // namespace

void ReadAttributePairs(const CFileField& f, AttributeList& list)
{
    list.clear();
    std::vector<size_t> starts;
    f.GetGroupStarts(starts);
    for (size_t start : starts)
        list.emplace_back(f.GetWordAt(f.LocateInGroup(start, 0)), f.GetStringAt(f.LocateInGroup(start, 1), 1));
}

void WriteAttributePairs(CFileField& f, const AttributeList& list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        f.SetWord(uint32_t(i), 0, list[i].first);
        f.SetString(uint32_t(i), 1, list[i].second);
    }
    while (f.GetGroupCount() > list.size() && f.DeleteGroup(uint32_t(list.size()))) {
    }
}

namespace {

std::string BaseFileFileName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return plat::text::ToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

bool HasSg3d(const CFileRecord& r) { return r.FindField("SG3D") != nullptr; }

} // namespace

uint8_t CBaseFile::CVRID::GetUpdateInstruction() const { return InstructionOrInsert(GetByte(0, 3)); }
uint8_t CBaseFile::CFRID::GetUpdateInstruction() const { return InstructionOrInsert(GetByte(0, 6)); }

uint8_t CBaseFile::CFRID::GetPrimitive() const
{
    const uint8_t prim = GetByte(0, 2);
    return prim >= 1 && prim <= 3 ? prim : 255;
}

void CBaseFile::CFOID::SetFoid(const SFoid& foid)
{
    SetWord(0, 0, foid.agen);
    SetDword(0, 1, foid.fidn);
    SetWord(0, 2, foid.fids);
}

void CBaseFile::CATTV::GetAttributes(AttributeList& list) const { ReadAttributePairs(*this, list); }
void CBaseFile::CATTV::SetAttributes(const AttributeList& list) { WriteAttributePairs(*this, list); }
void CBaseFile::CATTF::GetAttributes(AttributeList& list) const { ReadAttributePairs(*this, list); }
void CBaseFile::CATTF::SetAttributes(const AttributeList& list) { WriteAttributePairs(*this, list); }

void ReadNationalAttributePairs(const CFileField& f, NationalAttributeList& list)
{
    list.clear();
    std::vector<size_t> starts;
    f.GetGroupStarts(starts);
    for (size_t start : starts) {
        const uint16_t code = f.GetWordAt(f.LocateInGroup(start, 0));
        const size_t value = f.LocateInGroup(start, 1);
        if (f.IsTwoByte())
            list.emplace_back(code, plat::text::FromUtf16(f.GetWideStringAt(value, 1)));
        else
            list.emplace_back(code, plat::text::FromAnsi(f.GetStringAt(value, 1)));
    }
}

void WriteNationalAttributePairs(CFileField& f, const NationalAttributeList& list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        f.SetWord(uint32_t(i), 0, list[i].first);
        if (f.IsTwoByte())
            f.SetWideString(uint32_t(i), 1, plat::text::ToUtf16(list[i].second));
        else
            f.SetString(uint32_t(i), 1, plat::text::ToAnsi(list[i].second));
    }
    while (f.GetGroupCount() > list.size() && f.DeleteGroup(uint32_t(list.size()))) {
    }
}

namespace {
// Field kinds are read by tag, so that copied records (plain fields) read the same.
bool BaseFileFoidOf(const CFileRecord& r, SFoid& foid)
{
    const CFileField* f = r.FindField("FOID");
    if (!f)
        return false;
    foid = {f->GetWord(0, 0), f->GetDword(0, 1), f->GetWord(0, 2)};
    return true;
}
} // namespace

void CBaseFile::CNATF::GetAttributes(NationalAttributeList& list) const { ReadNationalAttributePairs(*this, list); }
void CBaseFile::CNATF::SetAttributes(const NationalAttributeList& list) { WriteNationalAttributePairs(*this, list); }

uint16_t CBaseFile::CFileRecord_DSGI::GetAgency() const
{
    const CFileField* f = FindField("DSID");
    return f ? f->GetWord(0, 14) : 0;
}

std::string CBaseFile::CFileRecord_DSGI::GetDataSetName() const
{
    const CFileField* f = FindField("DSID");
    return f ? f->GetString(0, 4) : std::string();
}

uint8_t CBaseFile::CFileRecord_DSGI::GetProductSpecification() const
{
    const CFileField* f = FindField("DSID");
    return f ? f->GetByte(0, 10) : 0;
}

CBaseFile::CBaseFile(bool numbering) : m_numbering(numbering) { Reset(); }

CBaseFile::CBaseFile(const std::wstring& path, bool numbering) : m_numbering(numbering)
{
    env::CContextScope scope(L"Loading S57 base file " + plat::text::FromUtf8(BaseFileFileName(path)), path,
                             kBaseFileUnit, 1422);
    Reset();
    file::CFileMapping mapping(path, false, 0, false);
    LoadMemoryImage(static_cast<const uint8_t*>(mapping.GetView()), static_cast<size_t>(mapping.GetSize()));
}

CBaseFile::CBaseFile(const uint8_t* image, size_t length, bool numbering) : m_numbering(numbering)
{
    env::CContextScope scope(L"Reading base file in memory", L"", kBaseFileUnit, 1440);
    Reset();
    LoadMemoryImage(image, length);
}

void CBaseFile::Reset()
{
    m_features.clear();
    m_vectors.clear();
    m_highest = 0;
    m_dsgi = std::make_unique<CFileRecord_DSGI>(++m_highest);
    m_dsgr = std::make_unique<CFileRecord_DSGR>(++m_highest);
    m_ddr.assign(CDataDescriptiveRecord::GetData(),
                 CDataDescriptiveRecord::GetData() + CDataDescriptiveRecord::GetLength());
}

namespace {

// Base files of at least this many records are read and written on the
// area workers too.
constexpr size_t kBaseFileParallelRecords = 2048;
// Base files of at least this many bytes are read on the area workers too.
constexpr size_t kBaseFileParallelBytes = size_t(256) << 10;
// Records one worker reads at a time.
constexpr size_t kBaseFileRecordsPerChunk = 256;
// Features one worker looks for file names in at a time.
constexpr size_t kBaseFileAuxiliaryChunk = 512;
// How far ahead of the walk over the records' lengths their bytes are
// fetched.
constexpr size_t kBaseFileWalkAhead = 2048;

enum class BaseFileRecordKind : uint8_t { Vector, Feature, Dsgi, Dsgr };

// What reading one chunk of records gave: the records, each with its kind,
// the highest "0001" value met up to its first failure, and that failure
// and its record (counted in the chunk).
struct SBaseFileChunkRead {
    std::vector<std::unique_ptr<CFileRecord>> records;
    std::vector<BaseFileRecordKind> kinds;
    uint16_t highest = 0;
    size_t failedRecord = SIZE_MAX;
    std::exception_ptr failure;
};

// The length a data record's leader gives in five plain digits, as the
// record reads it; 0 when the leader says otherwise or gives less than a
// leader's 24 bytes (the record is then asked, and refuses such a length),
// so the walk takes at least a leader's size at every step.
size_t BaseFileLeaderLength(const uint8_t* p, size_t available)
{
    if (available < 5)
        return 0;
    size_t length = 0;
    for (size_t i = 0; i < 5; ++i) {
        const unsigned digit = unsigned(p[i]) - '0';
        if (digit > 9)
            return 0;
        length = length * 10 + digit;
    }
    return length >= 24 ? length : 0;
}

env::CExceptionUser BaseFileLengthFailure()
{
    return env::CExceptionUser(L"Unable to read memory image correctly", L"Failed to get record length",
                               kBaseFileUnit, 1609);
}

// The places of a memory image's records, found by a walk from record to
// record through their lengths (Run), up to the first whose length cannot
// be read; the readers of the chunks wait until the walk has passed theirs.
class CBaseFileRecordWalk {
public:
    CBaseFileRecordWalk(const uint8_t* image, size_t length, size_t ddrLength,
                        const iso8211::CDataDescriptiveRecord& ddr)
        : m_image(image), m_length(length), m_ddrLength(ddrLength), m_ddr(ddr),
          // A readable record is at least a leader long, which bounds their
          // count; the room for their places is touched only as far as the
          // walk gets.
          m_bound((length > ddrLength ? (length - ddrLength) / 24 : 0) + 1), m_offsets(new size_t[m_bound])
    {
    }

    size_t Bound() const { return m_bound; }
    size_t Offset(size_t i) const { return m_offsets[i]; }
    std::exception_ptr Failure() const { return m_failure; }

    void Run()
    {
        size_t count = 0;
        try {
            size_t offset = m_ddrLength;
            // One read waits for the last: the bytes ahead of it (records lie
            // one after the other) are asked for well before it gets there.
            size_t fetched = offset;
            while (offset < m_length) {
                for (const size_t ahead = std::min(m_length, offset + kBaseFileWalkAhead); fetched < ahead;
                     fetched += 64)
                    __builtin_prefetch(m_image + fetched);
                const uint8_t* p = m_image + offset;
                const size_t available = m_length - offset;
                size_t recordLength = BaseFileLeaderLength(p, available);
                if (recordLength == 0) {
                    iso8211::CDataRecord record(p, available, m_ddr);
                    uint32_t measured = 0;
                    if (!record.GetRecordLength(measured) || measured == 0 || !record.IsValid())
                        throw BaseFileLengthFailure();
                    recordLength = measured;
                }
                if (count == m_bound)
                    throw BaseFileLengthFailure();
                m_offsets[count++] = offset;
                if (count % kBaseFileRecordsPerChunk == 0)
                    m_walked.store(count, std::memory_order_release);
                offset += recordLength;
            }
        } catch (...) {
            m_failure = std::current_exception();
        }
        m_walked.store(count, std::memory_order_release);
        m_ended.store(true, std::memory_order_release);
    }

    // The records of chunk c once the walk has passed it: their count (none
    // when the walk ended before the chunk).
    size_t RecordsOfChunk(size_t chunk) const
    {
        const size_t end = (chunk + 1) * kBaseFileRecordsPerChunk;
        for (;;) {
            const bool ended = m_ended.load(std::memory_order_acquire);
            const size_t known = m_walked.load(std::memory_order_acquire);
            if (known >= end || ended)
                return std::min(known, end) - std::min(known, end - kBaseFileRecordsPerChunk);
            std::this_thread::yield();
        }
    }

private:
    const uint8_t* m_image;
    size_t m_length;
    size_t m_ddrLength;
    const iso8211::CDataDescriptiveRecord& m_ddr;
    size_t m_bound;
    std::unique_ptr<size_t[]> m_offsets;
    // Records whose places are known, raised as the walk passes each chunk.
    std::atomic<size_t> m_walked{0};
    std::atomic<bool> m_ended{false};
    std::exception_ptr m_failure;
};

// Checks and reads the count records of a chunk by their level one tags,
// up to the first that fails, whose failure the chunk keeps.
void ReadBaseFileChunk(SBaseFileChunkRead& out, size_t chunk, size_t count, const CBaseFileRecordWalk& walk,
                       const uint8_t* image, size_t length, const iso8211::CDataDescriptiveRecord& ddr)
{
    out.records.resize(count);
    out.kinds.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const size_t i = chunk * kBaseFileRecordsPerChunk + k;
        const uint8_t* p = image + walk.Offset(i);
        const size_t available = length - walk.Offset(i);
        try {
            iso8211::CDataRecord record(p, available, ddr);
            uint32_t recordLength = 0;
            if (!record.GetRecordLength(recordLength) || recordLength == 0 || !record.IsValid())
                throw BaseFileLengthFailure();
            std::string tag;
            if (record.GetLevelOneTag(tag) != iso8211::kStatusValid)
                throw env::CExceptionUser(L"Unable to read memory image correctly",
                                          L"Failed to read level one tag.", kBaseFileUnit, 1613);
            if (tag == "VRID") {
                out.kinds[k] = BaseFileRecordKind::Vector;
                out.records[k] = ReadRawVectorRecord(out.highest, p, available, ddr);
            } else if (tag == "FRID") {
                out.kinds[k] = BaseFileRecordKind::Feature;
                out.records[k] = ReadRawFeatureRecord(out.highest, p, available, ddr);
            } else if (tag == "DSID") {
                out.kinds[k] = BaseFileRecordKind::Dsgi;
                out.records[k] = ReadRawDsgiRecord(out.highest, p, available, ddr);
            } else if (tag == "DSPM") {
                out.kinds[k] = BaseFileRecordKind::Dsgr;
                out.records[k] = ReadRawDsgrRecord(out.highest, p, available, ddr);
            } else
                throw env::CExceptionUser(L"Unexpected Level One Tag", plat::text::FromAnsi(tag), kBaseFileUnit,
                                          1644);
        } catch (...) {
            out.failedRecord = k;
            out.failure = std::current_exception();
            return;
        }
    }
}

// The records before the first failure, taken in file order; a vector or
// feature record without its identifier field is left out, and a later
// data set record replaces an earlier one. Throws the first failure in file
// order (the walk's after every record before it).
void TakeBaseFileRecords(std::vector<SBaseFileChunkRead>& read, std::exception_ptr failure,
                         CBaseFile::RecordList& vectorList, CBaseFile::RecordList& featureList,
                         std::unique_ptr<CBaseFile::CFileRecord_DSGI>& dsgi,
                         std::unique_ptr<CBaseFile::CFileRecord_DSGR>& dsgr,
                         uint16_t& highest)
{
    size_t taken = 0;
    size_t vectors = 0;
    for (const SBaseFileChunkRead& chunk : read) {
        const size_t end = chunk.failure ? chunk.failedRecord : chunk.kinds.size();
        taken += end;
        vectors += size_t(std::count(chunk.kinds.begin(), chunk.kinds.begin() + long(end), BaseFileRecordKind::Vector));
        if (chunk.failure)
            break;
    }
    vectorList.reserve(vectorList.size() + vectors);
    featureList.reserve(featureList.size() + (taken - vectors));
    for (SBaseFileChunkRead& chunk : read) {
        highest = std::max(highest, chunk.highest);
        const size_t end = chunk.failure ? chunk.failedRecord : chunk.kinds.size();
        for (size_t k = 0; k < end; ++k) {
            std::unique_ptr<CFileRecord>& record = chunk.records[k];
            if (!record)
                continue;
            switch (chunk.kinds[k]) {
            case BaseFileRecordKind::Vector: vectorList.push_back(std::move(record)); break;
            case BaseFileRecordKind::Feature: featureList.push_back(std::move(record)); break;
            case BaseFileRecordKind::Dsgi: dsgi.reset(static_cast<CBaseFile::CFileRecord_DSGI*>(record.release())); break;
            case BaseFileRecordKind::Dsgr: dsgr.reset(static_cast<CBaseFile::CFileRecord_DSGR*>(record.release())); break;
            }
        }
        if (chunk.failure) {
            failure = chunk.failure;
            break;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void CBaseFile::LoadMemoryImage(const uint8_t* image, size_t length)
{
    env::CContextScope scope(L"Loading an S-57 base file from a memory image",
                             env::FormatNamedValue(L"dwLength", std::to_wstring(length)), kBaseFileUnit, 1587);
    m_highest = 0;
    iso8211::CDataDescriptiveRecord ddr(image, length);
    if (!ddr.CreateDataDescriptions())
        throw env::CExceptionUser(L"Failed to create data descriptions.", L"", kBaseFileUnit, 1594);
    uint32_t ddrLength = 0;
    if (!ddr.GetRecordLength(ddrLength))
        throw env::CExceptionUser(L"Failed to get ddr length.", L"", kBaseFileUnit, 1598);
    m_ddr.assign(image, image + ddrLength);
    // The records' places are found by a walk from record to record through
    // their lengths, up to the first whose length cannot be read; each
    // record is then checked (leader, level one tag) and read, in chunks
    // that the workers too take up as soon as the walk has passed them for
    // a large file, and the records are taken in file order. A failure is
    // the first in file order, as when the records are checked and read
    // one after the other.
    CBaseFileRecordWalk walk(image, length, ddrLength, ddr);
    const size_t chunks = (walk.Bound() + kBaseFileRecordsPerChunk - 1) / kBaseFileRecordsPerChunk;
    std::vector<SBaseFileChunkRead> read(chunks);
    // Call 0 walks; call c + 1 reads chunk c once the walk has passed it. A
    // call waits only for the walk, which waits for nothing and is handed
    // out first.
    plat::thread::RunOnWorkers(chunks + 1, length >= kBaseFileParallelBytes, [&](size_t call) {
        if (call == 0) {
            walk.Run();
            return;
        }
        const size_t chunk = call - 1;
        const size_t count = walk.RecordsOfChunk(chunk);
        if (count == 0)
            return;
        ReadBaseFileChunk(read[chunk], chunk, count, walk, image, length, ddr);
    });
    TakeBaseFileRecords(read, walk.Failure(), m_vectors, m_features, m_dsgi, m_dsgr, m_highest);
}

bool CBaseFile::AddRecord(std::unique_ptr<CFileRecord>& record)
{
    SRecordName name;
    if (!record || !GetRecordName(*record, name))
        return false;
    if (name.rcnm == kRcnmFeature) {
        m_features.push_back(std::move(record));
        return true;
    }
    if (name.rcnm >= kRcnmIsolatedNode && name.rcnm <= kRcnmFace && name.rcnm % 10 == 0) {
        m_vectors.push_back(std::move(record));
        return true;
    }
    return false;
}

bool CBaseFile::RemoveRecord(const CFileRecord* record)
{
    for (RecordList* list : {&m_features, &m_vectors}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const auto& r) { return r.get() == record; });
        if (it != list->end()) {
            list->erase(it);
            return true;
        }
    }
    return false;
}

CFileRecord* CBaseFile::FindRecord(const SRecordName& name) const
{
    const RecordList* list = nullptr;
    if (name.rcnm == kRcnmFeature)
        list = &m_features;
    else if (name.rcnm >= kRcnmIsolatedNode && name.rcnm <= kRcnmFace && name.rcnm % 10 == 0)
        list = &m_vectors;
    else
        return nullptr;
    for (const auto& r : *list) {
        SRecordName n;
        if (GetRecordName(*r, n) && n == name)
            return r.get();
    }
    return nullptr;
}

std::unique_ptr<CBaseFile::CBaseRecord> CBaseFile::NewRecord()
{
    if (m_numbering)
        ++m_highest;
    return std::make_unique<CBaseRecord>(m_highest);
}

uint32_t ParseBaseFileNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == '0' && !(i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')))
        ++i;
    const std::string rest = text.substr(i);
    if (rest.empty())
        return 0;
    // strtoul would accept blanks and signs in front; the rule takes digits only.
    if (!(rest[0] >= '0' && rest[0] <= '9'))
        return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(rest.c_str(), &end, 0);
    if (end != rest.c_str() + rest.size() || errno == ERANGE || v > 0xFFFFFFFFull)
        return 0;
    return static_cast<uint32_t>(v);
}

std::string CBaseFile::GetDataSetName() const { return m_dsgi->GetDataSetName(); }

uint32_t CBaseFile::GetEditionNumber() const
{
    const CFileField* f = m_dsgi->FindField("DSID");
    return f ? ParseBaseFileNumber(f->GetString(0, 5)) : 0;
}

uint32_t CBaseFile::GetUpdateNumber() const
{
    const CFileField* f = m_dsgi->FindField("DSID");
    return f ? ParseBaseFileNumber(f->GetString(0, 6)) : 0;
}

pvc::CDateTime CBaseFile::GetIssueDate() const
{
    const CFileField* f = m_dsgi->FindField("DSID");
    if (!f)
        return pvc::CDateTime();
    const pvc::CDateTime today = pvc::CDateTime::Now();
    const pvc::CDateTime noon =
        pvc::CDateTime::Truncate(today, 2, pvc::CTimeZone::Utc(), pvc::DaylightModes::Automatic);
    const pvc::CDateTime defaultTime(noon.Value() + 0.5);
    pvc::CDateTime out;
    if (!pvc::CDateTime::ParseIso(out, plat::text::FromAnsi(f->GetString(0, 8)), defaultTime, false))
        return pvc::CDateTime();
    return out;
}

uint32_t CBaseFile::GetCompilationScale() const
{
    const CFileField* f = m_dsgr->FindField("DSPM");
    return f ? f->GetDword(0, 5) : 10000;
}

void CBaseFile::SetComment(const std::string& text)
{
    if (CFileField* f = m_dsgi->FindField("DSID"))
        f->SetString(0, 15, text);
    if (CFileField* f = m_dsgr->FindField("DSPM"))
        f->SetString(0, 12, text);
}

void CBaseFile::SetDataSetName(const std::string& text)
{
    if (CFileField* f = m_dsgi->FindField("DSID"))
        f->SetString(0, 4, text);
}

namespace {
std::string BaseFileDateText(const pvc::CDateTime& date)
{
    using F = pvc::IsoFields;
    return plat::text::ToAnsi(date.ToIsoText(pvc::CTimeZone::Utc(), F::Century | F::Year | F::Month | F::Day));
}
} // namespace

void CBaseFile::SetIssueDate(const pvc::CDateTime& date)
{
    if (CFileField* f = m_dsgi->FindField("DSID"))
        f->SetString(0, 8, BaseFileDateText(date));
}

void CBaseFile::SetUpdateApplicationDate(const pvc::CDateTime& date)
{
    if (CFileField* f = m_dsgi->FindField("DSID"))
        f->SetString(0, 7, BaseFileDateText(date));
}

void CBaseFile::SetUpdateNumber(uint32_t number)
{
    if (CFileField* f = m_dsgi->FindField("DSID"))
        f->SetString(0, 6, std::to_string(number));
}

void CBaseFile::GetAuxiliaryFileNames(std::set<std::wstring>& names) const
{
    names.clear();
    // The features in chunks, on the workers too for a large file; each
    // chunk's names up to its failure, merged in list order up to the first.
    struct SChunkNames {
        std::set<std::wstring> names;
        std::exception_ptr failure;
    };
    const size_t count = m_features.size();
    std::vector<SChunkNames> chunks((count + kBaseFileAuxiliaryChunk - 1) / kBaseFileAuxiliaryChunk);
    plat::thread::RunOnWorkers(chunks.size(), count >= kBaseFileParallelRecords, [&](size_t chunk) {
        SChunkNames& out = chunks[chunk];
        try {
            std::vector<size_t> starts;
            const size_t end = std::min(count, (chunk + 1) * kBaseFileAuxiliaryChunk);
            for (size_t i = chunk * kBaseFileAuxiliaryChunk; i < end; ++i) {
                const CFileRecord& r = *m_features[i];
                // Only the values of the file-name attributes are decoded, each
                // field's groups found in one walk.
                if (const CFileField* attf = r.FindField("ATTF")) {
                    attf->GetGroupStarts(starts);
                    for (size_t start : starts) {
                        const uint16_t code = attf->GetWordAt(attf->LocateInGroup(start, 0));
                        if (code != 120 && code != 158)
                            continue;
                        const std::string value = attf->GetStringAt(attf->LocateInGroup(start, 1), 1);
                        if (!value.empty())
                            out.names.insert(plat::text::FromAnsi(value));
                    }
                }
                if (const CFileField* natf = r.FindField("NATF")) {
                    natf->GetGroupStarts(starts);
                    for (size_t start : starts) {
                        if (natf->GetWordAt(natf->LocateInGroup(start, 0)) != 304)
                            continue;
                        const size_t at = natf->LocateInGroup(start, 1);
                        const std::wstring value = natf->IsTwoByte()
                                                       ? plat::text::FromUtf16(natf->GetWideStringAt(at, 1))
                                                       : plat::text::FromAnsi(natf->GetStringAt(at, 1));
                        if (!value.empty())
                            out.names.insert(value);
                    }
                }
            }
        } catch (...) {
            out.failure = std::current_exception();
        }
    });
    for (SChunkNames& chunk : chunks) {
        names.merge(chunk.names);
        if (chunk.failure)
            std::rethrow_exception(chunk.failure);
    }
}

namespace {

// Records one worker reads facts of, sizes or writes at a time; small, so
// that the caller, done with its own chunks, waits little for the last one
// a late worker took.
constexpr size_t kBaseFileWriteChunk = 256;

// The list becomes its records in the order of the indexes.
void TakeBaseFileRecordsInOrder(CBaseFile::RecordList& list, const std::vector<size_t>& order)
{
    CBaseFile::RecordList ordered;
    ordered.reserve(list.size());
    for (size_t i : order)
        ordered.push_back(std::move(list[i]));
    list = std::move(ordered);
}

} // namespace

// What counting, ordering and writing read of a vector record.
struct CBaseFile::SVectorFacts {
    SRecordName name; // as GetRecordName leaves it
    bool named = false;
    size_t group = 4; // OrderVectors' group
    size_t size = 0;  // GetWrittenSize
};

// What counting, ordering (the FFPT pointer walk) and writing read of a feature record.
struct CBaseFile::SPointerFacts {
    SRecordName name; // as GetRecordName leaves it
    bool named = false;
    bool frid = false;
    uint16_t objl = 0;
    bool hasFoid = false;
    SFoid foid;
    const CFileField* ffpt = nullptr;
    size_t size = 0; // GetWrittenSize
};

void CBaseFile::ReadFacts(std::vector<SVectorFacts>* vectors, std::vector<SPointerFacts>* features) const
{
    // Both lists in one pass, on the workers too for a large file; nothing
    // read here throws.
    const size_t vectorCount = vectors ? m_vectors.size() : 0;
    const size_t records = vectorCount + (features ? m_features.size() : 0);
    if (vectors)
        vectors->assign(vectorCount, {});
    if (features)
        features->assign(m_features.size(), {});
    const size_t chunks = (records + kBaseFileWriteChunk - 1) / kBaseFileWriteChunk;
    plat::thread::RunOnWorkers(chunks, records >= kBaseFileParallelRecords, [&](size_t chunk) {
        const size_t end = std::min(records, (chunk + 1) * kBaseFileWriteChunk);
        for (size_t i = chunk * kBaseFileWriteChunk; i < end; ++i) {
            if (i < vectorCount) {
                const CFileRecord& r = *m_vectors[i];
                SVectorFacts& f = (*vectors)[i];
                f.named = GetRecordName(r, f.name);
                if (f.named && f.name.rcnm == kRcnmIsolatedNode)
                    f.group = HasSg3d(r) ? 0 : 1;
                else if (f.named && f.name.rcnm == kRcnmConnectedNode)
                    f.group = 2;
                else if (f.named && f.name.rcnm == kRcnmEdge)
                    f.group = 3;
                f.size = r.GetWrittenSize();
                continue;
            }
            const CFileRecord& r = *m_features[i - vectorCount];
            SPointerFacts& f = (*features)[i - vectorCount];
            f.named = GetRecordName(r, f.name);
            const CFileField* frid = r.FindField("FRID");
            f.frid = frid != nullptr;
            f.objl = frid ? frid->GetWord(0, 4) : 0;
            f.hasFoid = BaseFileFoidOf(r, f.foid);
            f.ffpt = r.FindField("FFPT");
            f.size = r.GetWrittenSize();
        }
    });
}

std::array<uint32_t, 8> CBaseFile::CountRecords() const
{
    std::vector<SVectorFacts> vectors;
    std::vector<SPointerFacts> features;
    ReadFacts(&vectors, &features);
    return CountRecords(vectors, features);
}

std::array<uint32_t, 8> CBaseFile::CountRecords(const std::vector<SVectorFacts>& vectors,
                                                const std::vector<SPointerFacts>& features)
{
    enum { NOMR, NOCR, NOGR, NOLR, NOIN, NOCN, NOED, NOFA };
    std::array<uint32_t, 8> c{};
    for (const SPointerFacts& f : features) {
        if (!f.named)
            continue;
        const uint16_t objl = f.objl;
        if (objl >= 300 && objl <= 312)
            ++c[NOMR];
        else if (objl >= 400 && objl <= 402)
            ++c[NOLR];
        else if (objl >= 500 && objl <= 504)
            ++c[NOCR];
        else if (objl >= 1 && objl <= 504)
            ++c[NOGR];
        else {
            const std::wstring prefix =
                plat::text::ToUpper(CObjectClass::GetAcronym(static_cast<ObjectCode>(objl)).substr(0, 2));
            if (prefix == L"M_")
                ++c[NOMR];
            else if (prefix == L"C_")
                ++c[NOLR];
            else
                ++c[NOGR];
        }
    }
    for (const SVectorFacts& v : vectors) {
        if (!v.named)
            continue;
        switch (v.name.rcnm) {
        case kRcnmIsolatedNode: ++c[NOIN]; break;
        case kRcnmConnectedNode: ++c[NOCN]; break;
        case kRcnmEdge: ++c[NOED]; break;
        case kRcnmFace: ++c[NOFA]; break;
        default: break;
        }
    }
    return c;
}

void CBaseFile::OrderVectors(int mode)
{
    std::vector<SVectorFacts> facts;
    ReadFacts(&facts, nullptr);
    OrderVectors(mode, facts);
}

std::vector<size_t> CBaseFile::OrderVectors(int mode, const std::vector<SVectorFacts>& facts)
{
    // The groups one after the other, each in list order.
    std::array<size_t, 6> start{};
    for (const SVectorFacts& f : facts)
        ++start[f.group + 1];
    for (size_t g = 1; g < start.size(); ++g)
        start[g] += start[g - 1];
    std::vector<size_t> order(facts.size());
    std::array<size_t, 6> next = start;
    for (size_t i = 0; i < facts.size(); ++i)
        order[next[facts[i].group]++] = i;
    if (mode == 2) {
        // Stable, so that equal names keep their order and the file is deterministic.
        for (size_t g = 0; g < 4; ++g)
            std::stable_sort(order.begin() + long(start[g]), order.begin() + long(start[g + 1]),
                             [&](size_t a, size_t b) { return facts[a].name < facts[b].name; });
    }
    TakeBaseFileRecordsInOrder(m_vectors, order);
    return order;
}

int CBaseFile::GetPointerDepth(size_t index, std::vector<bool>& onPath, const std::map<SFoid, size_t>& foids,
                               bool& revisit) const
{
    std::vector<int> known(m_features.size(), -1);
    SPointerWalk walk{{}, {foids.begin(), foids.end()}};
    ReadFacts(nullptr, &walk.facts);
    return PointerDepth(index, onPath, walk, revisit, known);
}

int CBaseFile::PointerDepth(size_t index, std::vector<bool>& onPath, const SPointerWalk& walk, bool& revisit,
                            std::vector<int>& known) const
{
    const SPointerFacts& record = walk.facts[index];
    if (!record.frid)
        return 0;
    if (onPath[index]) {
        revisit = true;
        return 0;
    }
    if (known[index] >= 0)
        return known[index];
    const CFileField* ffpt = record.ffpt;
    if (!ffpt)
        return 0;
    // Only the current chain is on the path: a feature reached along two
    // chains from one start is no cycle.
    onPath[index] = true;
    bool cycleBelow = false;
    int depth = 0;
    const uint32_t groups = ffpt->GetGroupCount();
    for (uint32_t g = 0; g < groups; ++g) {
        const SFoid lnam{ffpt->GetWord(g, 0), ffpt->GetDword(g, 1), ffpt->GetWord(g, 2)};
        const auto it = std::lower_bound(walk.foids.begin(), walk.foids.end(), lnam,
                                         [](const auto& entry, const SFoid& key) { return entry.first < key; });
        if (it != walk.foids.end() && it->first == lnam)
            depth = std::max(depth, PointerDepth(it->second, onPath, walk, cycleBelow, known));
    }
    onPath[index] = false;
    // A depth found without meeting a cycle is the same from every start:
    // remember it, so shared sub-chains are walked once.
    if (!cycleBelow)
        known[index] = depth + 1;
    revisit = revisit || cycleBelow;
    return depth + 1;
}

void CBaseFile::OrderFeatures(qvx::CLogger& logger, int mode)
{
    std::vector<SPointerFacts> facts;
    ReadFacts(nullptr, &facts);
    OrderFeatures(logger, mode, facts);
}

std::vector<size_t> CBaseFile::OrderFeatures(qvx::CLogger& logger, int mode, std::vector<SPointerFacts>& facts)
{
    SPointerWalk walk{std::move(facts), {}};
    if (mode == 2) {
        std::vector<size_t> order(m_features.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return walk.facts[a].name < walk.facts[b].name; });
        TakeBaseFileRecordsInOrder(m_features, order);
        std::vector<SPointerFacts> sorted;
        sorted.reserve(order.size());
        for (size_t i : order)
            sorted.push_back(walk.facts[i]);
        walk.facts = std::move(sorted);
    }
    // Each FOID with the last feature in the list that has it.
    std::vector<std::pair<SFoid, size_t>> foids;
    foids.reserve(walk.facts.size());
    for (size_t i = 0; i < walk.facts.size(); ++i)
        if (walk.facts[i].hasFoid)
            foids.emplace_back(walk.facts[i].foid, i);
    std::sort(foids.begin(), foids.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    });
    walk.foids.reserve(foids.size());
    for (const auto& entry : foids) {
        if (!walk.foids.empty() && walk.foids.back().first == entry.first)
            walk.foids.back() = entry;
        else
            walk.foids.push_back(entry);
    }
    std::vector<std::vector<size_t>> levels(10);
    std::vector<bool> onPath(m_features.size(), false);
    std::vector<int> known(m_features.size(), -1);
    for (size_t i = 0; i < m_features.size(); ++i) {
        bool revisit = false;
        const int depth = PointerDepth(i, onPath, walk, revisit, known);
        if (revisit) {
            const SFoid& f = walk.facts[i].foid;
            logger.Log(2, L"Circular slave relationship for " + FoidToString(f.agen, f.fidn, f.fids) + L" ignored");
        }
        if (size_t(depth) >= levels.size())
            levels.resize(size_t(depth) + 1);
        levels[size_t(depth)].push_back(i);
    }
    std::vector<size_t> order;
    order.reserve(m_features.size());
    for (const auto& level : levels)
        order.insert(order.end(), level.begin(), level.end());
    TakeBaseFileRecordsInOrder(m_features, order);
    facts = std::move(walk.facts);
    return order;
}

void CBaseFile::SortAttributes()
{
    const auto byCode = [](const auto& a, const auto& b) { return a.first < b.first; };
    for (auto& r : m_vectors)
        if (CFileField* attv = r->FindField("ATTV")) {
            AttributeList list;
            ReadAttributePairs(*attv, list);
            std::stable_sort(list.begin(), list.end(), byCode);
            WriteAttributePairs(*attv, list);
        }
    for (auto& r : m_features) {
        if (CFileField* attf = r->FindField("ATTF")) {
            AttributeList list;
            ReadAttributePairs(*attf, list);
            std::stable_sort(list.begin(), list.end(), byCode);
            WriteAttributePairs(*attf, list);
        }
        if (CFileField* natf = r->FindField("NATF")) {
            NationalAttributeList list;
            ReadNationalAttributePairs(*natf, list);
            std::stable_sort(list.begin(), list.end(), byCode);
            WriteNationalAttributePairs(*natf, list);
        }
    }
}

// What writing knows of the file before it puts a record anywhere: the
// facts of both lists, each list's order, each record's place (the last
// entry the end of the file) and the file's size.
struct CBaseFile::SWriteLayout {
    std::vector<SVectorFacts> vectorFacts;
    std::vector<SPointerFacts> featureFacts;
    size_t head = 0;
    size_t vectorBytes = 0;
    size_t total = 0;
    size_t vectors = 0;
    size_t records = 0;
    std::vector<size_t> offsets;
    std::vector<size_t> vectorOrder, featureOrder;
    std::atomic<bool> resized{false};
};

void CBaseFile::Write(CByteSink& sink, int mode, qvx::CLogger& logger)
{
    SWriteLayout layout;
    MeasureForWrite(mode, layout);
    // A memory sink gives the room for a large file, and the records are
    // put into their places by the workers too; another sink makes room
    // once and takes the records one after the other.
    uint8_t* room = nullptr;
    if (layout.records >= kBaseFileParallelRecords) {
        room = OrderAndPutRecordsOnWorkers(layout, sink, mode, logger);
    } else {
        if (mode != 0) {
            layout.vectorOrder = OrderVectors(mode, layout.vectorFacts);
            layout.featureOrder = OrderFeatures(logger, mode, layout.featureFacts);
        }
        PlaceVectors(layout);
        PlaceFeatures(layout);
    }
    if (layout.offsets[layout.records] != layout.total)
        throw env::CExceptionUser(L"Base file record changed while written", L"", kBaseFileUnit, 0);
    if (!room) {
        sink.Expect(layout.offsets[layout.records]);
        sink.Write(m_ddr.data(), m_ddr.size());
        m_dsgi->Write(sink);
        m_dsgr->Write(sink);
        for (size_t i = 0; i < layout.records; ++i)
            WrittenRecord(layout, i).Write(sink);
        return;
    }
    if (layout.resized)
        throw env::CExceptionUser(L"Base file record changed while written", L"", kBaseFileUnit, 0);
}

void CBaseFile::MeasureForWrite(int mode, SWriteLayout& layout)
{
    // Sorting attributes (mode 2) first: every fact read below stays as read.
    if (mode == 2)
        SortAttributes();
    ReadFacts(&layout.vectorFacts, &layout.featureFacts);
    // Counting and measuring read the facts only, in any order.
    const std::array<uint32_t, 8> counts = CountRecords(layout.vectorFacts, layout.featureFacts);
    if (CFileField* dssi = m_dsgi->FindField("DSSI"))
        for (uint32_t i = 0; i < 8; ++i)
            dssi->SetDword(0, 3 + i, counts[i]);
    layout.head = m_ddr.size() + m_dsgi->GetWrittenSize() + m_dsgr->GetWrittenSize();
    size_t featureBytes = 0;
    for (const SVectorFacts& f : layout.vectorFacts)
        layout.vectorBytes += f.size;
    for (const SPointerFacts& f : layout.featureFacts)
        featureBytes += f.size;
    layout.total = layout.head + layout.vectorBytes + featureBytes;
    layout.vectors = layout.vectorFacts.size();
    layout.records = layout.vectors + layout.featureFacts.size();
    // The features' places start after all vectors whatever their order, so
    // each list's places are found from its own order alone.
    layout.offsets.assign(layout.records + 1, 0);
    layout.offsets[0] = layout.head;
    layout.offsets[layout.vectors] = layout.head + layout.vectorBytes;
}

// The vector records, then the feature records: record i is read through
// the list it is in only, so that a list being ordered is never read for
// the other's records.
const CFileRecord& CBaseFile::WrittenRecord(const SWriteLayout& layout, size_t i) const
{
    return i < layout.vectors ? *m_vectors[i] : *m_features[i - layout.vectors];
}

// Ordering tells where each record's facts are: the list's i-th record's at
// order[i] (no order: in list order); the features' facts may come back
// sorted by name, the order then over them as sorted.
void CBaseFile::PlaceVectors(SWriteLayout& layout)
{
    for (size_t i = 0; i + 1 < layout.vectors; ++i)
        layout.offsets[i + 1] =
            layout.offsets[i] + layout.vectorFacts[layout.vectorOrder.empty() ? i : layout.vectorOrder[i]].size;
}

void CBaseFile::PlaceFeatures(SWriteLayout& layout)
{
    const size_t vectors = layout.vectors;
    for (size_t f = 0; f < layout.featureFacts.size(); ++f)
        layout.offsets[vectors + f + 1] =
            layout.offsets[vectors + f] +
            layout.featureFacts[layout.featureOrder.empty() ? f : layout.featureOrder[f]].size;
}

// A record goes into its place only when it still has the size its place
// was made for.
void CBaseFile::PutRecords(SWriteLayout& layout, uint8_t* room, size_t from, size_t to) const
{
    for (size_t i = from; i < to; ++i) {
        const CFileRecord& record = WrittenRecord(layout, i);
        if (record.GetWrittenSize() != layout.offsets[i + 1] - layout.offsets[i]) {
            layout.resized = true;
            continue;
        }
        record.WriteTo(room + layout.offsets[i]);
    }
}

// The two lists are ordered side by side (each reads and moves only its own
// records and facts) while the room is made (its fresh pages are slow to
// touch first); a list's records go into the room as soon as it is ordered
// and the room is there, the vectors' while the features are still being
// ordered. The order's messages are kept and logged after, the features'
// only when the vectors were ordered, as when one followed the other.
uint8_t* CBaseFile::OrderAndPutRecordsOnWorkers(SWriteLayout& layout, CByteSink& sink, int mode,
                                                qvx::CLogger& logger)
{
    uint8_t* room = nullptr;
    const size_t vectors = layout.vectors;
    enum : int { kPending, kReady, kFailed };
    std::atomic<int> vectorsPlaced{kPending}, featuresPlaced{kPending}, roomMade{kPending};
    // Marks a step's end: ready when it got through, failed when it threw.
    struct SStepEnd {
        std::atomic<int>& state;
        int result = kFailed;
        ~SStepEnd() { state.store(result, std::memory_order_release); }
    };
    // Waits for both steps; false when either failed. A call waits only
    // for the first three, which wait for nothing and were handed out
    // before it.
    const auto bothReady = [](const std::atomic<int>& a, const std::atomic<int>& b) {
        for (;;) {
            const int x = a.load(std::memory_order_acquire), y = b.load(std::memory_order_acquire);
            if (x == kFailed || y == kFailed)
                return false;
            if (x == kReady && y == kReady)
                return true;
            std::this_thread::yield();
        }
    };
    CKeptLog orderLog;
    bool vectorsOrdered = false;
    const size_t vectorChunks = (vectors + kBaseFileWriteChunk - 1) / kBaseFileWriteChunk;
    const size_t featureChunks = (layout.featureFacts.size() + kBaseFileWriteChunk - 1) / kBaseFileWriteChunk;
    const std::exception_ptr failure =
        plat::thread::RunOnWorkersCatching(3 + vectorChunks + featureChunks, true, [&](size_t task) {
            if (task == 0) {
                SStepEnd end{vectorsPlaced};
                if (mode != 0) {
                    layout.vectorOrder = OrderVectors(mode, layout.vectorFacts);
                    vectorsOrdered = true;
                }
                PlaceVectors(layout);
                end.result = kReady;
            } else if (task == 1) {
                SStepEnd end{featuresPlaced};
                if (mode != 0)
                    layout.featureOrder = OrderFeatures(orderLog, mode, layout.featureFacts);
                PlaceFeatures(layout);
                end.result = kReady;
            } else if (task == 2) {
                SStepEnd end{roomMade};
                room = sink.Append(layout.total);
                if (room) {
                    uint8_t* at = std::copy(m_ddr.begin(), m_ddr.end(), room);
                    at += m_dsgi->WriteTo(at);
                    m_dsgr->WriteTo(at);
                }
                end.result = kReady;
            } else if (const size_t chunk = task - 3; chunk < vectorChunks) {
                if (bothReady(vectorsPlaced, roomMade) && room)
                    PutRecords(layout, room, chunk * kBaseFileWriteChunk,
                               std::min(vectors, (chunk + 1) * kBaseFileWriteChunk));
            } else if (bothReady(featuresPlaced, roomMade) && room) {
                const size_t first = (chunk - vectorChunks) * kBaseFileWriteChunk;
                const size_t last = std::min(layout.featureFacts.size(), first + kBaseFileWriteChunk);
                PutRecords(layout, room, vectors + first, vectors + last);
            }
        });
    if (vectorsOrdered)
        orderLog.PassOn(logger);
    if (failure)
        std::rethrow_exception(failure);
    return room;
}

} // namespace s57
