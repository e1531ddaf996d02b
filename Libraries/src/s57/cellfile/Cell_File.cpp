#include <s57/model/Cell.h>

#include <s57/cellfile/CellFileStream.h>
#include <s57/cellfile/LoadedObjects.h>
#include <s57/cellfile/ObjectArray.h>
#include <s57/cellfile/SerializeByte.h>

#include <plat/Thread.h>

#include <env/ContextScope.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace s57 {

namespace {

// The cell file's buffer and its reserved leading bytes. Writing takes a
// larger buffer: a cell file is written in few large pieces.
constexpr size_t kCellFileBuffer = 4096;
constexpr size_t kCellFileWriteBuffer = size_t{1} << 18;
constexpr size_t kCellFileReserved = 8;

// While a cell is stored, every object of it counts exactly the references
// held on it within the file (by other objects of the cell and by the two
// arrays), which is what a reader counts: references that only the writer
// holds in memory (the builder's lists, the rings' own hold on their
// added-points edge) are not the file's. The counts are put back afterwards.
//
// The walk tallies the references in the objects' own counts: an object met
// first has its count saved and replaced by a mark (kMetBase plus the
// references met so far), so finding whether it was met before costs no
// lookup; objects without a count are kept in a set. A large cell is walked
// from parts of its features on the area workers, the counts changed
// atomically: whichever part meets an object first walks on from it, and
// the tallies are the same whatever the order.
class CStoredCountScope {
public:
    CStoredCountScope(const std::vector<CFeature*>& discrete, const std::vector<CFeature*>& slaves)
    {
        std::vector<const CFeature*> roots;
        roots.reserve(discrete.size() + slaves.size());
        for (const auto* array : {&discrete, &slaves})
            for (const CFeature* f : *array)
                if (f)
                    roots.push_back(f);
        const size_t parts = (roots.size() + kRootsPerPart - 1) / kRootsPerPart;
        m_parts.resize(parts);
        SUncounted uncounted;
        const bool useWorkers = parts >= kParallelParts;
        plat::thread::RunOnWorkers(parts, useWorkers, [&](size_t part) {
            SPart& mine = m_parts[part];
            try {
                const size_t first = part * kRootsPerPart;
                Walk(roots.data() + first, std::min(kRootsPerPart, roots.size() - first), mine.objects, uncounted);
            } catch (...) {
                mine.failure = std::current_exception();
            }
        });
        for (const SPart& part : m_parts)
            if (part.failure) {
                Restore();
                std::rethrow_exception(part.failure);
            }
        // From the tallies to the counts the file holds, each part's objects
        // where they were listed (once every part is walked).
        plat::thread::RunOnWorkers(parts, useWorkers, [&](size_t part) {
            for (const SSaved& s : m_parts[part].objects)
                if (s.object.HasCount())
                    s.object.SetCount(s.object.Count() - kMetBase);
        });
        for (const SPart& part : m_parts)
            m_objectCount += part.objects.size();
    }
    ~CStoredCountScope() { Restore(); }
    // The objects the file holds (those the walk met).
    size_t ObjectCount() const { return m_objectCount; }
    CStoredCountScope(const CStoredCountScope&) = delete;
    CStoredCountScope& operator=(const CStoredCountScope&) = delete;

private:
    static constexpr int32_t kMetBase = std::numeric_limits<int32_t>::min();
    // Counts below this are marks of the walk (a cell's counts are small
    // and never negative).
    static constexpr int32_t kMarkLimit = kMetBase / 2;
    // Features a part of the walk starts from, and the parts that make the
    // walk worth the workers.
    static constexpr size_t kRootsPerPart = 64;
    static constexpr size_t kParallelParts = 4;

    struct SSaved {
        CCountedObject object;
        int32_t count;
    };
    struct SPart {
        std::vector<SSaved> objects;
        std::exception_ptr failure;
    };
    // Objects without a count are walked once but given nothing.
    struct SUncounted {
        std::mutex mutex;
        std::unordered_set<const plat::mfc::CObject*> met;
    };

    static void Walk(const CFeature* const* roots, size_t count, std::vector<SSaved>& objects, SUncounted& uncounted)
    {
        std::vector<size_t> pending;
        const auto meet = [&](const plat::mfc::CObject* o) {
            const CCountedObject c = CCountedObject::Of(*o);
            int32_t* storage = c.CountStorage();
            if (!storage) {
                const std::lock_guard<std::mutex> lock(uncounted.mutex);
                if (uncounted.met.insert(o).second) {
                    objects.push_back({c, -1});
                    pending.push_back(objects.size() - 1);
                }
                return;
            }
            // Room first: an object marked here is always listed, so its
            // count is put back whatever fails later.
            if (objects.size() == objects.capacity())
                objects.reserve(2 * objects.size() + 64);
            std::atomic_ref<int32_t> tally(*storage);
            int32_t seen = tally.load(std::memory_order_relaxed);
            for (;;) {
                if (seen < kMarkLimit) {
                    tally.fetch_add(1, std::memory_order_relaxed);
                    return;
                }
                if (tally.compare_exchange_weak(seen, kMetBase + 1, std::memory_order_relaxed))
                    break;
            }
            objects.push_back({c, seen});
            pending.push_back(objects.size() - 1);
        };
        for (size_t i = 0; i < count; ++i)
            meet(roots[i]);
        std::vector<const plat::mfc::CObject*> holds;
        while (!pending.empty()) {
            const size_t i = pending.back();
            pending.pop_back();
            holds.clear();
            objects[i].object.CollectHeld(holds);
            for (const plat::mfc::CObject* o : holds)
                meet(o);
        }
    }

    void Restore()
    {
        for (const SPart& part : m_parts)
            for (const SSaved& s : part.objects)
                s.object.SetCount(s.count);
    }

    // The objects each part of the walk met first, with their counts before.
    std::vector<SPart> m_parts;
    size_t m_objectCount = 0;
};

} // namespace

void CCell::Serialize(plat::mfc::CArchive& ar)
{
    env::CContextScope scope(L"Serializing Cell", L"CCell::Serialize()", L"Cell", 192);
    if (ar.IsStoring())
        StoreBody(ar);
    else
        LoadBody(ar);
}

void CCell::StoreBody(plat::mfc::CArchive& ar)
{
    const mfcx::CArchiveSchema schema(ar, kMinimumSchema, kSchema);
    ar << m_compilationScale << GetUsage() << GetProduct() << uint16_t{0};
    pvc::SerializeGeoRectDegrees(ar, m_extent);
    ar << m_edition << m_updateNumber;
    pvc::SerializeDateTime(ar, m_issueDate);
    pvc::SerializeDateTime(ar, m_updateApplicationDate);
    SerializeByte(ar, m_verticalDatum);
    SerializeByte(ar, m_soundingDatum);
    ar << m_agency;
    SerializeByte(ar, m_positionalAccuracyUnits);
    SerializeByte(ar, m_depthUnits);
    SerializeByte(ar, m_heightUnits);
    ar << m_comment;
    const CStoredCountScope counts(m_discreteFeatures, m_slaveFeatures);
    ar.ReserveObjects(counts.ObjectCount());
    SerializeObjectArray(ar, m_discreteFeatures);
    SerializeObjectArray(ar, m_slaveFeatures);
    m_index.Serialize(ar, m_discreteFeatures);
}

void CCell::LoadBody(plat::mfc::CArchive& ar)
{
    const mfcx::CArchiveSchema schema(ar, kMinimumSchema, kSchema);
    ar >> m_compilationScale;
    uint8_t usage = 0, product = 0;
    uint16_t reserved = 0;
    ar >> usage >> product >> reserved;
    // Files of the first ENC-only versions left the product byte 0.
    if (product == 0 && usage >= 1 && usage <= 6)
        product = 1;
    m_productAndUsage = static_cast<uint16_t>(product << 8 | usage);
    pvc::SerializeGeoRectDegrees(ar, m_extent);
    if (const auto length = ArchiveDataLength(ar))
        m_sizeEstimate = static_cast<int32_t>(static_cast<uint32_t>(*length) * 2u);
    if (schema >= 3)
        ar >> m_edition >> m_updateNumber;
    pvc::SerializeDateTime(ar, m_issueDate);
    if (schema >= 3)
        pvc::SerializeDateTime(ar, m_updateApplicationDate);
    if (schema >= 4) {
        SerializeByte(ar, m_verticalDatum);
        SerializeByte(ar, m_soundingDatum);
        ar >> m_agency;
    }
    if (schema >= 6)
        SerializeByte(ar, m_positionalAccuracyUnits);
    if (schema >= 5) {
        SerializeByte(ar, m_depthUnits);
        SerializeByte(ar, m_heightUnits);
        ar >> m_comment;
    }

    ReleaseFeatures();
    // What this load makes, so that a failure deletes exactly that, once.
    const size_t firstMade = ar.LoadedObjects().size();
    auto made = [&ar, firstMade] {
        const auto& all = ar.LoadedObjects();
        return std::vector<plat::mfc::CObject*>(all.begin() + static_cast<std::ptrdiff_t>(firstMade), all.end());
    };
    try {
        SerializeObjectArray(ar, m_discreteFeatures);
        SerializeObjectArray(ar, m_slaveFeatures);
        // Every entry is a feature the cell holds: a null entry would be
        // handed to every query.
        for (const FeatureArray* array : {&m_discreteFeatures, &m_slaveFeatures})
            for (const CFeature* feature : *array)
                if (!feature)
                    throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
        m_index.Serialize(ar, m_discreteFeatures);
    } catch (...) {
        m_index.SetFeatures(nullptr);
        m_discreteFeatures.clear();
        m_slaveFeatures.clear();
        DiscardLoadedObjects(made());
        throw;
    }
    // The counts stored in the records are only what the writer held: the
    // loaded objects count the references really held, the arrays' among
    // them.
    std::vector<const plat::mfc::CObject*> held(m_discreteFeatures.begin(), m_discreteFeatures.end());
    held.insert(held.end(), m_slaveFeatures.begin(), m_slaveFeatures.end());
    SetLoadedReferenceCounts(made(), held);
}

void CCell::WriteFile(const std::wstring& path, bool forceToDisk)
{
    env::CContextScope scope(L"Serialising cell data", path, L"Cell", 250);
    plat::fs::CFile file(plat::text::ToUtf8(path), plat::fs::Access::Write, plat::fs::Share::DenyAll,
                         plat::fs::Disposition::CreateAlways);
    CCellWriteStream stream(file);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store, kCellFileWriteBuffer);
    const uint8_t reserved[kCellFileReserved] = {};
    ar.Write(reserved, sizeof reserved);
    if (m_extent.IsEmpty())
        m_extent = m_index.CellExtent();
    Serialize(ar);
    ar.Close();
    if (forceToDisk)
        file.Flush();
    file.Close();
}

void CCell::ReadFile(const std::wstring& path)
{
    env::CContextScope scope(L"De-Serialising cell data", path, L"Cell", 268);
    plat::fs::CFile file(plat::text::ToUtf8(path), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    const uint64_t size = file.Size();
    plat::mfc::CFileArchiveStream fileStream(file);
    CCellReadStream stream(fileStream, size, kCellFileBuffer);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load, kCellFileBuffer);
    uint8_t reserved[kCellFileReserved];
    ar.ReadExact(reserved, sizeof reserved);
    Serialize(ar);
    ar.Close();
    file.Close();
}

} // namespace s57
