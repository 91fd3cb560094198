#pragma once

// Writes the compressed form of a measurement file, for fixtures: a prefix
// code built from the character counts of the scrambled text (the shortest
// words for the most frequent characters), its table as "hh=bits" lines, the
// character count as 4 bytes least significant first, and the code words
// packed from the most significant bit, the last byte padded with zeros.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <memory>
#include <queue>
#include <stdexcept>
#include <vector>

namespace zqdtest {

struct CodeNode {
    long long weight = 0;
    int order = 0; // ties are broken by order, so the code is always the same
    int character = -1;
    std::unique_ptr<CodeNode> zero;
    std::unique_ptr<CodeNode> one;
};

inline void CollectWords(const CodeNode* node, const QString& prefix, QMap<int, QString>& words) {
    if (node->character >= 0) {
        words[node->character] = prefix.isEmpty() ? QStringLiteral("0") : prefix;
        return;
    }
    CollectWords(node->zero.get(), prefix + QLatin1Char('0'), words);
    CollectWords(node->one.get(), prefix + QLatin1Char('1'), words);
}

// The code word of every character of the text.
inline QMap<int, QString> BuildCode(const QByteArray& text) {
    std::array<long long, 256> counts{};
    for (char c : text)
        ++counts[static_cast<unsigned char>(c)];
    const auto later = [](const CodeNode* a, const CodeNode* b) {
        return a->weight != b->weight ? a->weight > b->weight : a->order > b->order;
    };
    std::priority_queue<CodeNode*, std::vector<CodeNode*>, decltype(later)> queue(later);
    int order = 0;
    for (int c = 0; c < 256; ++c) {
        if (counts[c] == 0)
            continue;
        auto* leaf = new CodeNode;
        leaf->weight = counts[c];
        leaf->order = order++;
        leaf->character = c;
        queue.push(leaf);
    }
    QMap<int, QString> words;
    if (queue.empty())
        return words;
    while (queue.size() > 1) {
        std::unique_ptr<CodeNode> a(queue.top());
        queue.pop();
        std::unique_ptr<CodeNode> b(queue.top());
        queue.pop();
        auto* parent = new CodeNode;
        parent->weight = a->weight + b->weight;
        parent->order = order++;
        parent->zero = std::move(a);
        parent->one = std::move(b);
        queue.push(parent);
    }
    std::unique_ptr<CodeNode> root(queue.top());
    CollectWords(root.get(), QString(), words);
    return words;
}

// The compressed file of a scrambled text with the given code.
inline QByteArray Compress(const QByteArray& text, const QMap<int, QString>& words) {
    QByteArray table;
    for (auto it = words.cbegin(); it != words.cend(); ++it)
        table += QByteArray::number(it.key(), 16).toUpper().rightJustified(2, '0') + '=' +
                 it.value().toLatin1() + "\r\n";
    if (table.size() > 255)
        throw std::length_error("code table longer than 255 bytes");
    QByteArray out;
    out += 'H';
    out += static_cast<char>(table.size());
    out += table;
    const auto count = static_cast<quint32>(text.size());
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((count >> shift) & 0xFF);
    unsigned char byte = 0;
    int bits = 0;
    for (char c : text) {
        for (QChar bit : words.value(static_cast<unsigned char>(c))) {
            byte = static_cast<unsigned char>((byte << 1) | (bit == QLatin1Char('1') ? 1 : 0));
            if (++bits == 8) {
                out += static_cast<char>(byte);
                byte = 0;
                bits = 0;
            }
        }
    }
    if (bits > 0)
        out += static_cast<char>(byte << (8 - bits));
    return out;
}

inline QByteArray Compress(const QByteArray& text) {
    return Compress(text, BuildCode(text));
}

} // namespace zqdtest
