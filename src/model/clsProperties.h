#pragma once

#include "clsProperty.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The properties defined in this run, in the order of adding. Nothing is ever removed singly:
// deleting marks the definition, look-ups by name and by declaration skip marked ones.
class clsProperties {
public:
    static constexpr std::int16_t MaxCount = 32767;

    clsProperties() = default;
    ~clsProperties();
    clsProperties(const clsProperties&) = delete;
    clsProperties& operator=(const clsProperties&) = delete;

    // By position, marked definitions included; a position outside the list is reported.
    std::shared_ptr<clsProperty> Property(std::int16_t position) const;
    // By name, letter case ignored, marked definitions skipped.
    std::shared_ptr<clsProperty> Property(const QString& name) const;
    // The first live definition whose declaration line equals the text, letter case ignored.
    std::shared_ptr<clsProperty> SearchProperty(const QString& declaration) const;

    std::int16_t PropertyCount() const { return static_cast<std::int16_t>(m_properties.size()); }

    const QString& Parameter() const { return m_parameter; }
    void setParameter(const QString& value) { m_parameter = value; }

    bool AddProperty();
    bool DeleteProperty(std::int16_t position);
    bool DeleteProperty(const QString& name);
    bool DeleteAll();

    // Every definition, marked ones included, in the order of adding.
    const std::vector<std::shared_ptr<clsProperty>>& properties() const { return m_properties; }
    // Puts definitions that a DeleteAll released back at the front, at the positions they had, ahead
    // of any added since. False, changing nothing, when together they would pass the limit.
    bool restore(const std::vector<std::shared_ptr<clsProperty>>& earlier);

private:
    std::shared_ptr<clsProperty> findByName(const QString& name) const;

    std::vector<std::shared_ptr<clsProperty>> m_properties;
    QString m_parameter;
};
