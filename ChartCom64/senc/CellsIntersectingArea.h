// Which cells of an open SENC have data coverage over the area of a
// feature: the feature pages ask it for the overlay information areas and
// compare the cells found with the cells the area's own attribute names.
// A coverage area is an M_COVR area whose CATCOV is 1; cells are compared
// face by face (the feature's faces against the coverage area's faces), so
// a cell whose coverage only shares the bounding rectangle is not listed.
#pragma once

namespace s57 {

class CSpatialIterator_Features;
class CVector_Areas;

// Whether a face of the area overlaps a face of a data coverage area among
// the features; stops at the first such pair.
bool CoverageMeetsArea(const CVector_Areas& area, CSpatialIterator_Features& features);

} // namespace s57
