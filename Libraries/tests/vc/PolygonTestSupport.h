// Helpers shared by the tests of the two polygon splitting operations.
#pragma once

#include <qvtest/vc/AreaFixture.h>

#include <vc/Polygon.h>

#include <qvx/Logger.h>

#include <pvc/GeoPos.h>

#include <string>
#include <vector>

namespace vctest {

// Ids: ring r, vertex k -> r * 1000000 + k + 1.
void AddArea(vc::CPolygon& polygon, const std::vector<std::vector<pvc::CGeoPos>>& rings);

// A log destination that keeps what it was given.
class CKeptLog : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

} // namespace vctest

namespace vctest {

// Draws pieces of a polygon (filled in alternating colours) over outlines
// (vertex index lists, drawn closed) into a PNG under the build folder;
// answers the path written, empty on failure.
std::string DrawPieces(const std::string& name, const vc::CPolygon& polygon,
                       const std::vector<std::vector<int32_t>>& outlines,
                       const std::vector<vc::CPolygon::CPiece>& pieces);

} // namespace vctest
