// The reference counts of cell objects read from a cell file. A file's
// stored counts are only what its writer held, and a damaged or forged file
// can claim anything, so a loaded cell counts the references really held
// among the objects it read (plus its own arrays') instead, and a failed
// read deletes what it made by those counts: every object once, nothing
// left over.
#pragma once

#include <plat/Archive.h>

namespace vc {
class CEdge;
class CFace;
class CNode;
} // namespace vc

#include <cstdint>
#include <vector>

namespace s57 {

class CFeature;
class CVector_Areas;
class CVector_Sounding;

// A cell object with its counted class found once: the counted classes are
// reached from plat::mfc::CObject by cross-casts, too costly to repeat for
// every reference on cells of a million objects.
class CCountedObject {
public:
    static CCountedObject Of(const plat::mfc::CObject& object);
    plat::mfc::CObject* Object() const { return m_object; }
    bool HasCount() const { return m_kind != kNone; }
    // -1 for an object without a count.
    int32_t Count() const;
    // False (and nothing done) for an object without a count.
    bool SetCount(int32_t count) const;
    // Where the count is kept (null without one), for a walk that tallies
    // references on several threads at once.
    int32_t* CountStorage() const;
    // Releases one reference; an object without a count is deleted.
    void Release() const;
    // The objects it holds one reference on each (features: slaves and
    // vectors; rings: faces; faces: edges; edges: nodes).
    void CollectHeld(std::vector<const plat::mfc::CObject*>& held) const;

private:
    enum EKind : uint8_t { kNone, kFeature, kEdge, kNode, kSounding, kAreas, kFace };
    plat::mfc::CObject* m_object = nullptr;
    EKind m_kind = kNone;
    union {
        CFeature* m_feature = nullptr;
        vc::CEdge* m_edge;
        vc::CNode* m_node;
        CVector_Sounding* m_sounding;
        CVector_Areas* m_areas;
        vc::CFace* m_face;
    };
};

// The objects a loaded cell object holds one reference on each (features:
// slaves and vectors; rings: faces; faces: edges; edges: nodes).
void CollectHeldObjects(const plat::mfc::CObject& object, std::vector<const plat::mfc::CObject*>& held);

// Sets each object's count to the number of references held on it by the
// objects and by the extra holders listed (an object once per reference).
void SetLoadedReferenceCounts(const std::vector<plat::mfc::CObject*>& objects,
                              const std::vector<const plat::mfc::CObject*>& extra);

// The reference count of a cell object (-1 for an object without one), and
// setting it (nothing for such an object).
int32_t GetObjectReferenceCount(const plat::mfc::CObject& object);
void SetObjectReferenceCount(plat::mfc::CObject& object, int32_t count);

// Deletes every object of a load (CArchive::LoadedObjects()), each once:
// the counts are set to the references held among them, then the objects
// nothing holds are released, which releases the rest in turn.
void DiscardLoadedObjects(const std::vector<plat::mfc::CObject*>& objects);

} // namespace s57
