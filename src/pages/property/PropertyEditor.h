#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class clsConsoleData;
class clsProperty;
class clsVersion;
class MessageLine;
class PropertyListing;
class PropertyPage;
class QCheckBox;

// The editor of the property page: the fields of one property, their focus and validate steps,
// the settling of the data type against the catalog, and the entry check of the add command.
class PropertyEditor {
public:
    // Binds the focus and validate steps of the page's fields.
    PropertyEditor(PropertyPage& page, clsConsoleData& data, const clsVersion& version, MessageLine& messages,
                   const PropertyListing& listing);

    // The entry check: true when the editor holds an entry the add command may take.
    bool mfn_blnEntryCheckProperty();
    void msb_blnSetDataType();
    void msb_ShowProperty(const std::shared_ptr<clsProperty>& property);
    // Writes the editor's entry into the property, in the add command's order, with the name and
    // type as entered and trimmed.
    void writeProperty(clsProperty& property, const QString& name, const QString& type);

    // The value a check box gives a 16-bit flag: 0 clear, 1 ticked.
    static std::int16_t valueOf(const QCheckBox* box);

private:
    void msb_SetMemberName();
    // The stored fields of a property, the type settled as leaving the combo settles it.
    void showFields(const clsProperty& property);
    void txtPropertyName_GotFocus();
    void cmbDataType_GotFocus();
    void txtMemberName_GotFocus();
    void txtPropertyName_Validate();
    void cmbDataType_Validate();
    void cmbDataType_LostFocus();
    void txtMemberName_Validate();

    PropertyPage& m_page;
    clsConsoleData& m_data;
    const clsVersion& m_version;
    MessageLine& m_messages;
    const PropertyListing& m_listing;
};
