/*
 * Splits a field control field into its control characters, an external file title and, at
 * interchange level 3, a list of parent and child tags. Every pair is kept in list order in
 * m_tagPairs and is also offered to a tree whose root is the first tag of the list.
 */
#include <iso8211/FieldControlField.h>

#include <iso8211/Iso8211.h>

namespace iso8211 {

// Children are pushed last to first, so the first child is popped first; with duplicate tags the
// earliest in that order wins.
CTagTree::CNode* CTagTree::CNode::Find(const std::string& tag)
{
    // Iterative depth-first walk: a crafted tag list can nest deeply.
    std::vector<CNode*> stack{this};
    while (!stack.empty()) {
        CNode* node = stack.back();
        stack.pop_back();
        if (node->m_tag == tag)
            return node;
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

CTagTree::CNode* CTagTree::CNode::AddChild(std::string tag)
{
    m_children.push_back(std::make_unique<CNode>(this, std::move(tag)));
    return m_children.back().get();
}

// A pair whose parent is not yet in the tree adds nothing, so parents must be listed before their
// children.
void CTagTree::Add(const std::string& parent, const std::string& child)
{
    if (CNode* node = m_root.Find(parent))
        node->AddChild(child);
}

bool CFieldControlField::Read(const uint8_t* bytes, uint32_t length, uint32_t interchangeLevel,
                              uint32_t fieldControlLength, uint32_t tagSize)
{
    if (!bytes || fieldControlLength >= length)
        return false;
    m_fieldControls.assign(reinterpret_cast<const char*>(bytes), fieldControlLength);
    const uint32_t remaining = length - fieldControlLength;
    const size_t used = ReadText(m_externalFileTitle, bytes + fieldControlLength, remaining);
    if (interchangeLevel != 3)
        return true;
    // ReadText counts a terminator even when it found none, so used can be remaining + 1.
    if (used >= remaining || tagSize == 0)
        return false;
    const size_t listStart = fieldControlLength + used;
    if (listStart + tagSize > length)
        return false;
    m_tagTree = std::make_unique<CTagTree>(std::string(reinterpret_cast<const char*>(bytes + listStart), tagSize));
    // With a tag size of 4 each step takes 8 bytes; an incomplete last pair is ignored.
    for (size_t p = listStart; p + 2 * size_t(tagSize) <= length && bytes[p] != kFieldTerminator;
         p += 2 * size_t(tagSize)) {
        std::string parent(reinterpret_cast<const char*>(bytes + p), tagSize);
        std::string child(reinterpret_cast<const char*>(bytes + p + tagSize), tagSize);
        m_tagTree->Add(parent, child);
        m_tagPairs.emplace_back(std::move(parent), std::move(child));
    }
    return true;
}

} // namespace iso8211
