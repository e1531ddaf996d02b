/*
 * Applies an S-57 update file to a base file held in memory. Apply reads the whole update into a
 * list first, checking the DSID header and taking its numbers and dates into the base on the way,
 * and then inserts, deletes or modifies base records in file order. Trouble in the file's
 * structure or header throws, while a record that can't be applied is logged and counted and the
 * next one is tried. A name index exists only while records are applied, so base records must be
 * added and removed through AddBaseRecord and RemoveBaseRecord, which keep it in step.
 */
#include <s57/records/BaseFileUpdater.h>

#include <plat/Thread.h>

#include <s57/records/BaseFileHelper.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/records/DataSetGeneralInformationRecord.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <plat/LocaleNumberFormat.h>
#include <qvx/Logger.h>

#include <algorithm>
#include <exception>
#include <map>

namespace s57 {

namespace {

const wchar_t* const kUpdaterUnit = L"BaseFileUpdater";

// The numbers passed in are at most a little over 32 bits wide, so the conversion to double is
// exact.
std::wstring UpdaterNumber(uint64_t n) { return plat::locale::FormatIntegerForLocale(static_cast<double>(n)); }

std::wstring UpdaterRecordName(const CFileRecord& r)
{
    SRecordName name;
    GetRecordName(r, name);
    return RecordNameToString(name.ToBytes().data());
}

// The raw update instruction of a record (RUIN) or a control field.
uint8_t RawRecordInstruction(const CFileRecord& r)
{
    // RUIN is subfield 3 of a VRID but subfield 6 of an FRID, because the FRID has more subfields
    // before it.
    if (const CFileField* vrid = r.FindField("VRID"))
        return vrid->GetByte(0, 3);
    if (const CFileField* frid = r.FindField("FRID"))
        return frid->GetByte(0, 6);
    // Zero is not a valid instruction, so a record with neither field is refused by the
    // ValidInstruction test in the callers.
    return 0;
}

// 1 inserts, 2 deletes and 3 modifies, for whole records as well as for the control fields.
bool ValidInstruction(uint8_t i) { return i >= 1 && i <= 3; }

SFoid UpdaterFoid(const CFileRecord* r)
{
    // Accepts a null record and gives a default identifier, so that a log line can still be
    // written when no base record was found.
    const CFileField* f = r ? r->FindField("FOID") : nullptr;
    return f ? SFoid{f->GetWord(0, 0), f->GetDword(0, 1), f->GetWord(0, 2)} : SFoid{};
}

uint16_t UpdaterObjectLabel(const CFileRecord* r)
{
    const CFileField* f = r ? r->FindField("FRID") : nullptr;
    return f ? f->GetWord(0, 4) : 0;
}

// Makes the field that an insertion needs when the base record has none of that tag. Null for any
// other tag makes UpdateField report failure.
std::unique_ptr<CFileField> EmptyFieldOfTag(const std::string& tag)
{
    if (tag == "VRPT")
        return std::make_unique<CBaseFile::CVRPT>();
    if (tag == "SG2D")
        return std::make_unique<CBaseFile::CSG2D>();
    if (tag == "ARCC")
        return std::make_unique<CBaseFile::CARCC>();
    if (tag == "AR2D")
        return std::make_unique<CBaseFile::CAR2D>();
    if (tag == "SG3D")
        return std::make_unique<CBaseFile::CSG3D>();
    if (tag == "FFPT")
        return std::make_unique<CBaseFile::CFFPT>();
    if (tag == "FSPT")
        return std::make_unique<CBaseFile::CFSPT>();
    return nullptr;
}

// Base pairs keep their order and take new values in place; codes only the update has follow in
// ascending order. With base (1,A), (2,B) and update (2,delete), (5,C), (3,D) the result is (1,A),
// (3,D), (5,C) and the return value is 3.
template <class Value, class Read, class Write>
size_t MergePairs(CFileField& base, const CFileField& update, Read read, Write write, const Value& deleteMarker)
{
    std::vector<std::pair<uint16_t, Value>> b, u;
    read(base, b);
    read(update, u);
    std::map<uint16_t, Value> pending;
    for (const auto& [code, value] : u)
        pending.emplace(code, value); // the first pair of a code counts
    std::vector<std::pair<uint16_t, Value>> out;
    for (const auto& [code, value] : b) {
        auto it = pending.find(code);
        if (it == pending.end()) {
            out.emplace_back(code, value);
            continue;
        }
        if (it->second != deleteMarker)
            out.emplace_back(code, it->second);
        // A code that has been used must go, or the loop below would append it a second time. If
        // the base holds the same code twice, its second pair is therefore kept unchanged.
        pending.erase(it);
    }
    // What is left has no counterpart in the base, so a delete marker here has nothing to delete
    // and is dropped.
    for (const auto& [code, value] : pending)
        if (value != deleteMarker)
            out.emplace_back(code, value);
    write(base, out);
    // The count lets MergeAttributes remove a field that the merge has emptied.
    return out.size();
}

} // namespace

uint8_t GetUpdateInstruction(const CFileField& field)
{
    // An instruction outside 1 to 3 is read as an insertion here. The code that applies control
    // fields takes the raw byte instead, so that it can refuse such a value.
    const uint8_t i = field.GetByte(0, 0);
    return ValidInstruction(i) ? i : 1;
}
// The index counts groups from 1; UpdateField turns it into a position from 0.
uint16_t GetUpdateIndex(const CFileField& field) { return field.GetWord(0, 1); }
uint16_t GetUpdateCount(const CFileField& field) { return field.GetWord(0, 2); }

size_t MergeAttributeField(CFileField& base, const CFileField& update)
{
    // A value that consists of the single character 0x7F asks for the attribute to be deleted; the
    // wide version below does the same for national attributes.
    return MergePairs<std::string>(base, update, &ReadAttributePairs, &WriteAttributePairs, std::string(1, '\x7f'));
}

size_t MergeNationalAttributeField(CFileField& base, const CFileField& update)
{
    return MergePairs<std::wstring>(base, update, &ReadNationalAttributePairs, &WriteNationalAttributePairs,
                                    std::wstring(1, L'\x7f'));
}

// The base file's records of the names an update file's records have, by
// name, while they are applied: each name's records in list order, so that
// the first is the one CBaseFile::FindRecord finds, without a walk over the
// lists for every update record. A name the update file does not have is
// looked up in the lists.
class CBaseFileUpdater::CRecordIndex {
public:
    // The list CBaseFile keeps records of that name in (true: features), and the name.
    using Key = std::pair<bool, SRecordName>;

    // The key is filled in even when the result is false, so test the result before using it.
    // Vector names must have a code that is a multiple of ten between isolated node and face; a
    // name of any other kind has no list and is never found through the index.
    static bool KeyOf(const SRecordName& name, Key& key)
    {
        const bool features = name.rcnm == kRcnmFeature;
        key = {features, name};
        return features || (name.rcnm >= kRcnmIsolatedNode && name.rcnm <= kRcnmFace && name.rcnm % 10 == 0);
    }

    CRecordIndex(const CBaseFile& file, std::vector<Key> names) : m_file(file), m_names(std::move(names))
    {
        // The binary searches in Indexed and Build need the names sorted, and an update file may
        // hold several records of one name. Both steps must be done before Build runs.
        std::sort(m_names.begin(), m_names.end());
        m_names.erase(std::unique(m_names.begin(), m_names.end()), m_names.end());
        Build();
    }

    void Build()
    {
        // Records added since the last build are by now in the base's own lists and are found
        // there again, so the old additions have to be dropped or they would be listed twice.
        m_listed.clear();
        m_added.clear();
        // The base's records of the names asked for, in list order, vectors
        // first; found on the workers too for a large base, in chunks taken
        // in list order.
        const CBaseFile::RecordList& vectors = m_file.GetVectors();
        const CBaseFile::RecordList& features = m_file.GetFeatures();
        const size_t records = vectors.size() + features.size();
        // Rounded up so that a last partial chunk isn't lost: 2049 records give (2049 + 255) / 256
        // = 9 chunks, the ninth with one record.
        const size_t chunks = (records + kUpdaterIndexChunk - 1) / kUpdaterIndexChunk;
        // Each chunk writes only to its own vector, so the workers need no lock, and joining the
        // vectors by chunk number restores list order whichever worker finished first.
        std::vector<std::vector<SEntry>> found(chunks);
        const std::exception_ptr failure =
            plat::thread::RunOnWorkersCatching(chunks, records >= kUpdaterParallelRecords, [&](size_t chunk) {
                const size_t end = std::min(records, (chunk + 1) * kUpdaterIndexChunk);
                for (size_t i = chunk * kUpdaterIndexChunk; i < end; ++i) {
                    // One running number covers both lists: with 100 vectors, number 100 is the
                    // first feature.
                    const bool feature = i >= vectors.size();
                    CFileRecord* r = feature ? features[i - vectors.size()].get() : vectors[i].get();
                    SRecordName n;
                    if (!GetRecordName(*r, n))
                        continue;
                    // The key takes the list the record was found in, not the one its name
                    // suggests, so a record is matched only where CBaseFile would look for that
                    // name.
                    const Key key{feature, n};
                    if (std::binary_search(m_names.begin(), m_names.end(), key))
                        found[chunk].push_back({key, r});
                }
            });
        // A failure on a worker is carried back and thrown on the calling thread, before any
        // partial result is used.
        if (failure)
            std::rethrow_exception(failure);
        for (const auto& entries : found)
            m_listed.insert(m_listed.end(), entries.begin(), entries.end());
        // Each name's records stay in list order.
        std::stable_sort(m_listed.begin(), m_listed.end(), [](const SEntry& a, const SEntry& b) { return a.key < b.key; });
    }

    CFileRecord* Find(const SRecordName& name) const
    {
        Key key;
        if (!KeyOf(name, key))
            return nullptr;
        // The index knows nothing about names the update file lacks, so a miss there says nothing
        // about the base and the lists have to be searched.
        if (!Indexed(key))
            return m_file.FindRecord(name);
        // Removed records leave null entries, which are passed over to reach the next record of
        // the same name.
        for (auto it = Listed(key); it != m_listed.end() && it->key == key; ++it)
            if (it->record)
                return it->record;
        // New records go to the end of the base's lists, so they come after those listed at build
        // time, and the oldest addition comes first.
        const auto added = m_added.find(key);
        return added == m_added.end() || added->second.empty() ? nullptr : added->second.front();
    }

    // A record the base took at the end of the list its name chooses.
    void Added(CFileRecord* record)
    {
        // Names that are not indexed need no entry, because Find searches the lists for them. The
        // index keeps a bare pointer; the base owns the record.
        Key key;
        if (SRecordName n; GetRecordName(*record, n) && KeyOf(n, key) && Indexed(key))
            m_added[key].push_back(record);
    }

    // A record found by that name, about to leave the base.
    void Removed(const CFileRecord* record, const SRecordName& name)
    {
        Key key;
        if (!KeyOf(name, key) || !Indexed(key))
            return;
        // Listed gives a constant iterator; its distance from the start, added to begin(), gives
        // one that can be written through.
        for (auto it = m_listed.begin() + (Listed(key) - m_listed.begin()); it != m_listed.end() && it->key == key; ++it)
            if (it->record == record) {
                // The entry is cleared rather than erased: the vector stays sorted and no later
                // entries have to move.
                it->record = nullptr;
                return;
            }
        // A record missing from the built part may have been inserted earlier by the same update
        // file.
        const auto added = m_added.find(key);
        if (added != m_added.end())
            std::erase(added->second, record);
    }

private:
    // Base files of at least this many records are indexed on the area workers too.
    static constexpr size_t kUpdaterParallelRecords = 2048;
    // Records one worker looks at at a time; small, so that the applying
    // thread waits little for the last chunk a late worker took.
    static constexpr size_t kUpdaterIndexChunk = 256;

    struct SEntry {
        Key key;
        CFileRecord* record; // none once removed
    };

    bool Indexed(const Key& key) const { return std::binary_search(m_names.begin(), m_names.end(), key); }

    // Gives the first entry not less than the key, which may belong to another name or be the end,
    // so callers compare the key before using the entry.
    std::vector<SEntry>::const_iterator Listed(const Key& key) const
    {
        return std::lower_bound(m_listed.begin(), m_listed.end(), key,
                                [](const SEntry& e, const Key& k) { return e.key < k; });
    }

    // Held by reference, so the base file must outlive the index; the entries below likewise point
    // to records they don't own.
    const CBaseFile& m_file;
    // The names indexed, sorted.
    std::vector<Key> m_names;
    // Their records in the lists when the index was built, by key; then those added since.
    std::vector<SEntry> m_listed;
    std::map<Key, std::vector<CFileRecord*>> m_added;
};

// Both objects are kept as pointers and must outlive the updater. checkSequence covers the file's
// update number and each record's version; carryOverHeader covers the base's header texts and the
// identifying subfields of modified features.
CBaseFileUpdater::CBaseFileUpdater(CBaseFile& baseFile, qvx::CLogger& monitor, bool checkSequence,
                                   bool carryOverHeader)
    : m_pBaseFile(&baseFile), m_pMonitor(&monitor), m_bCheckSequence(checkSequence),
      m_bCarryOverHeader(carryOverHeader)
{
}

// Defined here because CRecordIndex is complete only in this source file, and destroying the
// pointer to it needs the full type.
CBaseFileUpdater::~CBaseFileUpdater() = default;

CFileRecord* CBaseFileUpdater::FindBaseRecord(const SRecordName& name) const
{
    return m_index ? m_index->Find(name) : m_pBaseFile->FindRecord(name);
}

bool CBaseFileUpdater::AddBaseRecord(std::unique_ptr<CFileRecord>& record)
{
    // The pointer is taken beforehand because AddRecord may take the record over and leave the
    // caller's pointer empty.
    CFileRecord* added = record.get();
    if (!m_pBaseFile->AddRecord(record))
        return false;
    if (m_index)
        m_index->Added(added);
    return true;
}

bool CBaseFileUpdater::RemoveBaseRecord(CFileRecord* record, const SRecordName& name)
{
    // The index must forget the record before the base lets go of it, or Find could return a
    // pointer to a deleted record.
    if (m_index && record)
        m_index->Removed(record, name);
    return m_pBaseFile->RemoveRecord(record);
}

void CBaseFileUpdater::Log(const std::wstring& message) { m_pMonitor->Log(2, message); }

// Doesn't throw or stop anything by itself: the caller must return, and the remaining update
// records are still applied.
void CBaseFileUpdater::Fail(const std::wstring& message)
{
    Log(message);
    ++m_nInvalidUpdates;
}

void CBaseFileUpdater::Apply(const uint8_t* data, uint32_t size)
{
    // The list is built and owned by the read pass until it returns: a refusal
    // then releases it where it was filled.
    RecordList list = ReadUpdateFile(data, size);
    // Counts the records read, including those that turn out to be invalid when applied.
    m_nUpdateRecords = static_cast<int32_t>(list.size());
    ApplyRecords(list);
}

std::unique_ptr<CFileRecord> CBaseFileUpdater::ReadUpdateRecord(bool vector, uint16_t& highest, const uint8_t* p,
                                                              size_t available,
                                                              const iso8211::CDataDescriptiveRecord& ddr)
{
    std::unique_ptr<CFileRecord> r;
    if (vector)
        r = ReadRawVectorRecord(highest, p, available, ddr);
    else
        r = ReadRawFeatureRecord(highest, p, available, ddr);
    // The readers give null for a record without its identifying field, and there is nothing to
    // attach control fields to.
    if (!r)
        return r;
    // The update control fields of the same raw record follow the record's own.
    const CFileRawDataRecord raw(p, available, ddr);
    // The readers above don't hand out their raw record, so the same bytes are wrapped once more
    // for the control fields.
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    // Control fields are optional, but their presence matters later: any of them makes the record
    // a modification, whatever its RUIN says.
    if (vector) {
        if (raw.GetFieldData(bytes, count, "VRPC", 0) == iso8211::kStatusValid)
            r->AddField(std::make_unique<CVRPC>(bytes, count));
        if (raw.GetFieldData(bytes, count, "SGCC", 0) == iso8211::kStatusValid)
            r->AddField(std::make_unique<CSGCC>(bytes, count));
    } else {
        if (raw.GetFieldData(bytes, count, "FFPC", 0) == iso8211::kStatusValid)
            r->AddField(std::make_unique<CFFPC>(bytes, count));
        if (raw.GetFieldData(bytes, count, "FSPC", 0) == iso8211::kStatusValid)
            r->AddField(std::make_unique<CFSPC>(bytes, count));
    }
    return r;
}

CBaseFileUpdater::RecordList CBaseFileUpdater::ReadUpdateFile(const uint8_t* data, uint32_t size)
{
    RecordList list;
    iso8211::CDataDescriptiveRecord ddr(data, size);
    if (!ddr.CreateDataDescriptions())
        throw env::CExceptionUser(L"Failed to create data descriptions.", L"", kUpdaterUnit, 272);
    // The descriptive record comes first in the file, so its length is the offset of the first
    // data record.
    uint32_t ddrLength = 0;
    if (!ddr.GetRecordLength(ddrLength))
        throw env::CExceptionUser(L"Failed to get ddr length.", L"", kUpdaterUnit, 276);
    uint16_t highest = 0;
    for (size_t offset = ddrLength; offset < size;) {
        const uint8_t* p = data + offset;
        const size_t available = size - offset;
        iso8211::CDataRecord record(p, available, ddr);
        uint32_t length = 0;
        // A length of zero has to be refused, because the offset would never advance and the loop
        // would not end.
        if (!record.IsValid() || !record.GetRecordLength(length) || length == 0)
            throw env::CExceptionUser(L"Failed to get record length.", L"", kUpdaterUnit, 286);
        std::string tag;
        if (record.GetLevelOneTag(tag) != iso8211::kStatusValid)
            throw env::CExceptionUser(L"Failed to read level one tag.", L"", kUpdaterUnit, 290);
        // The level one tag chooses the reader. Records with other tags are stepped over, except
        // DSID, whose check can throw and so end the whole update.
        if (tag == "VRID" || tag == "FRID") {
            std::unique_ptr<CFileRecord> r = ReadUpdateRecord(tag == "VRID", highest, p, available, ddr);
            if (r)
                list.push_back(std::move(r));
        } else if (tag == "DSID") {
            CheckDsid(p, available, ddr);
        }
        offset += length;
    }
    return list;
}

void CBaseFileUpdater::CheckDsid(const uint8_t* data, size_t available, const iso8211::CDataDescriptiveRecord& ddr)
{
    const CDataSetGeneralInformationRecord dsid(data, available, ddr);
    uint8_t expp = 0;
    // Purpose 2 marks a revision, the only kind of file that can be applied to an existing base.
    if (dsid.GetExchangePurpose(expp) != iso8211::kStatusValid || expp != 2)
        throw env::CExceptionUser(L"Wrong exchange purpose",
                                  L"Expected " + UpdaterNumber(2) + L", got " + UpdaterNumber(expp), kUpdaterUnit, 351);
    uint32_t edtn = 0;
    if (dsid.GetEditionNumber(edtn) != iso8211::kStatusValid)
        throw env::CExceptionUser(L"No edition number in update file.", L"", kUpdaterUnit, 356);
    const uint32_t baseEdition = m_pBaseFile->GetEditionNumber();
    // The edition must match, and the two special values get messages of their own. For a base of
    // edition 3, 3 goes on, 0 withdraws the cell, 4 announces a new edition and 7 is simply wrong;
    // all but the first throw.
    if (edtn != baseEdition) {
        if (edtn == 0)
            throw env::CExceptionUser(L"This update (EDTN = 0) withdraws this cell",
                                      L"Current edition " + UpdaterNumber(baseEdition), kUpdaterUnit, 360);
        // Compared in 64 bits so that adding 1 to the highest edition number doesn't wrap to 0.
        if (uint64_t(edtn) == uint64_t(baseEdition) + 1)
            throw env::CExceptionUser(
                L"This update (EDTN = base edition + 1) signals that there will be a new edition to this cell soon",
                L"Current edition " + UpdaterNumber(baseEdition), kUpdaterUnit, 362);
        throw env::CExceptionUser(L"Wrong edition number",
                                  L"Expected " + UpdaterNumber(baseEdition) + L", got " + UpdaterNumber(edtn),
                                  kUpdaterUnit, 364);
    }
    uint32_t updn = 0;
    if (dsid.GetUpdateNumber(updn) != iso8211::kStatusValid)
        throw env::CExceptionUser(L"No update number in update file.", L"", kUpdaterUnit, 371);
    // Updates follow on without gaps: a base at update 4 accepts only update 5. With sequence
    // checking off, any number is accepted and stored below.
    const uint64_t expected = uint64_t(m_pBaseFile->GetUpdateNumber()) + 1;
    if (m_bCheckSequence && updn != expected)
        throw env::CExceptionUser(L"Wrong update number",
                                  L"Expected " + UpdaterNumber(expected) + L", got " + UpdaterNumber(updn),
                                  kUpdaterUnit, 374);
    // Every check comes before the first write, so a refused update leaves
    // the base as it was.
    pvc::CDateTime isdt;
    if (dsid.GetIssueDate(isdt) != iso8211::kStatusValid)
        throw env::CExceptionUser(L"No issue date in update file.", L"", kUpdaterUnit, 381);
    m_pBaseFile->SetUpdateNumber(updn);
    m_pBaseFile->SetIssueDate(isdt);
    if (m_bCarryOverHeader) {
        // The issue date also serves as the application date. The data set name is replaced only
        // when the update has a readable one, so the base doesn't lose its name.
        m_pBaseFile->SetUpdateApplicationDate(isdt);
        std::wstring comment;
        dsid.GetComment(comment);
        m_pBaseFile->SetComment(plat::text::ToAnsi(comment));
        std::wstring dsnm;
        if (dsid.GetDataSetName(dsnm) == iso8211::kStatusValid)
            m_pBaseFile->SetDataSetName(plat::text::ToAnsi(dsnm));
    }
}

void CBaseFileUpdater::ApplyRecords(RecordList& list)
{
    // Taken after the file has been read, since the header may have renamed the data set. The name
    // starts the progress lines and is converted once rather than for every record.
    m_dsnm = plat::text::FromAnsi(m_pBaseFile->GetDataSetName());
    env::CContextScope scope(L"Applying updates", m_dsnm, kUpdaterUnit, 410);
    std::vector<CRecordIndex::Key> names;
    names.reserve(list.size());
    for (const auto& record : list) {
        CRecordIndex::Key key;
        // Records without a usable name are left out of the index but stay in the list, where they
        // are dealt with in turn.
        if (SRecordName n; GetRecordName(*record, n) && CRecordIndex::KeyOf(n, key))
            names.push_back(key);
    }
    m_index = std::make_unique<CRecordIndex>(*m_pBaseFile, std::move(names));
    // Drops the index on every way out, exceptions included. Left in place, it would miss later
    // changes to the base and could hold pointers to deleted records.
    struct SIndexScope {
        std::unique_ptr<CRecordIndex>& index;
        ~SIndexScope() { index.reset(); }
    } indexScope{m_index};
    // File order matters: a record may be inserted and then modified or deleted by a later one in
    // the same file.
    for (auto& record : list) {
        if (record->FindField("VRID"))
            ApplyVectorRecord(*record);
        else if (record->FindField("FRID"))
            ApplyFeatureRecord(*record);
        else
            Fail(L"Update record doesn't have a VRID or an FRID");
    }
}

bool CBaseFileUpdater::InsertRecord(const CFileRecord& update, const std::wstring& name)
{
    SRecordName n;
    GetRecordName(update, n);
    // A second record of one name would leave later updates changing the older one.
    if (FindBaseRecord(n)) {
        Fail(L"Update for " + name + L" failed. Record already exists.");
        return false;
    }
    // The base gets its own copy, so the update record stays whole for the log line
    // ApplyFeatureRecord writes afterwards.
    std::unique_ptr<CFileRecord> copy = m_pBaseFile->NewRecord();
    copy->CopyFrom(update);
    return AddBaseRecord(copy);
}

void CBaseFileUpdater::ApplyVectorRecord(CFileRecord& update)
{
    const std::wstring name = UpdaterRecordName(update);
    env::CContextScope scope(L"Updating vector record", name, kUpdaterUnit, 425);
    uint8_t instruction = RawRecordInstruction(update);
    // A pointer or coordinate control field only makes sense for an existing record, so it
    // overrides RUIN: a record with RUIN 1 and an SGCC is treated as a modification.
    if (update.FindField("VRPC") || update.FindField("SGCC"))
        instruction = 3;
    SRecordName n;
    GetRecordName(update, n);
    // Noted before the instruction is checked, so the lists also hold nodes and edges whose update
    // fails. Repeated updates of one record add its number again.
    if (n.rcnm == kRcnmConnectedNode)
        m_connectedNodeIds.push_back(n.rcid);
    else if (n.rcnm == kRcnmEdge)
        m_edgeIds.push_back(n.rcid);
    if (!ValidInstruction(instruction)) {
        Fail(L"Update for " + name + L" failed. Invalid update instruction " + UpdaterNumber(instruction));
        return;
    }
    // Vector records are logged before the attempt, so a failure shows up as a second line below;
    // feature insertions and deletions are logged only after they succeed.
    if (instruction == 1) {
        Log(m_dsnm + L"  Inserting: " + name);
        InsertRecord(update, name);
    } else if (instruction == 2) {
        Log(m_dsnm + L"  Deleting: " + name);
        if (!RemoveBaseRecord(FindBaseRecord(n), n))
            Fail(L"Update for " + name + L" failed. Original record not found.");
    } else {
        Log(m_dsnm + L"  Modifying: " + name);
        ModifyVectorRecord(update);
    }
}

void CBaseFileUpdater::ApplyFeatureRecord(CFileRecord& update)
{
    const std::wstring name = UpdaterRecordName(update);
    env::CContextScope scope(L"Updating feature record", name, kUpdaterUnit, 470);
    uint8_t instruction = RawRecordInstruction(update);
    if (update.FindField("FFPC") || update.FindField("FSPC"))
        instruction = 3;
    // Takes the object label and identifier as arguments because they come from the update for
    // insertions and deletions, but from the base for modifications.
    const auto featureLine = [&](uint16_t objl, const SFoid& foid, const wchar_t* verb) {
        const std::wstring acronym = CObjectClass::GetAcronym(static_cast<ObjectCode>(objl));
        Log(m_dsnm + L"  " + FoidToString(foid.agen, foid.fidn, foid.fids) + L"  " + acronym + L"  " + name + L"  " +
            verb);
    };
    if (!ValidInstruction(instruction)) {
        Fail(L"Update for " + name + L" failed. Invalid update instruction " + UpdaterNumber(instruction));
        return;
    }
    SRecordName n;
    GetRecordName(update, n);
    if (instruction == 1) {
        if (InsertRecord(update, name))
            featureLine(UpdaterObjectLabel(&update), UpdaterFoid(&update), L"Inserted");
    } else if (instruction == 2) {
        // Looked up separately so that a missing record is reported without a line saying it was
        // deleted. Once removed, the base record must not be read, so the log line uses the
        // update's fields.
        CFileRecord* base = FindBaseRecord(n);
        if (!base) {
            Fail(L"Update for " + name + L" failed. Original record not found.");
            return;
        }
        RemoveBaseRecord(base, n);
        featureLine(UpdaterObjectLabel(&update), UpdaterFoid(&update), L"Deleted");
    } else {
        ModifyFeatureRecord(update);
        // Looked up afterwards to log the values the base ends up with. It may be null when the
        // modification found no record, which the two helpers accept.
        const CFileRecord* base = FindBaseRecord(n);
        featureLine(UpdaterObjectLabel(base), UpdaterFoid(base), L"Modified");
    }
}

// The common start of both modifications: finds the base record, checks the version and stores the
// new one. Null means that the failure has been reported already and the caller just returns.
CFileRecord* CBaseFileUpdater::StartModification(const CFileRecord& update, const char* idTag, uint32_t rverSubfield,
                                                 const wchar_t* noIdMessage, const wchar_t* noOriginalId)
{
    const CFileField* uid = update.FindField(idTag);
    if (!uid) {
        Fail(noIdMessage);
        return nullptr;
    }
    const std::wstring name = UpdaterRecordName(update);
    SRecordName n;
    GetRecordName(update, n);
    CFileRecord* base = FindBaseRecord(n);
    if (!base) {
        Fail(L"Update for " + name + L" failed. Original record not found.");
        return nullptr;
    }
    CFileField* bid = base->FindField(idTag);
    if (!bid) {
        Fail(L"Update for " + name + L" failed. " + noOriginalId);
        return nullptr;
    }
    const uint16_t u = uid->GetWord(0, rverSubfield), b = bid->GetWord(0, rverSubfield);
    // Versions follow on modulo 65536, so version 65535 is followed by 0.
    const uint16_t next = static_cast<uint16_t>(b + 1);
    // With checking on, a base record at version 2 accepts only version 3; a repeated or skipped
    // one is refused before anything is written. With checking off, the update's version is taken
    // as it is.
    if (m_bCheckSequence && u != next) {
        Fail(L"Update for " + name + L" out of sequence. Got RVER " + UpdaterNumber(u) + L". Expected RVER " +
             UpdaterNumber(next));
        return nullptr;
    }
    // Stored before the fields are changed. A control field that fails later is reported but
    // doesn't take the version back.
    bid->SetWord(0, rverSubfield, u);
    return base;
}

void CBaseFileUpdater::MergeAttributes(CFileRecord& base, const CFileRecord& update, const char* tag,
                                       size_t (*merge)(CFileField&, const CFileField&))
{
    const CFileField* u = update.FindField(tag);
    if (!u)
        return;
    if (CFileField* b = base.FindField(tag)) {
        // A field without pairs is removed rather than kept empty, so FindField tells whether the
        // record has attributes at all.
        if (merge(*b, *u) == 0)
            base.RemoveField(tag);
    } else {
        base.AddField(std::make_unique<CFileField>(*u));
    }
}

void CBaseFileUpdater::ModifyFeatureRecord(const CFileRecord& update)
{
    CFileRecord* base = StartModification(update, "FRID", 5,
                                          L"Update failed. Update record does not contain an FRID, so has no foreign pointer.",
                                          L"No original FRID found.");
    if (!base)
        return;
    const std::wstring name = UpdaterRecordName(update);
    const CFileField* ufrid = update.FindField("FRID");
    CFileField* bfrid = base->FindField("FRID");
    if (m_bCarryOverHeader) {
        // The name is read before RCID is written, because the index is keyed by it and the two
        // names are compared afterwards.
        SRecordName before;
        const bool named = GetRecordName(*base, before);
        bfrid->SetDword(0, 1, ufrid->GetDword(0, 1));
        bfrid->SetWord(0, 4, ufrid->GetWord(0, 4));
        const uint8_t prim = ufrid->GetByte(0, 2);
        // Primitives 1 to 3 are point, line and area; any other value is stored as 255, which
        // stands for no geometry.
        bfrid->SetByte(0, 2, prim >= 1 && prim <= 3 ? prim : 255);
        bfrid->SetByte(0, 3, ufrid->GetByte(0, 3));
        if (const CFileField* ufoid = update.FindField("FOID")) {
            if (CFileField* bfoid = base->FindField("FOID")) {
                bfoid->SetWord(0, 0, ufoid->GetWord(0, 0));
                bfoid->SetDword(0, 1, ufoid->GetDword(0, 1));
                bfoid->SetWord(0, 2, ufoid->GetWord(0, 2));
            } else {
                base->AddField(std::make_unique<CFileField>(*ufoid));
            }
        }
        // The update's RCID may have renamed the base record: the index follows.
        SRecordName after;
        const bool namedAfter = GetRecordName(*base, after);
        // A rebuild walks every base record, so it is done only when the name really changed.
        if (m_index && (namedAfter != named || !(after == before)))
            m_index->Build();
    }
    MergeAttributes(*base, update, "ATTF", &MergeAttributeField);
    MergeAttributes(*base, update, "NATF", &MergeNationalAttributeField);
    struct SControl {
        const char* control;
        const char* pointer;
        const wchar_t* ui;
        const wchar_t* ix;
        const wchar_t* count;
    };
    // One loop handles both kinds of pointer, each control field paired with the field it governs
    // and with the subfield names for its error text. Pointers that come without their control
    // field change nothing.
    const SControl controls[] = {{"FFPC", "FFPT", L"FFUI", L"FFIX", L"NFPT"}, {"FSPC", "FSPT", L"FSUI", L"FSIX", L"NSPT"}};
    for (const SControl& c : controls) {
        const CFileField* control = update.FindField(c.control);
        if (!control)
            continue;
        const uint8_t rawInstruction = control->GetByte(0, 0);
        const uint16_t index = GetUpdateIndex(*control), count = GetUpdateCount(*control);
        const CFileField* field = update.FindField(c.pointer);
        // The raw instruction is tested first, so an invalid one never reaches UpdateField and is
        // reported with the value the file had.
        const bool ok = ValidInstruction(rawInstruction) &&
                        UpdateField(*base, c.pointer, field, rawInstruction, index, count);
        if (!ok) {
            std::wstring message = L"UpdateField failed for " + name + L" using " + c.ui + L" " +
                                   UpdaterNumber(rawInstruction) + L", " + c.ix + L" " + UpdaterNumber(index) + L", " +
                                   c.count + L" " + UpdaterNumber(count);
            if (!base->FindField(c.pointer))
                message += L", No original " + plat::text::FromAnsi(c.pointer);
            if (!field)
                message += L", No update " + plat::text::FromAnsi(c.pointer);
            Fail(message);
        }
    }
}

void CBaseFileUpdater::ModifyVectorRecord(const CFileRecord& update)
{
    CFileRecord* base = StartModification(update, "VRID", 2,
                                          L"Update failed. Update record does not contain a VRID; so has no foreign pointer.",
                                          L"No original VRID found.");
    if (!base)
        return;
    const std::wstring name = UpdaterRecordName(update);
    MergeAttributes(*base, update, "ATTV", &MergeAttributeField);
    // Reads the control values again for the message and names the field that was missing. It must
    // be called with a control field, but the update field may be null.
    const auto controlFailure = [&](const char* tag, const CFileField* control, const CFileField* field,
                                    const wchar_t* ui, const wchar_t* ix, const wchar_t* count) {
        std::wstring message = L"UpdateField failed for " + name + L" using " + ui + L" " +
                               UpdaterNumber(control->GetByte(0, 0)) + L", " + ix + L" " +
                               UpdaterNumber(GetUpdateIndex(*control)) + L", " + count + L" " +
                               UpdaterNumber(GetUpdateCount(*control));
        if (!base->FindField(tag))
            message += L", No original " + plat::text::FromAnsi(tag);
        if (!field)
            message += L", No update " + plat::text::FromAnsi(tag);
        Fail(message);
    };
    // VRPT may be absent here: a deletion needs only the index and count, and UpdateField refuses
    // the other instructions without it.
    if (const CFileField* vrpc = update.FindField("VRPC")) {
        const CFileField* vrpt = update.FindField("VRPT");
        const uint8_t raw = vrpc->GetByte(0, 0);
        if (!ValidInstruction(raw) ||
            !UpdateField(*base, "VRPT", vrpt, raw, GetUpdateIndex(*vrpc), GetUpdateCount(*vrpc)))
            controlFailure("VRPT", vrpc, vrpt, L"VPUI", L"VPIX", L"NVPT");
    }
    // A record is expected to have one kind of coordinate field. If two are found, the joined
    // text, such as SG2DSG3D, matches no field, so there is nothing it could be applied to by
    // mistake.
    static const char* const kCoordinateTags[] = {"SG2D", "AR2D", "SG3D"};
    const CFileField* coordinates = nullptr;
    std::string updateTags, baseTags;
    for (const char* t : kCoordinateTags) {
        if (const CFileField* f = update.FindField(t)) {
            updateTags += t;
            coordinates = f;
        }
        if (base->FindField(t))
            baseTags += t;
    }
    if (const CFileField* sgcc = update.FindField("SGCC")) {
        // A deletion brings no coordinates of its own, so the tag then comes from what the base
        // record has.
        const std::string tag = updateTags.empty() ? baseTags : updateTags;
        const uint8_t raw = sgcc->GetByte(0, 0);
        if (!ValidInstruction(raw) ||
            !UpdateField(*base, tag, coordinates, raw, GetUpdateIndex(*sgcc), GetUpdateCount(*sgcc)))
            controlFailure(tag.c_str(), sgcc, coordinates, L"CCUI", L"CCIX", L"CCNT");
    } else if (coordinates) {
        // Without a control field the coordinates are a full replacement: the old field of the
        // same tag goes first, so the record doesn't end up with two.
        base->RemoveField(coordinates->GetTag());
        base->AddField(std::make_unique<CFileField>(*coordinates));
    }
}

bool CBaseFileUpdater::UpdateField(CFileRecord& base, const std::string& tag, const CFileField* update,
                                   int instruction, uint32_t index, uint32_t count)
{
    CFileField* field = base.FindField(tag);
    // Group numbers in the file start at 1, positions in the field at 0. An index of 0 is treated
    // like 1, which keeps the subtraction from wrapping.
    const uint32_t first = index > 0 ? index - 1 : 0;
    // With index 3 and count 2, groups 0 and 1 of the update go to positions 2 and 3. It reads the
    // update field without a test, so the cases that use it check for null first.
    const auto insertGroups = [&](CFileField& target) {
        for (uint32_t i = 0; i < count; ++i) {
            size_t size = 0;
            const uint8_t* group = update->GetGroup(i, size);
            if (group)
                target.InsertGroup(first + i, group, size);
        }
    };
    switch (instruction) {
    case 1: {
        if (!update)
            return false;
        // Nothing to insert counts as success, and leaving here avoids giving the record an empty
        // new field.
        if (count == 0)
            return true;
        if (field) {
            insertGroups(*field);
            return true;
        }
        // The new field is filled before it is handed over, because the record owns it from then
        // on.
        std::unique_ptr<CFileField> created = EmptyFieldOfTag(tag);
        if (!created)
            return false;
        insertGroups(*created);
        base.AddField(std::move(created));
        return true;
    }
    case 2:
        if (!field)
            return false;
        // The position stays the same because the later groups move up: from A B C D, index 2 and
        // count 2 remove B and then C at position 1 and leave A D.
        for (uint32_t i = 0; i < count; ++i)
            field->DeleteGroup(first);
        // The field pointer must not be used after this removal.
        if (field->GetGroupCount() == 0)
            base.RemoveField(tag);
        return true;
    case 3:
        if (!field || !update)
            return false;
        if (count == 0)
            return true;
        // A modification deletes the old groups and puts the new ones in the same place: A B C D
        // with X Y at index 2 becomes A D and then A X Y D. Both fields were checked above, so
        // nothing is deleted when there is no replacement.
        for (uint32_t i = 0; i < count; ++i)
            field->DeleteGroup(first);
        insertGroups(*field);
        return true;
    default:
        return false;
    }
}

} // namespace s57
