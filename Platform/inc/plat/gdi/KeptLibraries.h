// The drawing libraries the stand-in is built on, kept in the process once a
// module that draws is loaded. A library loaded at run time (the SDK in its
// client) brings them in with it, and unloading it would unload them too:
// pixman makes its implementation tables when it is loaded and frees them
// never, cairo keeps its static caches until the process ends, so each load
// and unload of such a module would lose that memory, and neither library is
// made to be unloaded and loaded again within one process.
#pragma once

namespace plat::gdi {

// Marks the drawing libraries already in the process as never to be
// unloaded. True when every one of them is held so. Safe to call again and
// from any thread.
bool KeepDrawingLibrariesLoaded();

} // namespace plat::gdi
