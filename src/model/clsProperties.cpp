/*
 * Keeps the property definitions in one vector, where a definition's index is its position.
 * Deleting one only sets its flag, so the positions of the others stay valid, and the two text
 * look-ups share one linear search that passes over flagged entries. Only DeleteAll empties the
 * vector, and restore can put back definitions that a caller has held on to.
 */
#include "clsProperties.h"

#include "common/Guard.h"

namespace {
template <typename Key>
std::shared_ptr<clsProperty> firstLive(const std::vector<std::shared_ptr<clsProperty>>& properties,
                                       const QString& text, Key&& key) {
    const QString upper = text.toUpper();
    for (const auto& property : properties) {
        // Only -1 counts as deleted; any other flag value leaves the definition live. Where
        // several live ones match, the earliest added wins.
        if (property->DeleteFlg() == -1)
            continue;
        if (key(*property).toUpper() == upper)
            return property;
    }
    return nullptr;
}
} // namespace

clsProperties::~clsProperties() {
    guarded(QStringLiteral("clsProperties Class_Terminate"), [this] { DeleteAll(); });
}

std::shared_ptr<clsProperty> clsProperties::Property(std::int16_t position) const {
    return guarded(QStringLiteral("clsProperties Get Property"), std::shared_ptr<clsProperty>(), [&] {
        if (position < 0 || position >= PropertyCount())
            throw VbError::indexOutOfRange();
        return m_properties[static_cast<std::size_t>(position)];
    });
}

std::shared_ptr<clsProperty> clsProperties::Property(const QString& name) const {
    return guarded(QStringLiteral("clsProperties Get Property"), std::shared_ptr<clsProperty>(),
                   [&] { return findByName(name); });
}

std::shared_ptr<clsProperty> clsProperties::findByName(const QString& name) const {
    return firstLive(m_properties, name,
                     [](const clsProperty& p) -> const QString& { return p.PropertyName(); });
}

std::shared_ptr<clsProperty> clsProperties::SearchProperty(const QString& declaration) const {
    return guarded(QStringLiteral("clsProperties SearchProperty"), std::shared_ptr<clsProperty>(), [&] {
        return firstLive(m_properties, declaration,
                         [](const clsProperty& p) { return p.DeclarationMember(); });
    });
}

bool clsProperties::AddProperty() {
    return guarded(QStringLiteral("clsProperties AddProperty"), false, [this] {
        // PropertyCount narrows the size to 16 bits, where 32767 is the highest value. One entry
        // more would make the count negative, and the look-up by position would then reject every
        // position.
        if (m_properties.size() >= static_cast<std::size_t>(MaxCount))
            throw VbError::overflow();
        auto property = std::make_shared<clsProperty>();
        property->setParameter(m_parameter);
        m_properties.push_back(std::move(property));
        return true;
    });
}

bool clsProperties::DeleteProperty(std::int16_t position) {
    return guarded(QStringLiteral("clsProperties DeleteProperty"), false, [&] {
        if (const auto property = Property(position))
            property->setDeleteFlg(-1);
        // True is also the answer when no definition was found to mark.
        return true;
    });
}

bool clsProperties::DeleteProperty(const QString& name) {
    return guarded(QStringLiteral("clsProperties DeleteProperty"), false, [&] {
        if (const auto property = findByName(name))
            property->setDeleteFlg(-1);
        return true;
    });
}

bool clsProperties::DeleteAll() {
    return guarded(QStringLiteral("clsProperties DeleteAll"), false, [this] {
        m_properties.clear();
        return true;
    });
}

bool clsProperties::restore(const std::vector<std::shared_ptr<clsProperty>>& earlier) {
    // Tested before anything is inserted, so a refusal leaves the list as it was. With 3 earlier
    // definitions and 2 added since, the earlier ones take positions 0 to 2 and the added ones
    // move to 3 and 4.
    if (earlier.size() + m_properties.size() > static_cast<std::size_t>(MaxCount))
        return false;
    m_properties.insert(m_properties.begin(), earlier.begin(), earlier.end());
    return true;
}
