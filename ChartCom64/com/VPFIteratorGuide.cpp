/*
 * Lets COM clients walk databases, libraries and coverages and switch their use flags, while the
 * guide underneath is rebuilt as the store changes. Store changes arrive in CImpl::OnPublished,
 * which updates the guide and then publishes; client calls arrive in the use classes, which look
 * their entry up by name in the same state. GuideItem and GuideNewEnum make the use objects for
 * all levels, which differ only in the map, interface and name field passed. CVPFIteratorGuide
 * must discard a state it lets go of, because use objects can keep that state alive.
 */
#include "com/VPFIteratorGuide.h"

#include "com/Collections.h"
#include "com/GeoRect.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/com/Variant.h>

#include <new>
#include <vector>

namespace chartcom {

using namespace plat::com;

namespace {

constexpr const wchar_t* kGuideUnit = L"VPFIteratorGuide.cpp";
constexpr int kGuideLineRebuild = 200;

// The items an enumerator hands out: its own array, kept by the enumerator.
class CGuideEnumItems final : public IUnknown {
public:
    ~CGuideEnumItems()
    {
        // The array owns one reference to each item, taken over from MakeGuideUse, and gives it
        // back here.
        for (IDispatch* item : items)
            if (item)
                item->Release();
    }
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (!SameGuid(iid, IID_IUnknown)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    std::vector<IDispatch*> items;

private:
    // Starts at zero, so the maker must take a reference before anything releases one;
    // GuideNewEnum does so with a CComPtr.
    uint32_t m_refs = 0;
};

using GuideEnumerator = atlx::CEnumOnContainer<std::vector<IDispatch*>, atlx::CCollectionCopyInterfacePtr<IDispatch>>;

// The 1-based position of a collection's Item index: false for a VARIANT
// that is no number and for a position outside 1 to count.
bool GuideItemPosition(const VARIANT& index, size_t count, size_t& position)
{
    VARIANT number;
    VariantInit(&number);
    // Converting first also admits other forms of a number, such as a 16-bit integer or the text
    // "2". The result is a plain integer that owns nothing, so it needs no VariantClear.
    if (FAILED(VariantChangeType(&number, &index, 0, VT_I4)))
        return false;
    // With a count of 3, positions 1 to 3 pass while 0 and 4 fail; a count of 0 refuses every
    // index. Testing the lower end first keeps negative numbers away from the unsigned cast.
    if (number.lVal < 1 || size_t(number.lVal) > count)
        return false;
    position = size_t(number.lVal);
    return true;
}

// A new use object of class T for the entry, one reference for the caller.
template <class T, class Itf>
HRESULT MakeGuideUse(const GUID& iid, SVPFGuideEntry entry, Itf** made)
{
    Itf* created = nullptr;
    // iid must be the identifier of Itf, because the pointer is written through a void** and then
    // used as an Itf.
    const HRESULT hr = T::CreateNotAggregated(nullptr, iid, reinterpret_cast<void**>(&created));
    if (FAILED(hr))
        return hr;
    // The downcast holds because the object was just made as a T. The entry is set before the
    // pointer is handed out, so the caller never receives a use object without its names.
    static_cast<T*>(created)->SetEntry(std::move(entry));
    *made = created;
    return S_OK;
}

// Item of a guide level: the use object of the entry at the position of the
// map (name order), its names those of parent and the entry's key.
template <class T, class Itf, class Map, class Name>
HRESULT GuideItem(const Map* map, const VARIANT& index, const GUID& iid, const SVPFGuideEntry& parent, Name name,
                  Itf** item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    size_t position = 0;
    // A null map, meaning no state or a vanished parent, counts as empty, so any index is then
    // refused.
    if (!GuideItemPosition(index, map ? map->size() : 0, position))
        return E_INVALIDARG;
    auto entry = map->begin();
    // Position 2 among the keys "a", "b" and "c" moves one step from the start and lands on "b".
    std::advance(entry, position - 1);
    // Copying the parent carries over the guide state and the names of the levels above; name then
    // picks the one field this level adds.
    SVPFGuideEntry child = parent;
    name(child) = entry->first;
    return MakeGuideUse<T>(iid, std::move(child), item);
}

// _NewEnum of a guide level: one new use object per entry in name order, in
// an array of the enumerator's own.
template <class T, class Itf, class Map, class Name>
HRESULT GuideNewEnum(const Map* map, const GUID& iid, const SVPFGuideEntry& parent, Name name,
                         IUnknown** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    // Holds the array until the enumerator has it. On an early return this reference is the last
    // one, so the items already made are released with the array.
    CComPtr<CGuideEnumItems> items(new (std::nothrow) CGuideEnumItems());
    if (!items)
        return E_OUTOFMEMORY;
    // Unlike GuideItem, a null map is no error here: the client gets an enumerator over nothing.
    // The list is fixed at this point, so a later rebuild does not change what is enumerated.
    if (map) {
        for (const auto& entry : *map) {
            SVPFGuideEntry child = parent;
            name(child) = entry.first;
            Itf* made = nullptr;
            const HRESULT hr = MakeGuideUse<T>(iid, std::move(child), &made);
            if (FAILED(hr))
                return hr;
            items->items.push_back(made);
        }
    }
    // The enumerator reads the array by address after this function has returned, so it is also
    // given the object that owns the array.
    auto* created = new (std::nothrow) GuideEnumerator(items.Get(), &items->items);
    if (!created)
        return E_OUTOFMEMORY;
    created->AddRef();
    *enumerator = created;
    return S_OK;
}

HRESULT GuideCount(size_t count, int32_t* out)
{
    if (!out)
        return E_POINTER;
    *out = static_cast<int32_t>(count);
    return S_OK;
}

HRESULT GuideText(const std::wstring& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = ToBstr(text);
    return S_OK;
}

// Use is any of the three guide entry types; null stands for a vanished entry and reads as not in
// use.
template <class Use>
HRESULT GuideGetUse(const Use* use, VARIANT_BOOL* out)
{
    if (!out)
        return E_POINTER;
    *out = use && use->IsUsed() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// A vanished entry takes no put.
template <class Use>
HRESULT GuidePutUse(Use* use, VARIANT_BOOL value)
{
    // Any non-zero value switches the flag on, so a client passing 1 gets the same result as with
    // VARIANT_TRUE, which is -1.
    if (use)
        use->SetUsed(value != 0);
    return S_OK;
}

// These three pick the name field that GuideItem and GuideNewEnum fill in for a child entry, one
// for each level.
std::wstring& DatabaseName(SVPFGuideEntry& entry) { return entry.database; }
std::wstring& LibraryName(SVPFGuideEntry& entry) { return entry.library; }
std::wstring& CoverageName(SVPFGuideEntry& entry) { return entry.coverage; }

// Guide() returns a reference, so it needs a lasting object to refer to while there is no state.
const vpf::CIteratorGuide kEmptyGuide;

} // namespace

// --- the guide state

CVPFIteratorGuide::CImpl::CImpl(std::shared_ptr<vpf::CVenc> venc)
    : m_venc(std::move(venc)), m_guide(*m_venc, vpf::CUsePolicy())
{
    // Subscribing comes last, so a notification finds a finished guide, and a guide that fails to
    // build leaves no subscription behind. venc was moved from above, hence m_venc, which must not
    // be null.
    m_venc->Subscribe(this);
}

CVPFIteratorGuide::CImpl::~CImpl() { Leave(); }

void CVPFIteratorGuide::CImpl::Leave()
{
    // Makes a second call harmless: the destructor calls this again after Discard.
    if (!m_venc)
        return;
    // Unsubscribing must come before the reset, which may drop the last reference to the VENC.
    m_venc->Unsubscribe(this);
    m_venc.reset();
}

void CVPFIteratorGuide::CImpl::Discard()
{
    // Set first, so that a notification arriving from here on returns at once from OnPublished
    // instead of refilling the guide.
    m_discarded = true;
    Leave();
    // Use objects may still hold this state; with the guide empty their lookups return null and
    // they behave as vanished.
    m_guide.Clear();
}

void CVPFIteratorGuide::CImpl::OnPublished(vpf::CVenc& venc)
{
    if (m_discarded)
        return;
    const int32_t change = venc.ChangeState();
    // No Unsubscribe is made on the old VENC, since the subscription has already moved. m_venc
    // must follow it, because Leave later unsubscribes from whatever m_venc holds.
    if (change == vpf::CVenc::CS_TakenOver && &venc != m_venc.get()) {
        // The subscription came over to this VENC: hold it instead of the
        // one it left.
        if (std::shared_ptr<vpf::CVenc> taking = venc.weak_from_this().lock())
            m_venc = std::move(taking);
    }
    if (change == vpf::CVenc::CS_Changed || change == vpf::CVenc::CS_TakenOver) {
        // A guide that cannot be read now keeps its entries; the next
        // change tries again.
        try {
            env::Guarded(kGuideUnit, kGuideLineRebuild, [&] {
                // The old guide is passed in as the source of the use flags. The new one is built
                // completely before the assignment, so an exception while building leaves m_guide
                // as it was.
                m_guide = vpf::CIteratorGuide(venc, m_guide, vpf::CUsePolicy());
            });
        } catch (const env::CExceptionBase&) {
            env::TakeContextTrail(env::ThreadContextTrail());
        }
    } else if (change == vpf::CVenc::CS_Closing) {
        // Only the guide is emptied; the reference to the VENC stays until Leave.
        m_guide.Clear();
    }
    // Set before publishing, so an observer that asks IsChanged from its callback already gets
    // true.
    m_changed = true;
    // A subscriber may let go of the last reference to this state: nothing
    // of it is touched after the publication.
    Publish();
}

// --- the guide object

CVPFIteratorGuide::~CVPFIteratorGuide()
{
    // Dropping the pointer alone would not end the state, since use objects share it; it would
    // stay subscribed and keep answering with live entries.
    if (m_state)
        m_state->Discard();
}

void CVPFIteratorGuide::SetState(std::shared_ptr<CImpl> state)
{
    // The new state is in place before the old one is discarded, so Guide() never returns the
    // emptied guide in between.
    std::shared_ptr<CImpl> previous = std::exchange(m_state, std::move(state));
    // Setting the state already held must not discard it.
    if (previous && previous != m_state)
        previous->Discard();
}

const vpf::CIteratorGuide& CVPFIteratorGuide::Guide() const { return m_state ? m_state->Guide() : kEmptyGuide; }

bool CVPFIteratorGuide::IsChanged() const
{
    const vpf::CIteratorGuide& guide = Guide();
    // The state's flag is set only by VENC notifications. A client's put_Use changes the guide
    // without it, so that kind of change can show only in the comparison with the snapshot.
    return (m_state && m_state->IsChanged()) || guide.Databases().size() != m_snapshot.Databases().size() ||
           !(guide == m_snapshot);
}

void CVPFIteratorGuide::TakeSnapshot()
{
    // Copy and flag go together, as IsChanged tests both: a fresh copy with the flag left set
    // would still report a change.
    m_snapshot = Guide();
    if (m_state)
        m_state->ClearChanged();
}

SVPFGuideEntry CVPFIteratorGuide::RootEntry() const
{
    SVPFGuideEntry entry;
    // The names stay empty; GuideItem or GuideNewEnum adds the database name to its copy.
    entry.state = m_state;
    return entry;
}

HRESULT CVPFIteratorGuide::get_Item(VARIANT index, IVPFIteratorGuide_DatabaseUse** item)
{
    return GuideItem<CVPFIteratorGuide_DatabaseUse>(m_state ? &m_state->Guide().Databases() : nullptr, index,
                                                    IID_IVPFIteratorGuide_DatabaseUse, RootEntry(),
                                                    DatabaseName, item);
}

HRESULT CVPFIteratorGuide::get_Count(int32_t* count) { return GuideCount(Guide().Databases().size(), count); }

HRESULT CVPFIteratorGuide::get__NewEnum(IUnknown** enumerator)
{
    return GuideNewEnum<CVPFIteratorGuide_DatabaseUse, IVPFIteratorGuide_DatabaseUse>(
        m_state ? &m_state->Guide().Databases() : nullptr, IID_IVPFIteratorGuide_DatabaseUse,
        RootEntry(), DatabaseName, enumerator);
}

// --- entries

vpf::CIteratorGuide::CDatabaseUse* SVPFGuideEntry::Database() const
{
    // The pointer leads into the live guide and may dangle after a rebuild, so callers use it
    // within one call and look it up again next time.
    return state ? state->Guide().FindDatabase(database) : nullptr;
}

vpf::CIteratorGuide::CLibraryUse* SVPFGuideEntry::Library() const
{
    // The full path is needed, because two databases may have libraries of the same name.
    return state ? state->Guide().FindLibrary(database, library) : nullptr;
}

vpf::CIteratorGuide::CCoverageUse* SVPFGuideEntry::Coverage() const
{
    return state ? state->Guide().FindCoverage(database, library, coverage) : nullptr;
}

// --- database use

HRESULT CVPFIteratorGuide_DatabaseUse::get_Item(VARIANT index, IVPFIteratorGuide_LibraryUse** item)
{
    const auto* use = m_entry.Database();
    return GuideItem<CVPFIteratorGuide_LibraryUse>(use ? &use->Libraries() : nullptr, index,
                                                   IID_IVPFIteratorGuide_LibraryUse, m_entry, LibraryName, item);
}

HRESULT CVPFIteratorGuide_DatabaseUse::get_Count(int32_t* count)
{
    const auto* use = m_entry.Database();
    return GuideCount(use ? use->Libraries().size() : 0, count);
}

// Answered from the stored name without a lookup, so it still works after the entry has vanished.
HRESULT CVPFIteratorGuide_DatabaseUse::get_Name(BSTR* name) { return GuideText(m_entry.database, name); }

HRESULT CVPFIteratorGuide_DatabaseUse::get__NewEnum(IUnknown** enumerator)
{
    const auto* use = m_entry.Database();
    return GuideNewEnum<CVPFIteratorGuide_LibraryUse, IVPFIteratorGuide_LibraryUse>(
        use ? &use->Libraries() : nullptr, IID_IVPFIteratorGuide_LibraryUse, m_entry, LibraryName, enumerator);
}

HRESULT CVPFIteratorGuide_DatabaseUse::get_Use(VARIANT_BOOL* use) { return GuideGetUse(m_entry.Database(), use); }

HRESULT CVPFIteratorGuide_DatabaseUse::put_Use(VARIANT_BOOL use) { return GuidePutUse(m_entry.Database(), use); }

// --- library use

HRESULT CVPFIteratorGuide_LibraryUse::get_Item(VARIANT index, IVPFIteratorGuide_CoverageUse** item)
{
    const auto* use = m_entry.Library();
    // The child takes its database and library names from m_entry and gains the coverage name.
    return GuideItem<CVPFIteratorGuide_CoverageUse>(use ? &use->Coverages() : nullptr, index,
                                                    IID_IVPFIteratorGuide_CoverageUse, m_entry, CoverageName, item);
}

HRESULT CVPFIteratorGuide_LibraryUse::get_Count(int32_t* count)
{
    const auto* use = m_entry.Library();
    return GuideCount(use ? use->Coverages().size() : 0, count);
}

HRESULT CVPFIteratorGuide_LibraryUse::get_Name(BSTR* name) { return GuideText(m_entry.library, name); }

HRESULT CVPFIteratorGuide_LibraryUse::get__NewEnum(IUnknown** enumerator)
{
    const auto* use = m_entry.Library();
    return GuideNewEnum<CVPFIteratorGuide_CoverageUse, IVPFIteratorGuide_CoverageUse>(
        use ? &use->Coverages() : nullptr, IID_IVPFIteratorGuide_CoverageUse, m_entry, CoverageName, enumerator);
}

HRESULT CVPFIteratorGuide_LibraryUse::get_Use(VARIANT_BOOL* use) { return GuideGetUse(m_entry.Library(), use); }

HRESULT CVPFIteratorGuide_LibraryUse::put_Use(VARIANT_BOOL use) { return GuidePutUse(m_entry.Library(), use); }

HRESULT CVPFIteratorGuide_LibraryUse::get_Extent(IGeoRect** extent)
{
    if (!extent)
        return E_POINTER;
    *extent = nullptr;
    const auto* use = m_entry.Library();
    // Two cases lead to the empty rectangle: the entry has vanished, or it has no library object
    // behind it.
    const vpf::CLibrary* library = use ? use->Object() : nullptr;
    return CGeoRect::CreateFromRect(library ? library->Extent() : pvc::CGeoRect(), extent);
}

// --- coverage use

HRESULT CVPFIteratorGuide_CoverageUse::get_Name(BSTR* name) { return GuideText(m_entry.coverage, name); }

HRESULT CVPFIteratorGuide_CoverageUse::get_Description(BSTR* description)
{
    const auto* use = m_entry.Coverage();
    // A vanished coverage gives an empty text and S_OK, not an error.
    return GuideText(use ? use->Description() : std::wstring(), description);
}

HRESULT CVPFIteratorGuide_CoverageUse::get_Use(VARIANT_BOOL* use) { return GuideGetUse(m_entry.Coverage(), use); }

HRESULT CVPFIteratorGuide_CoverageUse::put_Use(VARIANT_BOOL use) { return GuidePutUse(m_entry.Coverage(), use); }

HRESULT CVPFIteratorGuide_CoverageUse::get_TopologicalLevel(int32_t* level)
{
    if (!level)
        return E_POINTER;
    // Topology levels in VPF start at 0, so -1 cannot be mistaken for a real level.
    const auto* use = m_entry.Coverage();
    *level = use ? use->Level() : -1;
    return S_OK;
}

} // namespace chartcom
