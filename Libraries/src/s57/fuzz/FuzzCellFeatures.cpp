// Fuzz entry point of the cell file's feature records and the feature
// spatial index record: arbitrary bytes read as an archive holding a count,
// that many feature objects of any kind (with their slaves, edges, rings,
// points and soundings), then the index record bound to the features read.
// Every failure must be one of the archive's own exceptions. What was read
// is queried with every kind, dumped and written again, so that a record
// accepted in a state the readers cannot handle shows up here. The library's
// test program already has an entry point under the libFuzzer name, so this
// one has its own name.
#include <s57/model/Feature.h>
#include <s57/model/FeatureSpatialIndex.h>
#include <s57/cellfile/LoadedObjects.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

extern "C" int QvFuzzCellFeatures(const uint8_t* data, size_t size)
{
    plat::mfc::CMemoryArchiveStream in(std::vector<uint8_t>(data, data + size));
    plat::mfc::CArchive ar(in, plat::mfc::CArchive::load);
    try {
        uint8_t count = 0;
        ar >> count;
        std::vector<s57::CFeature*> features;
        for (uint8_t i = 0; i < count; ++i)
            if (auto* f = static_cast<s57::CFeature*>(ar.ReadObject(s57::CFeature::RuntimeClass())))
                features.push_back(f);
        s57::CFeatureSpatialIndex index;
        index.Serialize(ar, features);
        size_t seen = 0;
        for (int kind = 0; kind <= 5; ++kind) {
            for (const pvc::CGeoRect& q : {pvc::CGeoRect::WholeWorld(), index.IndexRect(), index.NodeRect(2)})
                for (s57::CFeatureSpatialIndex::CFeatureIterator it(index, q, kind); it.Next();)
                    seen += it.Current()->Geometry() != s57::FG_Unknown;
        }
        std::wostringstream text;
        plat::mfc::CMemoryArchiveStream out;
        plat::mfc::CArchive store(out, plat::mfc::CArchive::store);
        for (const s57::CFeature* f : features) {
            f->Dump(text, 1, 0xFF);
            store.WriteObject(f);
        }
        index.Serialize(store, features);
        store.Close();
        text << seen;
    } catch (const plat::mfc::CException&) {
    }
    // Every object the archive made, also before a failure, once each.
    s57::DiscardLoadedObjects(ar.LoadedObjects());
    return 0;
}

#ifdef QV_FUZZ_CELL_FEATURES
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QvFuzzCellFeatures(data, size);
}
#endif
