#pragma once

#include "clsDataType.h"

#include <cstdint>
#include <span>
#include <vector>

// The catalog's look-up by name: of the records whose upper-case names equal the upper-case text,
// the lowest one not marked deleted. A table of the lowest position of each upper-case name and,
// from each position, the next one of the same name; rebuilt when the names have changed since.
class CatalogNameIndex {
public:
    // The position found, or -1. names is the catalog's count of name changes and additions.
    std::int32_t find(std::span<clsDataType* const> records, std::uint64_t names, const QString& typeName);

private:
    void rebuild(std::span<clsDataType* const> records);
    std::size_t slotOf(std::span<clsDataType* const> records, const QString& upperName) const;

    std::uint64_t m_indexed = ~std::uint64_t(0);
    // Open addressing in one table of at least twice the records: position + 1, 0 for a free slot.
    std::vector<std::int32_t> m_slots;
    std::vector<std::int32_t> m_nextOfName;
};
