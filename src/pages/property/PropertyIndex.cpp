/*
 * Keeps two hashes over the same properties, one that owns them by upper-cased name and one that
 * points to them by member name. Both keys are read from the property at the time of the call, so
 * a property has to be erased before it is renamed and inserted again afterwards.
 */
#include "PropertyIndex.h"

#include "model/clsProperty.h"

std::shared_ptr<clsProperty> PropertyIndex::byName(const QString& name) const {
    const auto found = m_byName.constFind(name.toUpper());
    if (found == m_byName.constEnd() || found.value()->DeleteFlg() == -1)
        return nullptr;
    return found.value();
}

bool PropertyIndex::memberTakenByOther(const QString& memberName, const QString& propertyName) const {
    // Several properties may share a member name; a QMultiHash keeps equal keys together, so the
    // loop ends at the first different key.
    for (auto it = m_byMember.constFind(memberName); it != m_byMember.constEnd() && it.key() == memberName;
         ++it) {
        const clsProperty* property = it.value();
        if (property->DeleteFlg() != -1 && property->PropertyName() != propertyName)
            return true;
    }
    return false;
}

void PropertyIndex::insert(const std::shared_ptr<clsProperty>& property) {
    m_byName.insert(property->PropertyName().toUpper(), property);
    m_byMember.insert(property->MemberName(), property.get());
}

void PropertyIndex::erase(const clsProperty& property) {
    const auto found = m_byName.find(property.PropertyName().toUpper());
    // The entry goes only if it is this very object, not another property stored under the same
    // name.
    if (found != m_byName.end() && found.value().get() == &property)
        m_byName.erase(found);
    m_byMember.remove(property.MemberName(), &property);
}

void PropertyIndex::clear() {
    m_byName.clear();
    m_byMember.clear();
}
