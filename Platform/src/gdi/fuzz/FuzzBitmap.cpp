// Fuzz entry point of image decoding: the input is an encoded picture (PNG,
// or any format the image library knows) as a file or resource holds it.
// A picture that decodes is read at its corners; one that is refused must be
// refused before memory is sized by what its header claims.
#include "plat/gdi/Bitmap.h"

#include <cstddef>
#include <cstdint>

extern "C" int QvFuzzBitmap(const uint8_t* data, size_t size)
{
  plat::gdi::Status status {};
  const auto bitmap = plat::gdi::Bitmap::FromEncoded(data, size, status);
  if (!bitmap)
    return 0;
  plat::gdi::ARGB colour = 0;
  for (const int y : {0, bitmap->Height() - 1})
    for (const int x : {0, bitmap->Width() - 1})
      bitmap->GetPixel(x, y, colour);
  return 0;
}

#ifdef QV_FUZZ_BITMAP
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return QvFuzzBitmap(data, size);
}
#endif
