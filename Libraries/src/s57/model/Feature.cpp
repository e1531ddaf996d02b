/*
 * Builds S-57 features from data records or from an archive and keeps the references that tie them
 * to slave features and to geometry. Record fields are gathered into SFeatureRecordFields first;
 * the constructors then look slaves up by long name and points or soundings by RCID, adding a
 * reference to what they keep. Loading differs: reference counts are stored with the objects, so
 * pointers read back are kept without being counted again. A point or sounding feature without
 * geometry refers to a shared null object outside this counting, which is tested for before a
 * release or a write.
 */
#include <s57/model/Feature.h>
#include <plat/KeptObjects.h>

#include <s57/catalogue/AttributeValueList.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/records/DataRecord.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>


#include <iso8211/Iso8211.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/MfcException.h>
#include <plat/Thread.h>

#include <algorithm>
#include <optional>
#include <ostream>

namespace s57 {

PLAT_IMPLEMENT_DYNAMIC(CFeature, plat::mfc::CObject)
PLAT_IMPLEMENT_SERIAL(CFeature_NoGeo, CFeature, 1)
PLAT_IMPLEMENT_SERIAL(CFeature_Point, CFeature, 1)
PLAT_IMPLEMENT_SERIAL(CFeature_Sounding, CFeature, 1)

namespace {

constexpr uint32_t kFeatureMcovr = 302;
constexpr uint16_t kFeatureCatcov = 18;

// The features whose Serialize is loading on this thread, outermost first: a
// slave reference to one of them would make a master its own slave.
struct SFeaturesLoadingTag;

std::vector<const CFeature*>& FeaturesLoading()
{
    return plat::thread::ThreadOwned<std::vector<const CFeature*>, SFeaturesLoadingTag>();
}

// The flag's value carries no information: initialising it is what registers the primer, during
// static initialisation.
const bool g_featuresLoadingPrimed = (plat::thread::AddThreadPrimer([] { FeaturesLoading(); }), true);

// Pushes on entry and pops in the destructor, so the list stays matched to the nesting of
// Serialize calls even when a read throws halfway through a slave.
class CFeatureLoadingScope {
public:
    explicit CFeatureLoadingScope(const CFeature* feature) : m_loading(FeaturesLoading())
    {
        m_loading.push_back(feature);
    }
    ~CFeatureLoadingScope() { m_loading.pop_back(); }
    CFeatureLoadingScope(const CFeatureLoadingScope&) = delete;
    CFeatureLoadingScope& operator=(const CFeatureLoadingScope&) = delete;

private:
    std::vector<const CFeature*>& m_loading;
};

// A negative indent gives an empty pad; cast to size_t without the clamp it would ask for an
// enormous string.
std::wstring FeaturePad(int indent) { return std::wstring(static_cast<size_t>(std::max(indent, 0)), L' '); }

// Byte 0 of a NAME is the RCNM; the RCID follows with its lowest byte first. The bytes 6E 05 01 00
// 00 give RCNM 110 and RCID 5 + 256 = 261.
uint32_t FeatureNameRcid(const uint8_t* p)
{
    return uint32_t{p[1]} | uint32_t{p[2]} << 8 | uint32_t{p[3]} << 16 | uint32_t{p[4]} << 24;
}

} // namespace

// The NAME (RCNM, RCID) of the first FSPT group.
bool SFeatureRecordFields::ReadSpatialPointer(const CDataRecord& record, uint8_t& rcnm, uint32_t& rcid)
{
    CFieldIterator it(record, "FSPT");
    if (!it.Next())
        return false;
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    int kind = 0;
    // One byte of RCNM and four of RCID: any other length would make the fixed offsets below
    // wrong. On failure the outputs are left as the caller set them.
    if (it.GetSubfieldData(p, n, kind, "NAME") != iso8211::kStatusValid || n != 5)
        return false;
    rcnm = p[0];
    rcid = FeatureNameRcid(p);
    return true;
}

bool SFeatureRecordFields::ReadGroup1(const CDataRecord& record)
{
    uint8_t grup = 0;
    return record.GetByte(grup, "FRID", 0, "GRUP", 0) == iso8211::kStatusValid && grup == 1;
}

// Leaves group1 and the spatial members at their defaults; Read adds those. Fields handed to a
// point or sounding constructor must therefore come from Read, or the feature ends up without
// geometry.
SFeatureRecordFields SFeatureRecordFields::ReadCommon(const CDataRecord& record)
{
    SFeatureRecordFields fields;
    uint16_t objl = 0;
    if (record.GetUInt16(objl, "FRID", 0, "OBJL", 0) == iso8211::kStatusValid)
        fields.objectCode = objl;
    uint32_t count = 0;
    if (record.GetFieldCount(count, "FOID") == iso8211::kStatusValid && count > 0) {
        record.GetUInt16(fields.foid.agen, "FOID", 0, "AGEN", 0);
        record.GetUInt32(fields.foid.fidn, "FOID", 0, "FIDN", 0);
        record.GetUInt16(fields.foid.fids, "FOID", 0, "FIDS", 0);
    }
    if (record.GetFieldCount(count, "FFPT") != iso8211::kStatusValid || count == 0)
        return fields;
    // Set by the presence of the field alone. If no LNAM in it is usable, slaveNames stays empty
    // but the CFeature constructor still calls SetSlaves, which stores an array holding just the
    // terminator.
    fields.slaveField = true;
    for (CFieldIterator it(record, "FFPT"); it.Next();) {
        const uint8_t* p = nullptr;
        uint32_t n = 0;
        int kind = 0;
        if (it.GetSubfieldData(p, n, kind, "LNAM") == iso8211::kStatusValid && n == 8)
            fields.slaveNames.push_back(LongNameFromBytes(p));
    }
    return fields;
}

SFeatureRecordFields SFeatureRecordFields::Read(const CDataRecord& record)
{
    SFeatureRecordFields fields = ReadCommon(record);
    fields.group1 = ReadGroup1(record);
    fields.spatialPointer = ReadSpatialPointer(record, fields.spatialRcnm, fields.spatialRcid);
    return fields;
}

namespace {

// The first FSPT NAME as already read, else from the record.
bool FeatureSpatialPointer(const SFeatureBuildContext& context, uint8_t& rcnm, uint32_t& rcid)
{
    // Fields already read take precedence, and the record is then not touched; without them
    // context.record must be set.
    if (!context.fields)
        return SFeatureRecordFields::ReadSpatialPointer(*context.record, rcnm, rcid);
    rcnm = context.fields->spatialRcnm;
    rcid = context.fields->spatialRcid;
    return context.fields->spatialPointer;
}

template <class T>
T* FindVector(const VectorMap<T>* map, uint32_t rcid)
{
    if (!map)
        return nullptr;
    // The pointer returned is borrowed from the map; a caller that keeps it adds its own
    // reference.
    const auto it = map->find(rcid);
    return it == map->end() ? nullptr : it->second.get();
}

} // namespace

// The first byte is the lowest, so the loop runs from the last byte down: 01 02 followed by six
// zero bytes gives 0x0201.
LongName LongNameFromBytes(const uint8_t* b)
{
    LongName v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | b[i];
    return v;
}

// ---------------------------------------------------------------- long names

size_t CFeatureLongNameMap::Slot(LongName name) const
{
    // The mask works only for a power-of-two table, which the start at 64 and the doubling ensure.
    // The table must not be empty either: callers test that or grow it first.
    const size_t mask = m_names.size() - 1;
    // The bytes of a long name are far from random: mixed before masking.
    size_t slot = static_cast<size_t>((name * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    // Linear probing ends at the slot of this name or at a free one. It is certain to end because
    // emplace keeps at least half of the slots free.
    while (m_names[slot].first != kNoEntry && m_entries[m_names[slot].first].name != name)
        slot = (slot + 1) & mask;
    return slot;
}

// Moves only the chain heads; the entries and their next links stay as they are. The swap comes
// first because Slot probes m_names, which must already be the new, empty table.
void CFeatureLongNameMap::Rehash(size_t slots)
{
    std::vector<SName> old(slots);
    old.swap(m_names);
    for (const SName& entry : old)
        if (entry.first != kNoEntry)
            m_names[Slot(m_entries[entry.first].name)] = entry;
}

void CFeatureLongNameMap::reserve(size_t count)
{
    m_entries.reserve(count);
    // Never shrinks. For a count of 100 on an empty map the size goes 64, 128, 256, the first that
    // is not below 200.
    size_t slots = std::max<size_t>(64, m_names.size());
    while (slots < 2 * count)
        slots *= 2;
    if (slots > m_names.size())
        Rehash(slots);
}

void CFeatureLongNameMap::emplace(LongName name, CFeature* feature)
{
    // Tested before it is known whether the name is new, so a repeated name can also trigger
    // growth. With 64 slots, the 32nd name still fits (2 * 32 = 64); the next call sees 66 and
    // doubles the table to 128.
    if (2 * (m_nameCount + 1) > m_names.size())
        Rehash(std::max<size_t>(64, 2 * m_names.size()));
    const auto at = static_cast<uint32_t>(m_entries.size());
    m_entries.push_back({name, feature, kNoEntry});
    // Taken after the possible Rehash, which replaces the slots and would leave this reference
    // dangling.
    SName& known = m_names[Slot(name)];
    if (known.first == kNoEntry) {
        known.first = known.last = at;
        ++m_nameCount;
        return;
    }
    // Linking at the tail keeps features of one name in the order they were added, which Find
    // passes on.
    m_entries[known.last].next = at;
    known.last = at;
}

// Counts entries whose feature is null as well, so the result can exceed what Find delivers for
// the same name.
size_t CFeatureLongNameMap::count(LongName name) const
{
    size_t n = 0;
    if (!m_names.empty())
        for (uint32_t at = m_names[Slot(name)].first; at != kNoEntry; at = m_entries[at].next)
            ++n;
    return n;
}

// Appends without clearing found: the CFeature constructor relies on this to gather the slaves of
// several names in one vector.
void CFeatureLongNameMap::Find(LongName name, std::vector<CFeature*>& found) const
{
    if (m_names.empty())
        return;
    for (uint32_t at = m_names[Slot(name)].first; at != kNoEntry; at = m_entries[at].next)
        if (m_entries[at].feature)
            found.push_back(m_entries[at].feature);
}

std::vector<std::pair<LongName, CFeature*>> CFeatureLongNameMap::Ordered() const
{
    // Features of one name keep the order they were added in.
    std::vector<std::pair<int64_t, uint32_t>> keys(m_entries.size());
    // Names are compared as signed numbers, so those with the top bit set come before zero. The
    // entry index as second key breaks ties by insertion order, so a plain sort is enough.
    for (size_t i = 0; i < m_entries.size(); ++i)
        keys[i] = {static_cast<int64_t>(m_entries[i].name), static_cast<uint32_t>(i)};
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<LongName, CFeature*>> ordered;
    ordered.reserve(keys.size());
    for (const auto& key : keys)
        ordered.emplace_back(m_entries[key.second].name, m_entries[key.second].feature);
    return ordered;
}

void CFeatureLongNameMap::clear()
{
    m_entries.clear();
    m_names.clear();
    m_nameCount = 0;
}

// ---------------------------------------------------------------- CFeature

CFeature::CFeature(const SFeatureBuildContext& context)
    : m_attributes(context.attributes ? std::move(*context.attributes)
                                      : CAttributeBlock::FromFeatureRecord(*context.record))
{
    // The optional keeps freshly read fields alive for the reference below. ReadCommon suffices
    // here, since the derived constructors fetch the spatial pointer themselves.
    std::optional<SFeatureRecordFields> read;
    const SFeatureRecordFields& fields =
        context.fields ? *context.fields : read.emplace(SFeatureRecordFields::ReadCommon(*context.record));
    m_objectCode = fields.objectCode;
    m_foid = fields.foid;
    if (!fields.slaveField)
        return;
    // Only features already in the map can become slaves: a name not found is passed over
    // silently, while a name shared by several features adds them all.
    std::vector<CFeature*> slaves;
    if (context.features)
        for (const LongName name : fields.slaveNames)
            context.features->Find(name, slaves);
    SetSlaves(slaves);
}

CFeature::~CFeature()
{
    for (CFeature* slave : m_slaves)
        if (slave)
            slave->Release();
}

void CFeature::SetSlaves(const std::vector<CFeature*>& slaves)
{
    // The new array is made whole before a reference changes: memory that
    // runs out leaves the feature with its old slaves, each counted once.
    std::vector<CFeature*> list;
    // Room for the slaves and the null terminator. With it reserved, no push_back can throw after
    // a slave has been counted. The slaves passed in must not be null.
    list.reserve(slaves.size() + 1);
    for (CFeature* slave : slaves) {
        list.push_back(slave);
        slave->AddRef();
    }
    list.push_back(nullptr);
    m_slaves.swap(list);
    // After the swap, list holds the old slaves. Releasing them last means a slave present in both
    // arrays never drops to zero in between.
    for (CFeature* slave : list)
        if (slave)
            slave->Release();
}

bool CFeature::GetAttributeList(uint16_t code, CAttributeValueList& list) const
{
    return m_attributes.GetList(code, list);
}

// Stops at the terminator or at the end of the array, so it also copes with an array that was
// never filled. Further calls keep returning false with a null current slave.
bool CFeature::CSlaveIterator::Next()
{
    const auto& slaves = m_feature->m_slaves;
    if (m_next >= slaves.size() || slaves[m_next] == nullptr) {
        m_current = nullptr;
        return false;
    }
    m_current = slaves[m_next++];
    return true;
}

void CFeature::Serialize(plat::mfc::CArchive& ar)
{
    mfcx::CArchiveSchemaByte schema(ar, 1, 1);
    if (ar.IsStoring()) {
        // Fields go out in the order the loading branch reads them; a change to one needs the same
        // change to the other. The count is stored because slaves and geometry are restored
        // without AddRef.
        ar << RefCount() << static_cast<int32_t>(m_objectCode) << m_foid.agen << m_foid.fidn
           << m_foid.fids;
        WriteAttributeBlock(ar, m_attributes);
        ar << static_cast<int32_t>(SlaveCount());
        for (size_t i = 0; i < SlaveCount(); ++i)
            ar.WriteObject(m_slaves[i]);
        return;
    }
    int32_t count = 0, code = 0, slaves = 0;
    ar >> count >> code >> m_foid.agen >> m_foid.fidn >> m_foid.fids;
    m_objectCode = static_cast<uint32_t>(code);
    ReadAttributeBlock(ar, m_attributes);
    ar >> slaves;
    if (slaves < 0)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
    RestoreRefCount(count);
    if (slaves == 0)
        return;
    // Element by element: a forged count ends at the end of the data. A
    // slave must be a whole feature that is not (by way of its own slaves)
    // this one.
    const CFeatureLoadingScope loading(this);
    // The count from the archive is not trusted for memory: 3 slaves reserve 4 places, 5000
    // reserve only 1025 and the array grows as slaves really arrive.
    m_slaves.reserve(static_cast<size_t>(std::min(slaves, 1024)) + 1);
    for (int32_t i = 0; i < slaves; ++i) {
        CFeature* slave = nullptr;
        ar >> slave;
        // Looked up after the read, when nested scopes have been popped. If A has slave B and B
        // names A, the list is A, B while B loads; A is found in it and the load fails. A slave
        // that has finished loading may be named again.
        const std::vector<const CFeature*>& loadingNow = FeaturesLoading();
        if (!slave || std::find(loadingNow.begin(), loadingNow.end(), slave) != loadingNow.end())
            throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex);
        // No AddRef: the slave's restored count already includes this reference, and the
        // destructor gives it back.
        m_slaves.push_back(slave);
    }
    m_slaves.push_back(nullptr);
}

const wchar_t* CFeature::GeometryWord(S57FeatureGeometry geometry)
{
    switch (geometry) {
    case FG_None:
        return L"None ";
    case FG_Point:
        return L"Point";
    case FG_Line:
        return L"Line ";
    case FG_Area:
        return L"Area ";
    case FG_Sounding:
        return L"Sounding ";
    default:
        return L"Unknown ";
    }
}

// Bit 0x80 adds the reference count, 0x04 the geometry word and 0x01 the object class, attributes
// and slaves. Without 0x01 it returns early and, unless 0x80 was set, leaves the line open.
void CFeature::Dump(std::wostream& out, int indent, uint32_t flags) const
{
    const std::wstring pad = FeaturePad(indent);
    out << pad << FoidToString(m_foid.agen, m_foid.fidn, m_foid.fids);
    if ((flags & 0x80) != 0)
        out << pad << L" " << L"ReferenceCount " << RefCount() << L"\n";
    if ((flags & 0x04) != 0)
        out << L" " << GeometryWord(Geometry());
    if ((flags & 0x01) == 0)
        return;
    const auto object = static_cast<s57::ObjectCode>(m_objectCode);
    out << L" " << CObjectClass::GetDescription(object) << L"\n";
    out << pad << L"Object class: " << CObjectClass::GetAcronym(object) << L" "
        << CObjectClass::GetDescription(object) << L"\n";
    m_attributes.Dump(out, indent, flags);
    int number = 0;
    // Each slave gets one line rather than a Dump of its own, so the output does not descend into
    // slaves of slaves.
    for (CSlaveIterator it(*this); it.Next();) {
        const CFeature* slave = it.Current();
        const SFoid& f = slave->Foid();
        out << pad << L"Slave " << ++number << L" is " << FoidToString(f.agen, f.fidn, f.fids) << L" "
            << GeometryWord(slave->Geometry()) << L" "
            << CObjectClass::GetDescription(static_cast<s57::ObjectCode>(slave->ObjectCode())) << L"\n";
    }
}

// Reports direct references only, one entry per reference: a slave listed twice is pushed twice.
void CFeature::CollectHeld(std::vector<const plat::mfc::CObject*>& held) const
{
    // Also a partly read array (no terminator yet) holds what it has.
    for (const CFeature* slave : m_slaves)
        if (slave)
            held.push_back(slave);
    CollectHeldVectors(held);
}

// ---------------------------------------------------------------- no geometry

CFeature_NoGeo::CFeature_NoGeo(const SFeatureBuildContext& context)
    : CFeature(context)
{
}

// ---------------------------------------------------------------- point

CFeature_Point::CFeature_Point() : m_point(&CVector_Point::NullPoint()) {}

// m_point is never null: a missing point is replaced by the shared null point, which gets no
// AddRef and so must get no Release.
CFeature_Point::CFeature_Point(const SFoid& foid, CVector_Point* point)
    : CFeature(foid), m_point(point ? point : &CVector_Point::NullPoint())
{
    if (point)
        point->AddRef();
}

CFeature_Point::CFeature_Point(const SFeatureBuildContext& context)
    : CFeature(context), m_point(&CVector_Point::NullPoint())
{
    uint8_t rcnm = 0;
    uint32_t rcid = 0;
    if (!FeatureSpatialPointer(context, rcnm, rcid))
        return;
    CVector_Point* point = nullptr;
    // The RCNM selects the map, since an RCID is looked up among nodes of one kind: 110 for
    // isolated, 120 for connected. Another RCNM, or an RCID not in the map, leaves the null point
    // in place.
    if (rcnm == 110)
        point = FindVector(context.isolatedNodes, rcid);
    else if (rcnm == 120)
        point = FindVector(context.connectedNodes, rcid);
    if (point) {
        point->AddRef();
        m_point = point;
    }
}

CFeature_Point::~CFeature_Point()
{
    if (HasPoint())
        m_point->Release();
}

// Compares identity, not coordinates: a real point that lies where the null point does still
// counts as a point.
bool CFeature_Point::HasPoint() const
{
    return m_point != &CVector_Point::NullPoint();
}

// Works without a point too, giving the null point's position; ask HasPoint to tell the two apart.
pvc::CGeoPos CFeature_Point::Position() const
{
    return m_point->Position();
}

CFeature_Point& CFeature_Point::NullFeature()
{
    // The function-local static is built once, on first use, even when several threads arrive
    // together.
    static CFeature_Point* const feature = [] {
        auto* f = new CFeature_Point(SFoid{}, nullptr);
        f->AddRef(); // held for the whole run
        return plat::module::KeepReferenceForRun(f);
    }();
    return *feature;
}

void CFeature_Point::Serialize(plat::mfc::CArchive& ar)
{
    mfcx::CArchiveSchemaByte schema(ar, 1, 1);
    CFeature::Serialize(ar);
    if (ar.IsStoring()) {
        // The shared null point is written as a null pointer, so it never enters an archive as an
        // object. On loading, null leaves m_point as the default constructor set it.
        ar.WriteObject(HasPoint() ? m_point : nullptr);
        return;
    }
    CVector_Point* point = nullptr;
    ar >> point;
    if (point)
        m_point = point; // its stored count holds this reference
}

bool CFeature_Point::IntersectsRect(const pvc::CGeoRect& rect) const
{
    // Without the HasPoint test, a rectangle containing the null point's position would match
    // features that have no point.
    return HasPoint() && rect.Contains(m_point->Position());
}

void CFeature_Point::Dump(std::wostream& out, int indent, uint32_t flags) const
{
    CFeature::Dump(out, indent, flags);
    // Either 0x04 or 0x08 is enough to pass the call on; the same flags go along, so the point
    // decides what to print.
    if ((flags & 0x0C) != 0)
        m_point->Dump(out, indent, flags);
}

void CFeature_Point::CollectHeldVectors(std::vector<const plat::mfc::CObject*>& held) const
{
    if (HasPoint())
        held.push_back(m_point);
}

// ---------------------------------------------------------------- sounding

CFeature_Sounding::CFeature_Sounding() : m_soundings(&CVector_Sounding::EmptySounding()) {}

CFeature_Sounding::CFeature_Sounding(const SFeatureBuildContext& context)
    : CFeature(context), m_soundings(&CVector_Sounding::EmptySounding())
{
    uint8_t rcnm = 0;
    uint32_t rcid = 0;
    if (!FeatureSpatialPointer(context, rcnm, rcid))
        return;
    // Follows the same ownership rule as the point feature: only a sounding found in the map is
    // counted, and the shared empty one stays otherwise.
    if (CVector_Sounding* s = FindVector(context.soundings, rcid)) {
        s->AddRef();
        m_soundings = s;
    }
}

CFeature_Sounding::~CFeature_Sounding()
{
    if (HasSoundings())
        m_soundings->Release();
}

bool CFeature_Sounding::HasSoundings() const
{
    return m_soundings != &CVector_Sounding::EmptySounding();
}

void CFeature_Sounding::Serialize(plat::mfc::CArchive& ar)
{
    mfcx::CArchiveSchemaByte schema(ar, 1, 1);
    CFeature::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(HasSoundings() ? m_soundings : nullptr);
        return;
    }
    CVector_Sounding* s = nullptr;
    // As with points, the reference comes counted from the archive, and a null keeps the shared
    // empty sounding.
    ar >> s;
    if (s)
        m_soundings = s;
}

bool CFeature_Sounding::IntersectsRect(const pvc::CGeoRect& rect) const
{
    // A feature without soundings needs no separate test as long as its bounding rectangle is
    // empty; emptiness is checked before the rectangles are compared.
    return !m_soundings->BoundingRect().IsEmpty() && m_soundings->BoundingRect().Intersects(rect);
}

void CFeature_Sounding::Dump(std::wostream& out, int indent, uint32_t flags) const
{
    CFeature::Dump(out, indent, flags);
    const std::wstring pad = FeaturePad(indent);
    if ((flags & 0x04) != 0)
        out << pad << L"Soundings\n" << pad << L"BoundingCylRect " << m_soundings->BoundingRect().ToText() << L"\n";
    if ((flags & 0x08) != 0)
        m_soundings->Dump(out, indent, flags);
}

void CFeature_Sounding::CollectHeldVectors(std::vector<const plat::mfc::CObject*>& held) const
{
    // The shared empty sounding is left out because this feature owns no reference to it.
    if (HasSoundings())
        held.push_back(m_soundings);
}

// ---------------------------------------------------------------- area tests

bool CFeature_Area::IsCoverage() const
{
    int32_t catcov = 0;
    return ObjectCode() == kFeatureMcovr && GetAttributeInt(kFeatureCatcov, catcov) && catcov == 1;
}

bool CFeature_Area::IsNoCoverage() const
{
    // Not the negation of IsCoverage: an attribute value of 2 makes only this one true, but an
    // object of another class, or one without the attribute, makes both false.
    int32_t catcov = 0;
    return ObjectCode() == kFeatureMcovr && GetAttributeInt(kFeatureCatcov, catcov) && catcov != 1;
}

} // namespace s57
