// A chart draw over the SENC it is given: its own area interest, and the
// SENC's spatial iterator for each cell query. What tests and tools draw
// with; the COM draw object's engine adds its own SENC access.
#pragma once

#include "portrayal/ChartDraw.h"
#include "senc/Senc.h"
#include "senc/SencIterator.h"

#include <memory>

namespace s57 {

class CSencChartDraw : public CChartDraw, public CSencAreaInterest {
public:
  ~CSencChartDraw() override { Unregister(); }

protected:
  std::unique_ptr<CSpatialIterator_Usages> CreateCellIterator(const CCellQuery& query) override {
    if (!Senc())
      return nullptr;
    return std::make_unique<CSencSpatialIterator>(Senc()->GetState(), query);
  }
  CSencAreaInterest& AreaInterest() override { return *this; }
};

} // namespace s57
