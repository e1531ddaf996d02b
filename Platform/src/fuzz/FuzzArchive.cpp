// Fuzz entry point of archive loading: the input is an archive of objects,
// read one object after another as a loader of a stored model reads it, to
// the end of the input or the first failure. The one object class is a node
// that holds a value, a text, a count of texts and a child object, so that
// nesting, back-references, both text forms and counts are all reached.
// Whatever was created is deleted afterwards, as a caller discarding a
// failed load does.
#include "plat/Archive.h"
#include "plat/MfcException.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::mfc::fuzz {

class CFuzzArchiveNode : public CObject {
  PLAT_DECLARE_SERIAL(CFuzzArchiveNode)
public:
  int32_t value = 0;
  std::wstring text;
  std::vector<std::wstring> more;
  CObject* child = nullptr;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << value << text;
      ar.WriteCount(more.size());
      for (const auto& t : more) ar << t;
      ar << child;
      return;
    }
    ar >> value >> text;
    const uint64_t n = ar.ReadCount();
    // The count is never trusted for an allocation: texts are read one by
    // one and the input runs out first.
    for (uint64_t i = 0; i < n; ++i) more.push_back(ar.ReadStringW());
    ar >> child;
  }
};
PLAT_IMPLEMENT_SERIAL(CFuzzArchiveNode, CObject, 1)

} // namespace plat::mfc::fuzz

extern "C" int QvFuzzArchive(const uint8_t* data, size_t size)
{
  using namespace plat::mfc;
  CMemoryArchiveStream stream(std::vector<uint8_t>(data, data + size));
  CArchive ar(stream, CArchive::load);
  try {
    for (int objects = 0; objects < 64 && stream.Position() < size; ++objects) ar.ReadObject();
  } catch (const CException&) {
  }
  for (CObject* o : ar.LoadedObjects()) delete o;
  return 0;
}

#ifdef QV_FUZZ_ARCHIVE
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return QvFuzzArchive(data, size);
}
#endif
