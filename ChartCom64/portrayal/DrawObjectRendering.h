// How each kind of draw object of the drawing list knows its pixel box
// (used by the collect mode, the highlight boxes and the drawn-feature
// query) and draws itself on the drawing surface. Colour fills are drawn
// without anti-aliasing so that abutting areas leave no seam; lines,
// symbols, figures and texts keep the surface's smoothing. Numbers and
// haloed texts are glyph outlines stroked in DEPDW and then filled.
#pragma once

#include "portrayal/DrawingList.h"

#include <gdix/DrawSurface.h>
#include <plat/gdi/Types.h>

namespace s57 {

// The drawing list's surface over the S-52 drawing surface of a pass:
// colour numbers are entries of the pass's colour table.
class CDrawSurfaceLayer : public CLayerSurface {
public:
  explicit CDrawSurfaceLayer(CDrawSurface& surface) : m_surface(surface) {}
  plat::gdi::Graphics& Graphics() override { return *m_surface.GetGraphics(); }
  plat::gdi::ARGB Colour(int32_t colourNumber, uint8_t alpha) const override;
  CDrawSurface* SymbolSurface() override { return &m_surface; }

private:
  CDrawSurface& m_surface;
};

// The alpha of a colour fill's transparency (0 to 3).
uint8_t FillAlpha(int32_t transparency);

plat::gdi::RectL FillObjectBox(const CDrawingList::CFillObject& fill);
plat::gdi::RectL LineObjectBox(const CDrawingList::CLineObject& line);
plat::gdi::RectL SymbolObjectBox(const CDrawingList::CSymbolObject& symbol);
plat::gdi::RectL NumberObjectBox(const CDrawingList::CNumberObject& number);
plat::gdi::RectL TextObjectBox(const CDrawingList::CTextObject& text);

void DrawColourFill(CLayerSurface& surface, const CDrawingList::CFillObject& fill);
// A simple line: its first pen, then over it the second pen when it has a
// colour.
void DrawSimpleLine(CLayerSurface& surface, const CDrawingList::CLineObject& line);
void DrawSymbolObject(CLayerSurface& surface, const CDrawingList::CSymbolObject& symbol);
void DrawNumberObject(CLayerSurface& surface, const CDrawingList::CNumberObject& number);
void DrawTextObject(CLayerSurface& surface, const CDrawingList::CTextObject& text);

} // namespace s57
