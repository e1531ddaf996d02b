/*
 * Rebuilds the reference counts of objects read from an archive by counting who holds whom, and
 * releases such objects when they are to be thrown away. CCountedObject::Of sorts an object into a
 * kind once and keeps a typed pointer, which the other methods switch on. Both list functions
 * first classify the objects, then collect what each one holds and tally it per object. Only after
 * that do they write counts, so no tally depends on a count already changed.
 */
#include <s57/cellfile/LoadedObjects.h>

#include <s57/model/CellClass.h>
#include <s57/model/Feature.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

#include <typeinfo>
#include <unordered_map>

namespace s57 {
namespace {

// The count setter of a reference-count base, reached through a derived
// class (the base keeps it for loaders).
template <class T>
struct SLoadedCountAccess : vc::CReferenceCount<T> {
    // Naming the member through the derived struct passes the access check, yet the pointer's type
    // belongs to the base, so it applies to an object that is not an SLoadedCountAccess.
    static void Set(vc::CReferenceCount<T>& object, int32_t count)
    {
        (object.*(&SLoadedCountAccess::RestoreRefCount))(count);
    }
    static int32_t* Storage(vc::CReferenceCount<T>& object)
    {
        return &(object.*(&SLoadedCountAccess::RefCountStorage))();
    }
};

} // namespace

// Finds the kind in three steps: type record, type name, then casts. Whatever the result, m_object
// is set; an object that matches nothing stays kNone, which the other methods treat as having no
// count.
CCountedObject CCountedObject::Of(const plat::mfc::CObject& object)
{
    // Cell objects are never const in the cell: the arrays hold them.
    auto* o = const_cast<plat::mfc::CObject*>(&object);
    CCountedObject c;
    c.m_object = o;
    // The cell's own classes by their exact type first: the cross-casts
    // below cost more than the rest of a walk over a million objects. Their
    // type records are tried first (one per type in a program), and their
    // names only when no record is the object's: a name comparison costs a
    // string comparison for every type tried.
    struct SExactType {
        const std::type_info& type;
        EKind kind;
    };
    static const SExactType exact[] = {
        {typeid(CVector_Edge), kEdge},        {typeid(CVector_Point), kNode},     {typeid(CFeature_Area), kFeature},
        {typeid(CFeature_Line), kFeature},    {typeid(CFeature_Point), kFeature}, {typeid(CFeature_NoGeo), kFeature},
        {typeid(CFeature_Sounding), kFeature}, {typeid(CVector_Area), kFace},      {typeid(CVector_Areas), kAreas},
        {typeid(CVector_Sounding), kSounding}};
    // The dereference makes typeid give the object's dynamic type, not CObject.
    const std::type_info& type = typeid(*o);
    EKind kind = kNone;
    for (const SExactType& e : exact)
        if (&e.type == &type) {
            kind = e.kind;
            break;
        }
    // One type can have more than one record, for instance across shared libraries, so equal types
    // may still differ in address.
    if (kind == kNone)
        for (const SExactType& e : exact)
            if (e.type == type) {
                kind = e.kind;
                break;
            }
    c.m_kind = kind;
    switch (kind) {
    case kEdge:
        c.m_edge = static_cast<CVector_Edge*>(o);
        return c;
    case kNode:
        c.m_node = static_cast<CVector_Point*>(o);
        return c;
    case kFeature:
        c.m_feature = static_cast<CFeature*>(o);
        return c;
    case kFace:
        c.m_face = static_cast<CVector_Area*>(o);
        return c;
    case kAreas:
        c.m_areas = static_cast<CVector_Areas*>(o);
        return c;
    case kSounding:
        c.m_sounding = static_cast<CVector_Sounding*>(o);
        return c;
    case kNone:
        break;
    }
    // Reached by classes not in the table, such as ones derived from its entries or other
    // implementations of the vc edge, node and face. The first cast that succeeds decides the
    // kind.
    if (auto* feature = dynamic_cast<CFeature*>(o)) {
        c.m_kind = kFeature;
        c.m_feature = feature;
    } else if (auto* edge = dynamic_cast<vc::CEdge*>(o)) {
        c.m_kind = kEdge;
        c.m_edge = edge;
    } else if (auto* node = dynamic_cast<vc::CNode*>(o)) {
        c.m_kind = kNode;
        c.m_node = node;
    } else if (auto* sounding = dynamic_cast<CVector_Sounding*>(o)) {
        c.m_kind = kSounding;
        c.m_sounding = sounding;
    } else if (auto* areas = dynamic_cast<CVector_Areas*>(o)) {
        c.m_kind = kAreas;
        c.m_areas = areas;
    } else if (auto* face = dynamic_cast<vc::CFace*>(o)) {
        c.m_kind = kFace;
        c.m_face = face;
    }
    return c;
}

int32_t CCountedObject::Count() const
{
    switch (m_kind) {
    case kFeature:
        return m_feature->RefCount();
    case kEdge:
        return m_edge->RefCount();
    case kNode:
        return m_node->RefCount();
    case kSounding:
        return m_sounding->RefCount();
    case kAreas:
        return m_areas->RefCount();
    case kFace:
        return m_face->RefCount();
    case kNone:
        break;
    }
    // Outside the range of real counts, so a caller can tell an uncounted object from one with a
    // count of 0.
    return -1;
}

bool CCountedObject::SetCount(int32_t count) const
{
    switch (m_kind) {
    case kFeature:
        m_feature->SetRefCountForLoad(count);
        return true;
    case kEdge:
        SLoadedCountAccess<vc::CEdge>::Set(*m_edge, count);
        return true;
    case kNode:
        SLoadedCountAccess<vc::CNode>::Set(*m_node, count);
        return true;
    case kSounding:
        SLoadedCountAccess<CVector_Sounding>::Set(*m_sounding, count);
        return true;
    case kAreas:
        SLoadedCountAccess<CVector_Areas>::Set(*m_areas, count);
        return true;
    case kFace:
        SLoadedCountAccess<vc::CFace>::Set(*m_face, count);
        return true;
    case kNone:
        break;
    }
    // Nothing was stored: the object has no count.
    return false;
}

int32_t* CCountedObject::CountStorage() const
{
    switch (m_kind) {
    case kFeature:
        return SLoadedCountAccess<CFeature>::Storage(*m_feature);
    case kEdge:
        return SLoadedCountAccess<vc::CEdge>::Storage(*m_edge);
    case kNode:
        return SLoadedCountAccess<vc::CNode>::Storage(*m_node);
    case kSounding:
        return SLoadedCountAccess<CVector_Sounding>::Storage(*m_sounding);
    case kAreas:
        return SLoadedCountAccess<CVector_Areas>::Storage(*m_areas);
    case kFace:
        return SLoadedCountAccess<vc::CFace>::Storage(*m_face);
    case kNone:
        break;
    }
    // Callers must test for null, which stands for an object without a count.
    return nullptr;
}

void CCountedObject::Release() const
{
    switch (m_kind) {
    case kFeature:
        m_feature->Release();
        break;
    case kEdge:
        m_edge->Release();
        break;
    case kNode:
        m_node->Release();
        break;
    case kSounding:
        m_sounding->Release();
        break;
    case kAreas:
        m_areas->Release();
        break;
    case kFace:
        m_face->Release();
        break;
    case kNone:
        // With no count to drop, the object is deleted at once, whoever else may point to it.
        delete m_object;
        break;
    }
}

// Appends one entry per reference and never clears the list. An object held twice must appear
// twice, since the tally adds one for each entry.
void CCountedObject::CollectHeld(std::vector<const plat::mfc::CObject*>& held) const
{
    switch (m_kind) {
    case kFeature:
        m_feature->CollectHeld(held);
        break;
    case kAreas:
        for (const CVector_Area* face : m_areas->Faces())
            if (face)
                held.push_back(face);
        break;
    case kFace:
        // The kind also admits other vc::CFace classes; only a CVector_Area has its runs walked
        // here.
        if (AsCellClass<const CVector_Area>(m_face))
            for (const auto& run : m_face->Runs())
                if (const CVector_Edge* edge = AsCellClass<const CVector_Edge>(run.edge))
                    held.push_back(edge);
        break;
    case kEdge:
        // An edge that starts and ends at the same node lists that node twice, which gives it a
        // count of 2 from this edge alone.
        if (const auto* edge = AsCellClass<const CVector_Edge>(m_edge)) {
            if (const CVector_Point* start = AsCellClass<const CVector_Point>(edge->StartNode()))
                held.push_back(start);
            if (const CVector_Point* end = AsCellClass<const CVector_Point>(edge->EndNode()))
                held.push_back(end);
        }
        break;
    case kNode:
    case kSounding:
    case kNone:
        break;
    }
}

namespace {

// Keeps the order and length of the input, so index i means the same object in the counts as in
// the list. The pointers are dereferenced without a test and must not be null.
std::vector<CCountedObject> LoadedClassify(const std::vector<plat::mfc::CObject*>& objects)
{
    std::vector<CCountedObject> counted;
    counted.reserve(objects.size());
    for (plat::mfc::CObject* o : objects)
        counted.push_back(CCountedObject::Of(*o));
    return counted;
}

// The references held on each object by the others and by the extra
// holders, in the objects' order.
std::vector<int32_t> LoadedHolderCounts(const std::vector<CCountedObject>& objects,
                                        const std::vector<const plat::mfc::CObject*>& extra)
{
    std::unordered_map<const plat::mfc::CObject*, size_t> place;
    place.reserve(objects.size());
    // emplace keeps the first place of a repeated pointer, so its references gather there until
    // the last loop copies them to the other places.
    for (size_t i = 0; i < objects.size(); ++i)
        place.emplace(objects[i].Object(), i);
    std::vector<int32_t> counts(objects.size(), 0);
    const auto count = [&](const std::vector<const plat::mfc::CObject*>& held) {
        for (const plat::mfc::CObject* h : held) {
            const auto it = place.find(h);
            if (it != place.end()) // the shared "none" objects are nobody's to count
                ++counts[it->second];
        }
    };
    // Holders outside the list count like those in it, one for each entry.
    count(extra);
    std::vector<const plat::mfc::CObject*> held;
    for (const CCountedObject& o : objects) {
        // CollectHeld only appends, so leftovers from the previous object would be counted again.
        // Reusing the vector saves an allocation per object.
        held.clear();
        o.CollectHeld(held);
        count(held);
    }
    // An object listed twice is one object with one count.
    for (size_t i = 0; i < objects.size(); ++i)
        counts[i] = counts[place.at(objects[i].Object())];
    return counts;
}

} // namespace

int32_t GetObjectReferenceCount(const plat::mfc::CObject& object)
{
    return CCountedObject::Of(object).Count();
}

void SetObjectReferenceCount(plat::mfc::CObject& object, int32_t count)
{
    // An object without a count is left as it is; the result is not passed on.
    CCountedObject::Of(object).SetCount(count);
}

void CollectHeldObjects(const plat::mfc::CObject& object, std::vector<const plat::mfc::CObject*>& held)
{
    CCountedObject::Of(object).CollectHeld(held);
}

// Overwrites whatever counts the objects had. A node that starts two edges and ends a third gets
// 3, or 4 if it is also once in extra; an object nobody holds gets 0.
void SetLoadedReferenceCounts(const std::vector<plat::mfc::CObject*>& objects,
                              const std::vector<const plat::mfc::CObject*>& extra)
{
    const std::vector<CCountedObject> counted = LoadedClassify(objects);
    const std::vector<int32_t> counts = LoadedHolderCounts(counted, extra);
    for (size_t i = 0; i < counted.size(); ++i)
        counted[i].SetCount(counts[i]);
}

// Releases only the roots, the objects that no other in the list holds. The rest go when their
// holders let go of them, so deleting them here as well would free them twice.
void DiscardLoadedObjects(const std::vector<plat::mfc::CObject*>& objects)
{
    const std::vector<CCountedObject> counted = LoadedClassify(objects);
    const std::vector<int32_t> counts = LoadedHolderCounts(counted, {});
    // Points into counted, which must not grow or move while the roots are in use.
    std::vector<const CCountedObject*> roots;
    for (size_t i = 0; i < counted.size(); ++i) {
        const int32_t n = counts[i];
        if (n == 0)
            roots.push_back(&counted[i]);
        // A root gets the one reference that the Release below gives up. For an edge nobody holds
        // and its two separate nodes, the edge is set to 1 for that reason and each node to 1 for
        // the edge's hold.
        counted[i].SetCount(n == 0 ? 1 : n);
    }
    // Runs only once all counts are set, because a release can reach and free other objects in the
    // list.
    for (const CCountedObject* o : roots)
        o->Release();
}

} // namespace s57
