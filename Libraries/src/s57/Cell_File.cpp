#include <s57/Cell.h>

#include <s57/CellFileStream.h>
#include <s57/LoadedObjects.h>
#include <s57/ObjectArray.h>
#include <s57/SerializeByte.h>

#include <env/ContextScope.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

#include <unordered_map>

namespace s57 {

namespace {

// The cell file's buffer and its reserved leading bytes.
constexpr size_t kCellFileBuffer = 4096;
constexpr size_t kCellFileReserved = 8;

// While a cell is stored, every object of it counts exactly the references
// held on it within the file (by other objects of the cell and by the two
// arrays), which is what a reader counts: references that only the writer
// holds in memory (the builder's lists, the rings' own hold on their
// added-points edge) are not the file's. The counts are put back afterwards.
class CStoredCountScope {
public:
    CStoredCountScope(const std::vector<CFeature*>& discrete, const std::vector<CFeature*>& slaves)
    {
        // Every reference met on the walk from the arrays is one the file
        // holds: the walk lists each object's holds once.
        std::unordered_map<const plat::mfc::CObject*, size_t> place;
        std::vector<int32_t> held;
        std::vector<size_t> pending;
        const auto meet = [&](const plat::mfc::CObject* o) {
            const auto [it, added] = place.emplace(o, m_objects.size());
            if (added) {
                m_objects.push_back(CCountedObject::Of(*o));
                held.push_back(0);
                pending.push_back(it->second);
            }
            ++held[it->second];
        };
        for (const auto* array : {&discrete, &slaves})
            for (const CFeature* f : *array)
                if (f)
                    meet(f);
        std::vector<const plat::mfc::CObject*> holds;
        while (!pending.empty()) {
            const size_t i = pending.back();
            pending.pop_back();
            holds.clear();
            m_objects[i].CollectHeld(holds);
            for (const plat::mfc::CObject* o : holds)
                meet(o);
        }
        m_counts.reserve(m_objects.size());
        for (size_t i = 0; i < m_objects.size(); ++i) {
            m_counts.push_back(m_objects[i].Count());
            m_objects[i].SetCount(held[i]);
        }
    }
    ~CStoredCountScope()
    {
        for (size_t i = 0; i < m_objects.size(); ++i)
            m_objects[i].SetCount(m_counts[i]);
    }
    CStoredCountScope(const CStoredCountScope&) = delete;
    CStoredCountScope& operator=(const CStoredCountScope&) = delete;

private:
    std::vector<CCountedObject> m_objects;
    std::vector<int32_t> m_counts;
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

void CCell::WriteFile(const std::wstring& path)
{
    env::CContextScope scope(L"Serialising cell data", path, L"Cell", 250);
    plat::fs::CFile file(plat::text::ToUtf8(path), plat::fs::Access::Write, plat::fs::Share::DenyAll,
                         plat::fs::Disposition::CreateAlways);
    plat::mfc::CFileArchiveStream stream(file);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store, kCellFileBuffer);
    const uint8_t reserved[kCellFileReserved] = {};
    ar.Write(reserved, sizeof reserved);
    if (m_extent.IsEmpty())
        m_extent = m_index.CellExtent();
    Serialize(ar);
    ar.Close();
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
