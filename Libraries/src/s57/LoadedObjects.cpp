/*
 * Rebuilds the reference counts of cell objects that were created without counting, and disposes
 * of such objects when they are not to be kept. Both jobs first ask every object what it holds and
 * tally the answers per object. Setting, reading and releasing a count then go through chains of
 * dynamic_cast, because the counted types share no common counting base. A newly counted type has
 * to be added to each of those chains, and to CollectHeldObjects if it holds others.
 */
#include <s57/LoadedObjects.h>

#include <s57/Feature.h>
#include <s57/Vector_Areas.h>
#include <s57/Vector_Edge.h>
#include <s57/Vector_Point.h>
#include <s57/Vector_Sounding.h>

#include <unordered_map>

namespace s57 {
namespace {

// The count setter of a reference-count base, reached through a derived
// class (the base keeps it for loaders).
template <class T>
struct SLoadedCountAccess : vc::CReferenceCount<T> {
    // Naming the member through the derived struct satisfies protected access, while the resulting
    // pointer still belongs to the base and so applies to objects that are not of this struct.
    static void Set(vc::CReferenceCount<T>& object, int32_t count)
    {
        (object.*(&SLoadedCountAccess::RestoreRefCount))(count);
    }
};

// Sets the count of a cell object; false for an object without one.
bool LoadedSetCount(plat::mfc::CObject& object, int32_t count)
{
    if (auto* f = dynamic_cast<CFeature*>(&object)) {
        f->SetRefCountForLoad(count);
        return true;
    }
    if (auto* e = dynamic_cast<vc::CEdge*>(&object)) {
        SLoadedCountAccess<vc::CEdge>::Set(*e, count);
        return true;
    }
    if (auto* n = dynamic_cast<vc::CNode*>(&object)) {
        SLoadedCountAccess<vc::CNode>::Set(*n, count);
        return true;
    }
    if (auto* s = dynamic_cast<CVector_Sounding*>(&object)) {
        SLoadedCountAccess<CVector_Sounding>::Set(*s, count);
        return true;
    }
    if (auto* a = dynamic_cast<CVector_Areas*>(&object)) {
        SLoadedCountAccess<CVector_Areas>::Set(*a, count);
        return true;
    }
    if (auto* face = dynamic_cast<vc::CFace*>(&object)) {
        SLoadedCountAccess<vc::CFace>::Set(*face, count);
        return true;
    }
    return false;
}

// Releases one reference (count 1 set before: deletes through its base).
void LoadedRelease(plat::mfc::CObject& object)
{
    if (auto* f = dynamic_cast<CFeature*>(&object))
        f->Release();
    else if (auto* e = dynamic_cast<vc::CEdge*>(&object))
        e->Release();
    else if (auto* n = dynamic_cast<vc::CNode*>(&object))
        n->Release();
    else if (auto* s = dynamic_cast<CVector_Sounding*>(&object))
        s->Release();
    else if (auto* a = dynamic_cast<CVector_Areas*>(&object))
        a->Release();
    else if (auto* face = dynamic_cast<vc::CFace*>(&object))
        face->Release();
    else
        delete &object;
}

std::unordered_map<const plat::mfc::CObject*, int32_t>
LoadedHolderCounts(const std::vector<plat::mfc::CObject*>& objects, const std::vector<const plat::mfc::CObject*>& extra)
{
    std::unordered_map<const plat::mfc::CObject*, int32_t> counts;
    // Every listed object starts at 0, so the callers' counts.at never throws, even for objects
    // nobody holds.
    for (const plat::mfc::CObject* o : objects)
        counts.emplace(o, 0);
    std::vector<const plat::mfc::CObject*> held = extra;
    // One entry is added per holding, and repeats matter: an edge that starts and ends at the same
    // point adds that point twice and gives it a count of 2. An object should be listed once,
    // since a second listing would collect its holdings again.
    for (const plat::mfc::CObject* o : objects)
        CollectHeldObjects(*o, held);
    for (const plat::mfc::CObject* h : held) {
        const auto it = counts.find(h);
        if (it != counts.end()) // the shared "none" objects are nobody's to count
            ++it->second;
    }
    return counts;
}

} // namespace

int32_t GetObjectReferenceCount(const plat::mfc::CObject& object)
{
    if (const auto* f = dynamic_cast<const CFeature*>(&object))
        return f->RefCount();
    if (const auto* e = dynamic_cast<const vc::CEdge*>(&object))
        return e->RefCount();
    if (const auto* n = dynamic_cast<const vc::CNode*>(&object))
        return n->RefCount();
    if (const auto* s = dynamic_cast<const CVector_Sounding*>(&object))
        return s->RefCount();
    if (const auto* a = dynamic_cast<const CVector_Areas*>(&object))
        return a->RefCount();
    if (const auto* face = dynamic_cast<const vc::CFace*>(&object))
        return face->RefCount();
    // -1 marks an object without a count, distinct from a real count of 0.
    return -1;
}

void SetObjectReferenceCount(plat::mfc::CObject& object, int32_t count)
{
    LoadedSetCount(object, count);
}

// Appends to held without clearing it, which lets the tally gather all objects into one list.
// Points and soundings match no branch and add nothing.
void CollectHeldObjects(const plat::mfc::CObject& object, std::vector<const plat::mfc::CObject*>& held)
{
    if (const auto* f = dynamic_cast<const CFeature*>(&object)) {
        f->CollectHeld(held);
    } else if (const auto* areas = dynamic_cast<const CVector_Areas*>(&object)) {
        for (const CVector_Area* face : areas->Faces())
            if (face)
                held.push_back(face);
    } else if (const auto* face = dynamic_cast<const CVector_Area*>(&object)) {
        // An edge used by several runs is added once for each of them.
        for (const auto& run : face->Runs())
            if (const auto* edge = dynamic_cast<const CVector_Edge*>(run.edge))
                held.push_back(edge);
    } else if (const auto* edge = dynamic_cast<const CVector_Edge*>(&object)) {
        if (const CVector_Point* start = edge->StartPoint())
            held.push_back(start);
        if (const CVector_Point* end = edge->EndPoint())
            held.push_back(end);
    }
}

// Each entry in extra stands for one more holder outside the list. A point shared by two edges and
// named once in extra gets 3. Objects without any holder get 0 and are not deleted here.
void SetLoadedReferenceCounts(const std::vector<plat::mfc::CObject*>& objects,
                              const std::vector<const plat::mfc::CObject*>& extra)
{
    const auto counts = LoadedHolderCounts(objects, extra);
    for (plat::mfc::CObject* o : objects)
        LoadedSetCount(*o, counts.at(o));
}

// Only objects that no listed object holds are released directly; the rest go when their last
// holder lets go. For one edge with two different end points, the edge has 0 holders, is set to 1
// and becomes the root, while each point keeps 1 for the edge to release.
void DiscardLoadedObjects(const std::vector<plat::mfc::CObject*>& objects)
{
    const auto counts = LoadedHolderCounts(objects, {});
    std::vector<plat::mfc::CObject*> roots;
    for (plat::mfc::CObject* o : objects) {
        const int32_t n = counts.at(o);
        if (n == 0)
            roots.push_back(o);
        LoadedSetCount(*o, n == 0 ? 1 : n);
    }
    // Releasing waits until every count is set, because a release can delete other listed objects
    // that the loop above would still have to touch.
    for (plat::mfc::CObject* o : roots)
        LoadedRelease(*o);
}

} // namespace s57
