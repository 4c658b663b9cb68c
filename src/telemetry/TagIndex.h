#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// Finds, in one pass over a received text, where each of a fixed set of tags
// first stands: the same answer as one QString::indexOf per tag. The tags
// are plain ASCII and begin with '>' (">GS=", ">GAS=1480;", ">I"); one may
// be the prefix of another (">I" of ">ISS1="), and a tag counts wherever it
// stands, inside another record's value too.
class TagIndex
{
public:
    // The tags in the caller's order; a tag may be listed more than once.
    explicit TagIndex(const std::vector<const char *> &tags);

    int tagCount() const { return int(m_tagLengths.size()); }
    int tagLength(int tag) const { return m_tagLengths[size_t(tag)]; }

    // firstAt[i] becomes the index of tag i's first occurrence in text, or
    // -1 where it does not occur; found receives the numbers of the tags that
    // occur, in ascending order. Both hold tagCount() entries. Returns how
    // many tags occur.
    int scan(QStringView text, qsizetype *firstAt, int *found) const;

private:
    // A trie over the characters after the leading '>'; node 0 stands for
    // the '>' itself. Its edges are indexed by the tags' own small alphabet,
    // so the whole trie stays a few kilobytes.
    static constexpr std::uint8_t kNotInTags = 0xFF;

    struct Node
    {
        int firstEnding = 0; // into m_endingTags: the tags that end here
        int endingCount = 0;
    };

    std::uint16_t &edge(int node, int letter) { return m_edges[size_t(node) * m_alphabetSize + size_t(letter)]; }
    std::uint16_t edge(int node, int letter) const { return m_edges[size_t(node) * m_alphabetSize + size_t(letter)]; }

    std::uint8_t m_letterOf[128]; // ASCII character -> alphabet index
    int m_alphabetSize = 0;
    std::vector<Node> m_nodes;
    std::vector<std::uint16_t> m_edges; // m_nodes.size() x m_alphabetSize, 0 for none
    std::vector<int> m_endingTags;      // grouped by node
    std::vector<int> m_tagLengths;
    int m_endingNodes = 0; // nodes where at least one tag ends
};
