#include "TagIndex.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr char16_t kTagStart = u'>';

} // namespace

TagIndex::TagIndex(const std::vector<const char *> &tags)
{
    std::memset(m_letterOf, kNotInTags, sizeof m_letterOf);
    for (const char *tag : tags) {
        const size_t length = tag ? std::strlen(tag) : 0;
        if (length == 0 || tag[0] != kTagStart)
            throw std::invalid_argument("a tag begins with '>'");
        for (size_t i = 1; i < length; ++i) {
            const auto c = static_cast<unsigned char>(tag[i]);
            if (c >= 128)
                throw std::invalid_argument("a tag is plain ASCII");
            if (m_letterOf[c] == kNotInTags)
                m_letterOf[c] = std::uint8_t(m_alphabetSize++);
        }
    }

    // The trie, then the tags that end at each node.
    std::vector<std::vector<int>> endingAt(1);
    m_nodes.resize(1);
    m_edges.assign(size_t(m_alphabetSize), 0);
    for (size_t t = 0; t < tags.size(); ++t) {
        const char *tag = tags[t];
        const size_t length = std::strlen(tag);
        int node = 0;
        for (size_t i = 1; i < length; ++i) {
            const int letter = m_letterOf[static_cast<unsigned char>(tag[i])];
            if (edge(node, letter) == 0) {
                if (m_nodes.size() > 0xFFFF)
                    throw std::length_error("too many tags");
                edge(node, letter) = std::uint16_t(m_nodes.size());
                m_nodes.emplace_back();
                m_edges.resize(m_edges.size() + size_t(m_alphabetSize), 0);
                endingAt.emplace_back();
            }
            node = edge(node, letter);
        }
        endingAt[size_t(node)].push_back(int(t));
        m_tagLengths.push_back(int(length));
    }
    for (size_t node = 0; node < m_nodes.size(); ++node) {
        m_nodes[node].firstEnding = int(m_endingTags.size());
        m_nodes[node].endingCount = int(endingAt[node].size());
        m_endingTags.insert(m_endingTags.end(), endingAt[node].begin(), endingAt[node].end());
        if (!endingAt[node].empty())
            ++m_endingNodes;
    }
}

int TagIndex::scan(QStringView text, qsizetype *firstAt, int *found) const
{
    int foundCount = 0;
    std::fill(firstAt, firstAt + m_tagLengths.size(), qsizetype(-1));
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    // The tables in locals: the stores into firstAt and found below could
    // otherwise alias them, and each step would load them again.
    const Node *nodes = m_nodes.data();
    const std::uint16_t *edges = m_edges.data();
    const int *endingTags = m_endingTags.data();
    const std::uint8_t *letterOf = m_letterOf;
    const size_t alphabetSize = size_t(m_alphabetSize);
    int unfound = m_endingNodes;
    // Every occurrence of a tag begins at a '>'. Walking the trie from each
    // '>' in turn meets every tag that begins there, and the earliest '>'
    // sets a tag's position first.
    for (qsizetype start = 0; unfound > 0; ++start) {
        // A plain loop: frames are a few dozen characters, too short to pay
        // for a vectorised search's set-up twice a frame.
        while (start < size && chars[start] != kTagStart)
            ++start;
        if (start == size)
            break;
        size_t node = 0;
        qsizetype at = start + 1;
        for (;;) {
            const Node &here = nodes[node];
            if (here.endingCount > 0 && firstAt[endingTags[here.firstEnding]] < 0) {
                for (int i = 0; i < here.endingCount; ++i) {
                    const int tag = endingTags[here.firstEnding + i];
                    firstAt[tag] = start;
                    // A frame holds a record or two: keep found sorted by
                    // inserting in place.
                    int slot = foundCount++;
                    for (; slot > 0 && found[slot - 1] > tag; --slot)
                        found[slot] = found[slot - 1];
                    found[slot] = tag;
                }
                --unfound;
            }
            if (at >= size)
                break;
            const char16_t c = chars[at];
            if (c >= 128)
                break;
            const std::uint8_t letter = letterOf[c];
            if (letter == kNotInTags)
                break;
            node = edges[node * alphabetSize + letter];
            if (node == 0)
                break;
            ++at;
        }
    }
    return foundCount;
}
