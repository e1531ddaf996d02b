// What the draw object tests share: a Mercator view at 96 pixels per inch
// whose pixels map to known positions, a view that reports a ground pixel
// length of 0, area features built from shared edges the way the cell
// builder builds them, and a drawing surface over a bitmap whose colour
// numbers are fixed colours.
#pragma once

#include "portrayal/DrawingList.h"

#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Graphics.h>
#include <s57/model/Feature.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include "../../Libraries/tests/s57/FeatureRecordImage.h"

#include <map>
#include <memory>
#include <vector>

namespace draw_object_test {

// 96 pixels per inch at 1:10,000, 400 x 300 pixels, centred on 0N 0E.
inline std::unique_ptr<vc::CGeoPix_MercatorWGS84> View96(uint32_t scale = 10000, int width = 400, int height = 300) {
  auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
  view->SetSize(plat::gdi::Size{width, height});
  view->SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96.0));
  view->SetDisplayScale(scale, plat::gdi::Point{-1, -1});
  view->SetPosition(pvc::CGeoPoint(0.0, 0.0), plat::gdi::Point{-1, -1});
  return view;
}

// The position under a pixel.
inline pvc::CGeoPos At(const geo::CGeoPix& view, float x, float y) {
  pvc::CGeoPos pos;
  view.PixelToGeoPos(pos, plat::gdi::PointF{x, y});
  return pos;
}

// A view whose ground length of a pixel is 0 everywhere.
class CZeroLengthView : public vc::CGeoPix_MercatorWGS84 {
public:
  bool PointExPos(plat::gdi::PointF& pixel, pvc::CBrg& screen, pvc::CDistance& length, const pvc::CGeoPos& pos,
                  const pvc::CBrg& bearing) const override {
    const bool in = vc::CGeoPix_MercatorWGS84::PointExPos(pixel, screen, length, pos, bearing);
    length = pvc::CDistance::Metres(0.0);
    return in;
  }
};

// Nodes and edges of a small topology in pixels of a view, kept alive for
// the features built from them.
class CTopology {
public:
  explicit CTopology(const geo::CGeoPix& view) : m_view(view) {}
  // A node at the pixel, by its number.
  void Node(uint32_t id, float x, float y) { m_nodes[id] = new s57::CVector_Point(At(m_view, x, y)); }
  // An edge between two nodes through interior pixels.
  s57::CVector_Edge* Edge(uint32_t id, uint32_t from, std::vector<plat::gdi::PointF> interior, uint32_t to) {
    std::vector<pvc::CGeoPos> positions;
    for (const auto& p : interior)
      positions.push_back(At(m_view, p.X, p.Y));
    auto* edge = new s57::CVector_Edge(std::move(positions), m_nodes.at(from).get(), m_nodes.at(to).get());
    m_edges[id] = edge;
    m_ids[edge] = id;
    return edge;
  }
  s57::CVector_Edge* EdgeNumber(uint32_t id) { return m_edges.at(id).get(); }

  // An area feature whose boundary is the edges (id, orientation 1 or 2,
  // usage, mask 2 shown or 1 masked).
  struct SUse {
    uint32_t edge;
    uint8_t ornt = 1, usag = 1, mask = 2;
  };
  vc::CRefPtr<s57::CFeature> Area(uint16_t objl, const s57::AttributeList& attf, const std::vector<SUse>& uses,
                                  uint32_t fidn) {
    return Feature(3, objl, attf, uses, fidn);
  }
  vc::CRefPtr<s57::CFeature> Line(uint16_t objl, const s57::AttributeList& attf, const std::vector<SUse>& uses,
                                  uint32_t fidn) {
    return Feature(2, objl, attf, uses, fidn);
  }

private:
  vc::CRefPtr<s57::CFeature> Feature(uint8_t prim, uint16_t objl, const s57::AttributeList& attf,
                                     const std::vector<SUse>& uses, uint32_t fidn) {
    s57test::CFeatureRecordImage image;
    s57test::SFeatureSpec spec;
    spec.prim = prim;
    spec.objl = objl;
    spec.foid = s57::SFoid{550, fidn, 1};
    spec.attf = attf;
    for (const SUse& u : uses)
      spec.fspt.push_back({130, u.edge, u.ornt, u.usag, u.mask});
    image.Add(spec);
    const auto records = image.Records();
    s57::SFeatureBuildContext context;
    context.record = records.at(0).get();
    context.edges = &m_edges;
    context.edgeIds = &m_ids;
    context.areaGeometry = &m_shared;
    if (prim == 3)
      return vc::CRefPtr<s57::CFeature>(new s57::CFeature_Area(context));
    return vc::CRefPtr<s57::CFeature>(new s57::CFeature_Line(context));
  }

  const geo::CGeoPix& m_view;
  s57::VectorMap<s57::CVector_Point> m_nodes;
  s57::VectorMap<s57::CVector_Edge> m_edges;
  s57::EdgeIdMap m_ids;
  s57::AreaGeometryMap m_shared;
};

// A surface over a bitmap: colour number n is the colour 0x00RRGGBB of the
// table (black for numbers it does not hold) at the alpha.
class CBitmapLayerSurface : public s57::CLayerSurface {
public:
  CBitmapLayerSurface(int width, int height, std::map<int32_t, uint32_t> colours)
      : bitmap(width, height, plat::gdi::PixelFormat::Argb32), graphics(bitmap), m_colours(std::move(colours)) {
    graphics.Clear(0xFFFFFFFF);
    graphics.SetSmoothingMode(plat::gdi::SmoothingMode::AntiAlias);
  }
  plat::gdi::Graphics& Graphics() override { return graphics; }
  plat::gdi::ARGB Colour(int32_t colour, uint8_t alpha) const override {
    const auto it = m_colours.find(colour);
    return plat::gdi::ARGB(alpha) << 24 | (it == m_colours.end() ? 0u : it->second);
  }
  plat::gdi::ARGB Pixel(int x, int y) {
    graphics.Flush();
    plat::gdi::ARGB c = 0;
    bitmap.GetPixel(x, y, c);
    return c;
  }

  plat::gdi::Bitmap bitmap;
  plat::gdi::Graphics graphics;

private:
  std::map<int32_t, uint32_t> m_colours;
};

} // namespace draw_object_test
