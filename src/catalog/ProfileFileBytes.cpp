#include "ProfileFile.h"

#include <algorithm>
#include <tuple>
#include <vector>

// The document's bytes: the file's bytes with the written lines put in their places.

namespace {

bool endsInLineBreak(const QByteArray& bytes) {
    return bytes.isEmpty() || bytes.back() == '\n' || bytes.back() == '\r';
}

} // namespace

// The file's bytes with the written lines in their places: replaced lines, keys added after their
// section's last key line, and sections added at the end.
QByteArray ProfileFile::toBytes() const {
    const Index& index = m_index;
    // (offset in the file, whether it is an insertion, section or entry); insertions go first, and
    // no replaced line starts where lines are inserted.
    std::vector<std::tuple<qint32, bool, qint32>> edits;
    for (std::size_t i = 0; i < index.sections.size(); ++i) {
        const Section& section = index.sections[i];
        if (section.anchor >= 0 && section.firstAdded >= 0)
            edits.emplace_back(section.anchor, false, static_cast<qint32>(i));
    }
    for (const qint32 entry : index.replaced)
        edits.emplace_back(index.entries[static_cast<std::size_t>(entry)].originalBegin, true, entry);
    std::sort(edits.begin(), edits.end());

    QByteArray out;
    qsizetype size = m_bytes.size();
    for (const WrittenLine& line : index.written)
        size += line.bytes.size() + 2;
    out.reserve(size + 2 * static_cast<qsizetype>(index.sections.size()) + 2);
    const auto addLines = [&](qint32 first) {
        for (qint32 i = first; i >= 0; i = index.written[static_cast<std::size_t>(i)].next)
            out.append(index.written[static_cast<std::size_t>(i)].bytes).append("\r\n", 2);
    };
    qint32 position = 0;
    for (const auto& [offset, replaces, item] : edits) {
        out.append(QByteArrayView(m_bytes.constData() + position, offset - position));
        if (replaces) {
            const Entry& entry = index.entries[static_cast<std::size_t>(item)];
            out.append(index.written[static_cast<std::size_t>(entry.line.begin)].bytes);
            position = entry.originalEnd;
        } else {
            const Section& section = index.sections[static_cast<std::size_t>(item)];
            if (section.anchorNeedsBreak)
                out.append("\r\n", 2);
            addLines(section.firstAdded);
            position = offset;
        }
    }
    out.append(QByteArrayView(m_bytes.constData() + position, m_bytes.size() - position));
    for (const qint32 item : index.atEnd) {
        // A section added at the end needs the file's last line to end first.
        if (!endsInLineBreak(out))
            out.append("\r\n", 2);
        const Section& section = index.sections[static_cast<std::size_t>(item)];
        out.append(index.written[static_cast<std::size_t>(section.header.begin)].bytes).append("\r\n", 2);
        addLines(section.firstAdded);
    }
    return out;
}
