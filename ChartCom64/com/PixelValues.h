// The pixel side of a view: PixelPoint (fractional device pixels),
// PixelRect and PixelSize (whole pixels), all fields stored as given, and
// the read-only value collections in which the view mapping hands back
// converted geometry: PixelPoints (a list of points), PolyLines (one point
// list per polyline) and PolyAreas (one point list per polygon, closed
// implicitly). The collections hand out a new item object holding a copy
// of the stored value on every Item call and enumerator step, so a client
// that changes an item does not change the collection.
#pragma once

#include "com/Atlx.h"
#include "com/Collections.h"

#include <ChartCom64.h>

#include <plat/gdi/Types.h>

#include <vector>

namespace chartcom {

namespace pixel_detail {

// A field read or stored as it is.
template <class T>
plat::com::HRESULT Get(T field, T* value)
{
    if (!value)
        return plat::com::E_POINTER;
    *value = field;
    return plat::com::S_OK;
}

} // namespace pixel_detail

class CPixelPoint : public atlx::CCoClassIDL<CPixelPoint, IPixelPoint, IID_IPixelPoint, CLSID_PixelPoint> {
public:
    plat::com::HRESULT get_X(float* value) override { return pixel_detail::Get(m_point.X, value); }
    plat::com::HRESULT put_X(float value) override { m_point.X = value; return plat::com::S_OK; }
    plat::com::HRESULT get_Y(float* value) override { return pixel_detail::Get(m_point.Y, value); }
    plat::com::HRESULT put_Y(float value) override { m_point.Y = value; return plat::com::S_OK; }

    const plat::gdi::PointF& Value() const { return m_point; }
    void SetValue(const plat::gdi::PointF& point) { m_point = point; }

private:
    plat::gdi::PointF m_point;
};

class CPixelRect : public atlx::CCoClassIDL<CPixelRect, IPixelRect, IID_IPixelRect, CLSID_PixelRect> {
public:
    plat::com::HRESULT get_Left(int32_t* value) override { return pixel_detail::Get(m_rect.X, value); }
    plat::com::HRESULT put_Left(int32_t value) override { m_rect.X = value; return plat::com::S_OK; }
    plat::com::HRESULT get_Top(int32_t* value) override { return pixel_detail::Get(m_rect.Y, value); }
    plat::com::HRESULT put_Top(int32_t value) override { m_rect.Y = value; return plat::com::S_OK; }
    plat::com::HRESULT get_Width(int32_t* value) override { return pixel_detail::Get(m_rect.Width, value); }
    plat::com::HRESULT put_Width(int32_t value) override { m_rect.Width = value; return plat::com::S_OK; }
    plat::com::HRESULT get_Height(int32_t* value) override { return pixel_detail::Get(m_rect.Height, value); }
    plat::com::HRESULT put_Height(int32_t value) override { m_rect.Height = value; return plat::com::S_OK; }

    // Left, top, width and height; the right edge is Left + Width.
    const plat::gdi::Rect& Value() const { return m_rect; }
    void SetValue(const plat::gdi::Rect& rect) { m_rect = rect; }

private:
    plat::gdi::Rect m_rect;
};

class CPixelSize : public atlx::CCoClassIDL<CPixelSize, IPixelSize, IID_IPixelSize, CLSID_PixelSize> {
public:
    plat::com::HRESULT get_Width(int32_t* value) override { return pixel_detail::Get(m_size.Width, value); }
    plat::com::HRESULT put_Width(int32_t value) override { m_size.Width = value; return plat::com::S_OK; }
    plat::com::HRESULT get_Height(int32_t* value) override { return pixel_detail::Get(m_size.Height, value); }
    plat::com::HRESULT put_Height(int32_t value) override { m_size.Height = value; return plat::com::S_OK; }

    const plat::gdi::Size& Value() const { return m_size; }
    void SetValue(const plat::gdi::Size& size) { m_size = size; }

private:
    plat::gdi::Size m_size;
};

using PixelPointList = std::vector<plat::gdi::PointF>;

class CPixelPoints
    : public atlx::CCoCollectionClassNoIDL<CPixelPoints, IPixelPoints, IID_IPixelPoints, CLSID_PixelPoints,
                                           PixelPointList, IPixelPoint,
                                           atlx::CCollectionCopy<plat::gdi::PointF, CPixelPoint, IPixelPoint,
                                                                 IID_IPixelPoint>> {
public:
    void SetValue(const PixelPointList& points) { m_items = points; }

    // A new PixelPoints holding a copy of the points, one reference for the caller.
    static plat::com::HRESULT CreateFromPoints(const PixelPointList& points, IPixelPoints** made);
};

// A list of point lists handed out as PixelPoints; only the SDK appends.
template <class Derived, class Itf, const plat::com::GUID& Iid, const plat::com::GUID& Clsid>
class CPixelPointLists
    : public atlx::CCoCollectionClassNoIDL<Derived, Itf, Iid, Clsid, std::vector<PixelPointList>, IPixelPoints,
                                           atlx::CCollectionCopy<PixelPointList, CPixelPoints, IPixelPoints,
                                                                 IID_IPixelPoints>> {
public:
    void Append(PixelPointList points) { this->m_items.push_back(std::move(points)); }

    // A new empty collection, one reference for the caller.
    static plat::com::HRESULT Create(Itf** made)
    {
        return Derived::CreateNotAggregated(nullptr, Iid, reinterpret_cast<void**>(made));
    }
};

class CPolyLines : public CPixelPointLists<CPolyLines, IPolyLines, IID_IPolyLines, CLSID_PolyLines> {};

class CPolyAreas : public CPixelPointLists<CPolyAreas, IPolyAreas, IID_IPolyAreas, CLSID_PolyAreas> {};

} // namespace chartcom
