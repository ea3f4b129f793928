#include "CatalogNameIndex.h"

#include <QHash>

std::size_t CatalogNameIndex::slotOf(std::span<clsDataType* const> records, const QString& upperName) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = qHash(upperName) & mask;
    while (m_slots[slot] != 0 &&
           records[static_cast<std::size_t>(m_slots[slot] - 1)]->upperTypeName() != upperName)
        slot = (slot + 1) & mask;
    return slot;
}

void CatalogNameIndex::rebuild(std::span<clsDataType* const> records) {
    const auto count = static_cast<std::int32_t>(records.size());
    std::size_t tableSize = 16;
    while (tableSize < 2 * static_cast<std::size_t>(count))
        tableSize *= 2;
    m_slots.assign(tableSize, 0);
    m_nextOfName.assign(static_cast<std::size_t>(count), -1);
    // From the top down, so that each name's chain runs from its lowest position upwards.
    for (std::int32_t position = count - 1; position >= 0; --position) {
        const std::size_t slot =
            slotOf(records, records[static_cast<std::size_t>(position)]->upperTypeName());
        if (m_slots[slot] != 0)
            m_nextOfName[static_cast<std::size_t>(position)] = m_slots[slot] - 1;
        m_slots[slot] = position + 1;
    }
}

std::int32_t CatalogNameIndex::find(std::span<clsDataType* const> records, std::uint64_t names,
                                    const QString& typeName) {
    if (m_indexed != names) {
        rebuild(records);
        m_indexed = names;
    }
    // Marked records are skipped where they stand: of the same name, the lowest live one wins.
    for (std::int32_t position = m_slots[slotOf(records, typeName.toUpper())] - 1; position >= 0;
         position = m_nextOfName[static_cast<std::size_t>(position)]) {
        if (records[static_cast<std::size_t>(position)]->DeleteFlg() != -1)
            return position;
    }
    return -1;
}
