// The text identities of the raster stores' stub data (countries,
// producers, datums, units and projection texts): an index into the one
// process-wide list of distinct texts, set by its text and archived as the
// text.
#pragma once

#include <qvx/PooledText.h>

namespace dag {

using CHorDatumIdentity = ::CPooledText;

} // namespace dag
