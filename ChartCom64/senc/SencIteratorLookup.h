// Look-ups of cells and features in an open SENC's state for the feature
// pages and the feature queries of the COM interface. They are thin: each
// finds the cell's slot and takes a cell version that is already loaded;
// none of them loads a cell. A caller keeps what it gets only while the
// cell stays loaded: it holds a pin on the version, or it works on the
// thread that also trims the cell cache.
#pragma once

#include <s57/records/BaseFile.h>
#include <s57/store/CellIdentifier.h>
#include <s57/store/SencState.h>

#include <file/FileName.h>

#include <vector>

namespace s57 {

class CCell;
class CFeature;

// A feature of a SENC: its cell and its FOID.
struct SFeatureIdentifier {
  SCellIdentifier cell;
  SFoid foid;

  friend bool operator==(const SFeatureIdentifier& a, const SFeatureIdentifier& b) {
    return a.cell == b.cell && a.foid == b.foid;
  }
  // By cell identifier, then by FOID.
  friend bool operator<(const SFeatureIdentifier& a, const SFeatureIdentifier& b) {
    if (a.cell < b.cell) return true;
    if (b.cell < a.cell) return false;
    return a.foid < b.foid;
  }
};
using CFeatureIdentity = SFeatureIdentifier;

// The loaded cell of that version (the current one unless the coverage
// version is asked for), else the loaded coverage version; null when the
// state has no such cell or neither version is loaded.
CCell* FindCell(const CSencState& state, const SCellIdentifier& cell, int kind = CellVersion_Current);

// The loaded current version of the cell, else its loaded previous, else its
// loaded coverage version; null when none is loaded.
CCell* FindCellRecord(const CSencState& state, const SCellIdentifier& cell);

// The features of the cell (as FindCell finds it) that carry the FOID, in
// the cell's feature order (the cell keeps its ten most recent answers);
// the first of them, or null.
std::vector<CFeature*> FindFeatures(const CSencState& state, const SFeatureIdentifier& id,
                                    int kind = CellVersion_Current);
CFeature* FindFeature(const CSencState& state, const SFeatureIdentifier& id, int kind = CellVersion_Current);

// The features that carry the FOID in the cell and in the loaded cells whose
// extent overlaps the cell's, each once: the named cell first, then the
// others in cell-identifier order.
std::vector<CFeature*> FindFeaturesById(const CSencState& state, const SFoid& foid, const SCellIdentifier& cell);

// "<senc>/cells/<short>/<usage>/<CELL>/auxillary/": where the cell's
// auxiliary files (pictures, texts) lie. Throws env::CExceptionUser for a
// cell name that may not name a folder.
file::CFolderName AuxiliaryFolderOfCell(const CSencState& state, const SCellIdentifier& cell);

} // namespace s57
