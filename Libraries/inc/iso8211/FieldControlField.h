// The field control field ("0000") of an ISO/IEC 8211 data descriptive
// record: the field controls, the external file title and, at interchange
// level 3, the tree of field tags its tag pairs describe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iso8211 {

class CTagTree {
public:
    class CNode {
    public:
        CNode(CNode* parent, std::string tag) : m_tag(std::move(tag)), m_parent(parent) {}
        // This node or the first in its children's subtrees, in order, that bears the tag.
        CNode* Find(const std::string& tag);
        const std::string& GetTag() const { return m_tag; }
        CNode* GetParent() const { return m_parent; }
        const std::vector<std::unique_ptr<CNode>>& GetChildren() const { return m_children; }
        CNode* AddChild(std::string tag);

    private:
        std::string m_tag;
        std::vector<std::unique_ptr<CNode>> m_children;
        CNode* m_parent;
    };

    explicit CTagTree(std::string rootTag) : m_root(nullptr, std::move(rootTag)) {}
    // Appends the child under the first node bearing the parent tag; nothing when none does.
    void Add(const std::string& parent, const std::string& child);
    CNode& GetRoot() { return m_root; }
    const CNode& GetRoot() const { return m_root; }

private:
    CNode m_root;
};

class CFieldControlField {
public:
    bool Read(const uint8_t* bytes, uint32_t length, uint32_t interchangeLevel, uint32_t fieldControlLength,
              uint32_t tagSize);

    const std::string& GetFieldControls() const { return m_fieldControls; }
    const std::wstring& GetExternalFileTitle() const { return m_externalFileTitle; }
    // None below interchange level 3.
    const CTagTree* GetTagTree() const { return m_tagTree.get(); }
    // The tag pairs in file order (parent, child), as read at level 3.
    const std::vector<std::pair<std::string, std::string>>& GetTagPairs() const { return m_tagPairs; }

private:
    std::string m_fieldControls;
    std::wstring m_externalFileTitle;
    std::unique_ptr<CTagTree> m_tagTree;
    std::vector<std::pair<std::string, std::string>> m_tagPairs;
};

} // namespace iso8211
