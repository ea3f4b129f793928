#pragma once

#include <QHash>
#include <QString>
#include <memory>

class clsProperty;

// The page's index of the live properties, by name (letter case ignored, as the property list's
// look-up by name compares) and by exact member name. The page is the only writer of the list, so
// it keeps the index in step; each look-up then costs the same for one property as for 32767.
class PropertyIndex {
public:
    // The live property with this name, letter case ignored, or nothing.
    std::shared_ptr<clsProperty> byName(const QString& name) const;

    // True when a live property other than the one named (exact comparison) has this exact member
    // name.
    bool memberTakenByOther(const QString& memberName, const QString& propertyName) const;

    // Under the property's current name and member name.
    void insert(const std::shared_ptr<clsProperty>& property);
    void erase(const clsProperty& property);
    void clear();

private:
    QHash<QString, std::shared_ptr<clsProperty>> m_byName;
    QMultiHash<QString, const clsProperty*> m_byMember;
};
