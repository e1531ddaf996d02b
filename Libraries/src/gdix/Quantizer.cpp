/*
 * Reduces a stream of colours to a limited number by growing an octree and merging its branches.
 * AddColour walks one bit of red, green and blue per level down to a leaf that sums its pixels,
 * and calls Reduce whenever there are too many leaves. GetColours then returns the average of each
 * leaf, and can be called at any time since it leaves the tree alone.
 */
#include <gdix/Quantizer.h>

#include <algorithm>

namespace gdix {

// An inner node hangs in the list of its level through next, and its sums stay zero until Reduce
// turns it into a leaf. Leaves are in no list.
struct CQuantizer::SNode {
    bool leaf = false;
    uint32_t pixelCount = 0;
    uint64_t redSum = 0;
    uint64_t greenSum = 0;
    uint64_t blueSum = 0;
    SNode* children[8] = {};
    SNode* next = nullptr;
};

// A maximum of at least 1 lets the reducing loop in AddColour end, and a channel has only eight
// bits to branch on.
CQuantizer::CQuantizer(uint32_t maximumColours, int32_t colourBits)
    : m_maximumColours(std::max<uint32_t>(maximumColours, 1)), m_colourBits(std::clamp<int32_t>(colourBits, 1, 8))
{
    m_reducible.assign(size_t(m_colourBits) + 1, nullptr);
}

CQuantizer::~CQuantizer()
{
    FreeTree(m_tree);
}

void CQuantizer::FreeTree(SNode* node)
{
    if (!node)
        return;
    for (SNode* child : node->children)
        FreeTree(child);
    delete node;
}

CQuantizer::SNode* CQuantizer::NewNode(int level)
{
    SNode* node = new SNode;
    if (level == m_colourBits) {
        node->leaf = true;
        ++m_leafCount;
    } else {
        node->next = m_reducible[size_t(level)];
        m_reducible[size_t(level)] = node;
    }
    return node;
}

void CQuantizer::AddColour(uint32_t colorref)
{
    colorref &= 0xFFFFFFu;
    SNode* node;
    // Runs of one colour skip the walk down the tree. The remembered leaf may be freed by Reduce,
    // which therefore clears it.
    if (m_lastLeaf && colorref == m_lastColour)
        node = m_lastLeaf;
    else {
        const unsigned r = colorref & 0xFFu, g = colorref >> 8 & 0xFFu, b = colorref >> 16 & 0xFFu;
        SNode** slot = &m_tree;
        for (int level = 0;; ++level) {
            if (!*slot)
                *slot = NewNode(level);
            node = *slot;
            if (node->leaf)
                break;
            const int shift = 7 - level;
            const unsigned mask = 0x80u >> level;
            // Builds the child index from one bit of each channel, red highest. At level 0, (200,
            // 100, 150) has bits 1, 0, 1 and goes to child 5.
            const unsigned child = ((r & mask) >> shift) << 2 | ((g & mask) >> shift) << 1 | ((b & mask) >> shift);
            slot = &node->children[child];
        }
        m_lastLeaf = node;
        m_lastColour = colorref;
    }
    ++node->pixelCount;
    node->redSum += colorref & 0xFFu;
    node->greenSum += colorref >> 8 & 0xFFu;
    node->blueSum += colorref >> 16 & 0xFFu;
    // Runs after the pixel is counted, so that a merge includes it. One call may not be enough,
    // since merging a node with a single child leaves the leaf count unchanged.
    while (m_leafCount > m_maximumColours)
        Reduce();
}

void CQuantizer::AddPixels(CPixelIterator& pixels)
{
    while (pixels.Next())
        AddColour(pixels.Pixel());
}

void CQuantizer::Reduce()
{
    // Starts at the deepest level that has inner nodes. All children there are leaves, so their
    // sums are complete and they can be freed without unlinking them from a list.
    int level = m_colourBits - 1;
    while (level > 0 && !m_reducible[size_t(level)])
        --level;
    SNode* node = m_reducible[size_t(level)];
    if (!node) {
        // Only a leaf count above a maximum of at least 1 brings us here, and
        // two leaves always have an inner node above them; stop rather than
        // loop should that ever not hold.
        m_leafCount = m_maximumColours;
        return;
    }
    m_reducible[size_t(level)] = node->next;
    node->next = nullptr;
    uint64_t red = 0, green = 0, blue = 0;
    uint32_t children = 0;
    for (SNode*& child : node->children) {
        if (!child)
            continue;
        red += child->redSum;
        green += child->greenSum;
        blue += child->blueSum;
        node->pixelCount += child->pixelCount;
        FreeTree(child);
        child = nullptr;
        ++children;
    }
    node->leaf = true;
    node->redSum = red;
    node->greenSum = green;
    node->blueSum = blue;
    // The children go and their parent becomes one leaf: with 3 children, 10 leaves become 8.
    m_leafCount = m_leafCount + 1 - children;
    m_lastLeaf = nullptr;
}

namespace {

template <class Node>
void CollectLeaves(const Node* node, std::vector<uint32_t>& out)
{
    if (!node)
        return;
    if (node->leaf) {
        // A leaf is counted into as soon as it is made, so pixelCount is not zero here.
        const uint32_t red = uint8_t(node->redSum / node->pixelCount);
        const uint32_t green = uint8_t(node->greenSum / node->pixelCount);
        const uint32_t blue = uint8_t(node->blueSum / node->pixelCount);
        out.push_back(blue << 16 | green << 8 | red);
        return;
    }
    for (const Node* child : node->children)
        CollectLeaves(child, out);
}

} // namespace

// If no colour was ever added, out keeps its previous contents instead of being cleared.
void CQuantizer::GetColours(std::vector<uint32_t>& out) const
{
    if (m_leafCount == 0)
        return;
    out.clear();
    CollectLeaves(m_tree, out);
}

} // namespace gdix
