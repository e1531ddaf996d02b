// A topology node: one position, shared by the edges that start or end at
// it through the intrusive count. S-57 point vectors derive from it.
#pragma once

#include <vc/ReferenceCount.h>

#include <pvc/GeoPos.h>

#include <ostream>

namespace vc {

class CNode : public CReferenceCount<CNode> {
public:
    CNode() = default;
    explicit CNode(const pvc::CGeoPos& position) : m_position(position) {}
    ~CNode() override = default;

    const pvc::CGeoPos& Position() const { return m_position; }
    void SetPosition(const pvc::CGeoPos& position) { m_position = position; }

    // Indentation, "Position ", the position and a line end.
    virtual std::wostream& Dump(std::wostream& out, int indent) const;

private:
    pvc::CGeoPos m_position;
};

} // namespace vc
