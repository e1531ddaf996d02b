/*
 * Reads one node and one edge out of a text field dump in a single pass: the latest VRID line
 * tells which record the coordinates belong to, and pairs of other records are passed over. A file
 * that cannot be opened throws.
 */
#include "TopologyTestSupport.h"

#include <fstream>
#include <regex>
#include <stdexcept>

namespace vctest {

std::vector<pvc::CGeoPos> ReadAa3mspanEdge(pvc::CGeoPos& node)
{
    // Appended, not concatenated: GCC 12 warns falsely about the sum.
    std::string path = QV_SHARED_DATA;
    path += "/s57/iho_s58/AA3MSPAN/AA3MSPAN_000.txt";
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("AA3MSPAN_000.txt not found");
    const std::regex record(R"(^VRID:\s*<(\d+)><(\d+)>)");
    const std::regex pair(R"(<(-?\d+)><(-?\d+)>)");
    std::string line, current;
    std::vector<pvc::CGeoPos> edge;
    bool inCoordinates = false;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, record)) {
            current = m[1].str() + "/" + m[2].str();
            inCoordinates = false;
            continue;
        }
        // The SG2D line itself may hold a pair, so it is searched too; lines starting with a tab
        // continue the block, and one pair is taken per line.
        if (line.rfind("SG2D:", 0) == 0)
            inCoordinates = true;
        else if (!line.empty() && line[0] != '\t')
            inCoordinates = false;
        if (!inCoordinates || !std::regex_search(line, m, pair))
            continue;
        const pvc::CGeoPos p(std::stoi(m[1].str()), std::stoi(m[2].str()));
        if (current == "120/1")
            node = p;
        else if (current == "130/1")
            edge.push_back(p);
    }
    return edge;
}

} // namespace vctest
