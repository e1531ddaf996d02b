// HTMLGenerator: the pick report of an S-57 drawing. The client points at a
// pixel of an S57Draw picture (S57PropertiesAtPoint); the generator takes
// the features drawn under that pixel, with the pixel's position, the draw
// object's SENC and display switches and the current time, into its
// feature-page processor. From then on the client asks HTML for the text of
// a URL ("home" is the front page) and hands every link the user follows to
// ProcessEvent, whose HTMLAction says what to do next.
//
// The generator writes no HTML itself: it makes the processor once, on the
// first pick, with its display formats (sector bearings in whole degrees,
// positions by the position database's entry 2, heights in metres,
// distances in nautical miles) and the portrayal's light policy, and relays
// events and page requests. The processor shares the draw object's SENC
// without owning it: the client keeps the draw object (and its manager)
// alive while it reads pages. Releasing the generator releases the
// processor, whose presentation deletes the temporary pictures its pages
// made.
#pragma once

#include "com/Atlx.h"

#include <ChartCom64.h>

#include <memory>

namespace dag {
class CLatLonFormatterDB;
}
namespace pvcui {
class CBrgFormatterAbsDB;
class CDateTimeFormatterDB;
class CDistanceFormatterDB;
} // namespace pvcui
namespace s57 {
class CFeaturePropertiesHtmlProcessor;
}

namespace chartcom {

// The display formats the generator's pages write values with.
std::shared_ptr<pvcui::CBrgFormatterAbsDB> MakeSectorBearingFormats();
std::shared_ptr<dag::CLatLonFormatterDB> MakePagePositionFormats();
std::shared_ptr<pvcui::CDistanceFormatterDB> MakeHeightFormats();
std::shared_ptr<pvcui::CDistanceFormatterDB> MakeDistanceFormats();

class CHTMLGenerator
    : public atlx::CCoClassIDLErrorSupport<CHTMLGenerator, IHTMLGenerator, IID_IHTMLGenerator, CLSID_HTMLGenerator> {
public:
    CHTMLGenerator();
    ~CHTMLGenerator() override;

    // E_INVALIDARG with error information (source "ChartCom.HTMLGenerator.3")
    // for a null draw object or pixel and for a pixel outside the drawing
    // surface; E_INVALIDARG without it for objects of another server;
    // E_FAIL with the draw object's reason while it draws, and with the
    // problem text for a failure of the processor, the draw object or the
    // formats. A failed call leaves the generator as it was.
    plat::com::HRESULT S57PropertiesAtPoint(IS57Draw* S57Draw, IPixelPoint* pixelPt) override;
    // "Do S57PropertiesAtPoint first" (E_INVALIDARG) before a successful
    // pick; a null BSTR is the empty text; a null action gives E_POINTER.
    plat::com::HRESULT ProcessEvent(plat::com::BSTR sEvent, HTMLAction* action) override;
    // E_INVALIDARG without error information for a null out pointer, then
    // as ProcessEvent; the page's whole text in a new BSTR.
    plat::com::HRESULT HTML(plat::com::BSTR sUrl, plat::com::BSTR* pHtml) override;

    // For tests: the processor, empty before the first pick.
    const std::shared_ptr<s57::CFeaturePropertiesHtmlProcessor>& Processor() const { return m_processor; }

private:
    std::shared_ptr<s57::CFeaturePropertiesHtmlProcessor> m_processor;
};

} // namespace chartcom
