/*
 * Writes a node's position as one line of text, treating negative indents as zero.
 */
#include <vc/Node.h>

#include <string>

namespace vc {

std::wostream& CNode::Dump(std::wostream& out, int indent) const
{
    out << std::wstring(static_cast<size_t>(indent > 0 ? indent : 0), L' ') << L"Position " << m_position.ToText()
        << L"\n";
    return out;
}

} // namespace vc
