// Octree colour quantiser: every pixel's colour descends the tree by one bit
// of red, green and blue per level to a leaf at the full colour depth, so a
// picture with no more distinct colours than the maximum keeps them exactly.
// Whenever the leaves outnumber the maximum, the most recently made inner
// node of the deepest level that still has one is folded into a leaf holding
// its children's sums; the result is the mean colour of each leaf.
#pragma once

#include <gdix/PixelIterator.h>

#include <cstdint>
#include <vector>

namespace gdix {

class CQuantizer {
public:
    // A maximum below 1 counts as 1; colour bits are held to 1 to 8.
    CQuantizer(uint32_t maximumColours, int32_t colourBits);
    virtual ~CQuantizer();
    CQuantizer(const CQuantizer&) = delete;
    CQuantizer& operator=(const CQuantizer&) = delete;

    // Adds every pixel of the walk (COLORREF colours).
    void AddPixels(CPixelIterator& pixels);
    // Adds one colour (0x00BBGGRR).
    void AddColour(uint32_t colorref);
    // The leaves' mean colours as COLORREFs, depth-first in child order; out
    // is left alone when there are none.
    void GetColours(std::vector<uint32_t>& out) const;
    uint32_t GetLeafCount() const { return m_leafCount; }

private:
    struct SNode;
    SNode* NewNode(int level);
    void Reduce();
    static void FreeTree(SNode* node);

    SNode* m_tree = nullptr;
    uint32_t m_leafCount = 0;
    std::vector<SNode*> m_reducible;
    uint32_t m_maximumColours;
    int32_t m_colourBits;
    // The leaf the last colour reached: runs of one colour skip the descent.
    // Reductions can free it, so they clear it.
    SNode* m_lastLeaf = nullptr;
    uint32_t m_lastColour = 0;
};

} // namespace gdix
