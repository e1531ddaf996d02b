// What the SDK's load leaves in the process: the serialisable S-57 classes
// registered by name, the conditional procedure index, the colour token
// table, the empty idle interests, the shared empty filters and the display
// palette subject.
#include "preslib/LoadTimeObjects.h"

#include "preslib/ProcedureNames.h"
#include "senc/CellQuery.h"
#include "senc/ColourTokenTable.h"

#include <plat/Archive.h>
#include <qvx/InterestSubject.h>
#include <s57/model/Feature.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace load_time_objects_test {

TEST(LoadTimeObjects, SerialClassesRegisteredByNameWithSchemaOne)
{
    s57::LoadTimeObjects();
    for (const char* name : {"CCell", "CFeature_Area", "CFeature_Line", "CFeature_Point", "CFeature_Sounding",
                             "CFeature_NoGeo", "CVector_Areas", "CVector_Area", "CVector_Edge", "CVector_Point",
                             "CVector_Sounding"}) {
        const plat::mfc::CRuntimeClass* cls = plat::mfc::CRuntimeClass::FromName(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->m_wSchema, 1u) << name;
        EXPECT_NE(cls->m_pfnCreateObject, nullptr) << name;
    }
    // An archive that names a class recreates an object of it.
    plat::mfc::CMemoryArchiveStream out;
    {
        s57::CFeature_Sounding sounding;
        plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
        ar.WriteObject(&sounding);
        ar.Close();
    }
    plat::mfc::CMemoryArchiveStream in(out.Bytes());
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    std::unique_ptr<plat::mfc::CObject> read(ar.ReadObject());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetRuntimeClass()->m_lpszClassName, "CFeature_Sounding");
    EXPECT_NE(dynamic_cast<s57::CFeature_Sounding*>(read.get()), nullptr);
}

TEST(LoadTimeObjects, ConditionalProcedureIndex)
{
    const wchar_t* names[] = {
        L"CLRLIN01", L"DATCVR03", L"DEPARE03", L"DEPCNT03", L"LEGLIN01", L"LIGHTS06", L"OBSTRN07", L"OWNSHP02",
        L"PASTRK01", L"QUAPOS01", L"RESARE04", L"RESTRN01", L"SLCONS04", L"SOUNDG03", L"SYMINS02", L"TOPMAR01",
        L"TOPMAR02", L"VESSEL02", L"VRMEBL02", L"WRECKS05", L"aio___01", L"sdd___01", L"dismar01",
    };
    for (int number = 0; number < 23; ++number) {
        EXPECT_EQ(s57::ConditionalProcedureNumber(names[number]), number) << number;
        EXPECT_EQ(s57::ConditionalProcedureName(number), names[number]);
    }
    EXPECT_EQ(s57::LoadTimeObjects().ProcedureIndex().size(), 23u);
    // Exact, case-sensitive: anything else is 23.
    for (const wchar_t* other : {L"depare03", L"AIO___01", L"DEPARE0", L"DEPARE03 ", L"", L"DEPARE02"})
        EXPECT_EQ(s57::ConditionalProcedureNumber(other), 23) << std::wstring(other).size();
    EXPECT_EQ(s57::ConditionalProcedureName(23), L"");
    EXPECT_EQ(s57::ConditionalProcedureName(-1), L"");
}

TEST(LoadTimeObjects, ColourTokenTableHoldsItsBuiltInPairs)
{
    s57::LoadTimeObjects();
    // Numbers 20 to 100, one token each: the 81 built-in pairs. (A loaded
    // library, or another test, adds its tokens from 101 upward.)
    int named = 0;
    for (int number = -1; number <= 100; ++number)
        if (s57::ColourTokenName(number) != L"Unknown")
            ++named;
    EXPECT_EQ(named, 81);
    EXPECT_EQ(s57::ColourTokenFromName(L"TRNSP"), 20);
    EXPECT_EQ(s57::ColourTokenFromName(L"MARWH"), 89);
    EXPECT_EQ(s57::ColourTokenFromName(L"tidia"), 100);
}

class CCountingInterest : public s57::CIdleInterest {
public:
    explicit CCountingInterest(bool wantsMore) : m_wantsMore(wantsMore) {}
    bool OnIdle() override
    {
        ++calls;
        return m_wantsMore;
    }
    int calls = 0;

private:
    bool m_wantsMore;
};

TEST(LoadTimeObjects, IdleInterestsStartEmpty)
{
    s57::CLoadTimeObjects& objects = s57::LoadTimeObjects();
    EXPECT_TRUE(objects.IdleInterests().empty());
    EXPECT_FALSE(s57::RunIdleInterests());
    // The walk itself: the first that wants more time ends it.
    CCountingInterest wanting(true), done(false);
    objects.IdleInterests().insert(&done);
    EXPECT_FALSE(s57::RunIdleInterests());
    objects.IdleInterests().insert(&wanting);
    EXPECT_TRUE(s57::RunIdleInterests());
    objects.IdleInterests().clear();
    EXPECT_GE(done.calls, 1);
    EXPECT_EQ(wanting.calls, 1);
}

TEST(LoadTimeObjects, SharedObjectsAreOnePerProcess)
{
    s57::CLoadTimeObjects& objects = s57::LoadTimeObjects();
    EXPECT_EQ(&objects, &s57::LoadTimeObjects());
    // Two cell queries point at the same shared empty filters.
    s57::CCellQuery first, second;
    EXPECT_EQ(first.cellFilter, second.cellFilter);
    EXPECT_EQ(first.featureFilter, second.featureFilter);
    EXPECT_EQ(first.objectFilter, second.objectFilter);
    EXPECT_EQ(first.cellFilter, &s57::CCellQuery::EmptyCellFilter());
    EXPECT_TRUE(first.cellFilter->empty());
    EXPECT_TRUE(first.featureFilter->empty());
    // The display palette subject passes colours unchanged at palette 1.
    qvx::CInterestSubject_DisplayPaletteInterface* palette = qvx::CurrentDisplayPaletteSubject();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->TranslateColour(0x123456u), 0x123456u);
    const qvx::CPaletteRecord record = palette->GetPalette();
    EXPECT_EQ(record.palette, 1);
    EXPECT_EQ(record.factor1, 1.0);
    EXPECT_EQ(record.factor2, 1.0);
    // Eight distinct locks for the pools and the count of drawing lists, one
    // for the symbology generation.
    std::set<std::mutex*> locks{&objects.DrawingListCountLock(), &objects.SymbologyGenerationLock()};
    for (size_t kind = 0; kind < s57::kDrawObjectPoolCount; ++kind)
        locks.insert(&objects.DrawObjectPoolLock(kind));
    EXPECT_EQ(locks.size(), 9u);
    EXPECT_THROW(objects.DrawObjectPoolLock(s57::kDrawObjectPoolCount), std::out_of_range);
    std::lock_guard<std::mutex> guard(objects.DrawObjectPoolLock(3));
}

} // namespace load_time_objects_test
