// The objects the SDK creates while it loads, before any client call: the
// one initialiser of the process. It builds the static tables, references
// the serialisable S-57 classes (so their registrations are linked in and a
// SENC's archives can recreate them by name), touches the process-wide
// singletons of the layers below in a fixed order, and owns the objects of
// its own subsystems: the display palette subject, the idle interest set,
// the draw object pool locks, the symbology generation lock and the
// conditional procedure name index.
//
// The initialiser is made on the first entry into the SDK (LoadTimeObjects)
// and destroyed when the SDK is unloaded: its own objects in reverse order
// of creation, then the singletons it touched, in reverse order of theirs;
// those the lower layers keep for the whole run go last, once the host has
// asked whether it may unload the SDK (plat/KeptObjects.h). Everything it
// holds is read-only after loading except the locks and what they guard.
//
// An object of a later part of the SDK joins the initialiser at its place
// in the order below.
#pragma once

#include "preslib/ProcedureNames.h"

#include <array>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CInterestSubject_DisplayPalette_Dummy;

namespace s57 {

// An object that wants time when the client's message loop is idle. The
// base neither registers nor unregisters itself.
class CIdleInterest {
public:
  virtual ~CIdleInterest() = default;
  // True when it wants more idle time.
  virtual bool OnIdle() = 0;
};

using IdleInterestSet = std::set<CIdleInterest*>;

// The draw object kinds of a drawing list, each with its pool.
inline constexpr size_t kDrawObjectPoolCount = 7;

class CLoadTimeObjects {
public:
  CLoadTimeObjects();
  ~CLoadTimeObjects();
  CLoadTimeObjects(const CLoadTimeObjects&) = delete;
  CLoadTimeObjects& operator=(const CLoadTimeObjects&) = delete;

  // What was made or touched, in the order of making, one name each.
  const std::vector<std::wstring>& Created() const { return m_created; }

  // Created empty; nothing in the SDK adds to it.
  IdleInterestSet& IdleInterests() { return m_idleInterests; }
  // The locks of the seven draw object pools (fills, edge lines, lines,
  // symbols, sounding symbols, numbers, texts) and of the count of drawing
  // lists.
  std::mutex& DrawObjectPoolLock(size_t kind) { return m_drawObjectPoolLocks.at(kind); }
  std::mutex& DrawingListCountLock() { return m_drawingListCountLock; }
  // The lock of the symbology look-up tables' generation counter.
  std::mutex& SymbologyGenerationLock() { return m_symbologyGenerationLock; }
  const ConditionalProcedureIndex& ProcedureIndex() const { return m_procedureIndex; }

private:
  void Note(const wchar_t* name) { m_created.emplace_back(name); }

  // Declared in the order of making, so they go in reverse.
  std::vector<std::wstring> m_created;
  std::unique_ptr<CInterestSubject_DisplayPalette_Dummy> m_displayPalette;
  IdleInterestSet m_idleInterests;
  std::array<std::mutex, kDrawObjectPoolCount> m_drawObjectPoolLocks;
  std::mutex m_drawingListCountLock;
  std::mutex m_symbologyGenerationLock;
  ConditionalProcedureIndex m_procedureIndex;
};

// The process's initialiser, made on first use (safe under concurrent first
// use) and destroyed at unloading.
CLoadTimeObjects& LoadTimeObjects();

// Gives idle time to each idle interest in order; true as soon as one wants
// more, false when none does or the set is empty.
bool RunIdleInterests();

} // namespace s57
