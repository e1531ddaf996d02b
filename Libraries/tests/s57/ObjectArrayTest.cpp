/*
 * Stores an array of object pointers in an archive and loads it back, to pin the stored count and
 * the sharing of repeated objects. The same bytes, changed or read as another class, must then
 * raise the archive exception that fits.
 */
#include <s57/cellfile/ObjectArray.h>

#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> WrittenPointArray(std::vector<s57::CVector_Point*> points)
{
    plat::mfc::CMemoryArchiveStream out;
    plat::mfc::CArchive ar(out, plat::mfc::CArchive::store);
    s57::SerializeObjectArray(ar, points);
    // Closed before the bytes are taken, so that nothing is left in the archive.
    ar.Close();
    return out.Bytes();
}

} // namespace

TEST(ObjectArray, OneRecordPerObjectAndTypedReads)
{
    vc::CRefPtr<s57::CVector_Point> a(new s57::CVector_Point(pvc::CGeoPos(1, 2)));
    vc::CRefPtr<s57::CVector_Point> b(new s57::CVector_Point(pvc::CGeoPos(3, 4)));
    // The first object is listed twice: three entries, but two objects to store.
    const auto bytes = WrittenPointArray({a.get(), b.get(), a.get()});
    EXPECT_EQ(bytes[0], 3); // int32 count, not the archive's 16-bit count form
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    {
        plat::mfc::CMemoryArchiveStream in(bytes);
        plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
        std::vector<s57::CVector_Point*> back;
        s57::SerializeObjectArray(ar, back);
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(back[0], back[2]); // written once, referred back to
        EXPECT_NE(back[0], back[1]);
        EXPECT_EQ(back[1]->Position(), pvc::CGeoPos(3, 4));
        EXPECT_EQ(ar.LoadedObjects().size(), 2u);
        // The loaded objects are the test's to delete. Going by this list and not by the array
        // frees the shared one once.
        for (auto* o : ar.LoadedObjects())
            delete o;
    }
    struct Bad {
        std::vector<uint8_t> bytes;
        bool asEdges;
        int cause;
    };
    // The count has its low byte first, so 03 00 00 7f asks for 0x7f000003 objects and the data
    // runs out.
    std::vector<uint8_t> forged = bytes;
    forged[3] = 0x7f;
    std::vector<uint8_t> negative = bytes;
    // The top bit makes the count negative, which is refused as a bad index.
    negative[3] = 0x80;
    const Bad bad[] = {{forged, false, plat::mfc::CArchiveException::endOfFile},
                       {negative, false, plat::mfc::CArchiveException::badIndex},
                       {bytes, true, plat::mfc::CArchiveException::badClass}};
    for (const auto& r : bad) {
        plat::mfc::CMemoryArchiveStream in(r.bytes);
        plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
        try {
            if (r.asEdges) {
                std::vector<s57::CVector_Edge*> edges;
                s57::SerializeObjectArray(ar, edges);
            } else {
                std::vector<s57::CVector_Point*> points;
                s57::SerializeObjectArray(ar, points);
            }
            ADD_FAILURE() << r.cause;
        } catch (const plat::mfc::CArchiveException& e) {
            EXPECT_EQ(e.m_cause, r.cause);
        }
        // Objects made before the exception still have to be deleted here.
        for (auto* o : ar.LoadedObjects())
            delete o;
    }
}
