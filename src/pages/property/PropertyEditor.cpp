#include "PropertyEditor.h"

#include "PropertyListing.h"
#include "PropertyPage.h"

#include "common/Guard.h"
#include "common/TextRules.h"
#include "controls/CommandButton.h"
#include "controls/EntryField.h"
#include "controls/FieldEvents.h"
#include "controls/ListBox.h"
#include "controls/basFunction.h"
#include "data/PropertyEntryRules.h"
#include "data/clsConsoleData.h"
#include "model/clsProperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

PropertyEditor::PropertyEditor(PropertyPage& page, clsConsoleData& data, const clsVersion& version,
                               MessageLine& messages, const PropertyListing& listing)
    : m_page(page), m_data(data), m_version(version), m_messages(messages), m_listing(listing) {
    FieldEvents& name = FieldEvents::of(m_page.txtPropertyName);
    name.onGotFocus([this] { txtPropertyName_GotFocus(); });
    name.onValidate([this] { txtPropertyName_Validate(); });
    FieldEvents& type = FieldEvents::of(m_page.cmbDataType);
    type.onGotFocus([this] { cmbDataType_GotFocus(); });
    type.onValidate([this] { cmbDataType_Validate(); });
    type.onLostFocus([this] { cmbDataType_LostFocus(); });
    FieldEvents& member = FieldEvents::of(m_page.txtMemberName);
    member.onGotFocus([this] { txtMemberName_GotFocus(); });
    member.onValidate([this] { txtMemberName_Validate(); });
}

std::int16_t PropertyEditor::valueOf(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

bool PropertyEditor::mfn_blnEntryCheckProperty() {
    return guarded(QStringLiteral("mfn_blnEntryCheckProperty"), false, [this] {
        const PropertyEntryRules::Entry entry{
            m_page.txtPropertyName->text(), m_page.cmbDataType->currentText(),
            m_page.txtMemberName->text(),   valueOf(m_page.chkLet),
            valueOf(m_page.chkSet),         valueOf(m_page.chkGet)};
        const PropertyEntryRules::Result result = PropertyEntryRules::check(
            entry, m_data.DataTypes(),
            [this](const QString& member, const QString& name) {
                return m_listing.index().memberTakenByOther(member, name);
            },
            m_version);

        // The fields the check reached are written back trimmed; the later ones stay as typed.
        using PropertyEntryRules::Field;
        EntryField::trimField(m_page.txtPropertyName);
        if (result.field >= Field::DataType)
            EntryField::trimField(m_page.cmbDataType);
        if (result.field >= Field::MemberName)
            EntryField::trimField(m_page.txtMemberName);

        QWidget* field = nullptr;
        const QLabel* caption = nullptr;
        switch (result.field) {
        case Field::PropertyName:
            field = m_page.txtPropertyName;
            caption = m_page.lblPropertyName;
            break;
        case Field::DataType:
            field = m_page.cmbDataType;
            caption = m_page.lblDataType;
            break;
        case Field::MemberName:
            field = m_page.txtMemberName;
            caption = m_page.lblMemberName;
            break;
        case Field::Procedure:
            // The entry is written with the type settled against the catalog of this moment, which
            // may untick a box the editor still shows (the type became an object type since it was
            // shown); the check settled it the same way.
            msb_blnSetDataType();
            field = m_page.chkLet->isEnabled() ? m_page.chkLet : m_page.chkSet;
            caption = m_page.lblProcedure;
            break;
        }
        if (result.passed())
            return true;
        EntryField::rejectEntry(m_messages, caption, PropertyEntryRules::tailOf(result.fault), field);
        return false;
    });
}

void PropertyEditor::msb_blnSetDataType() {
    guarded(QStringLiteral("msb_blnSetDataType"), [this] {
        const std::shared_ptr<clsDataType> record =
            m_data.DataTypes().DataType(m_page.cmbDataType->currentText());
        if (!record) {
            m_page.chkTypeIsObject->setChecked(false);
            m_page.chkLet->setEnabled(true);
            m_page.chkSet->setEnabled(true);
            return;
        }
        if (m_page.cmbDataType->currentText() != record->TypeName())
            m_page.cmbDataType->setEditText(record->TypeName());
        if (record->IsObject() == 1) {
            m_page.chkLet->setChecked(false);
            m_page.chkLet->setEnabled(false);
            m_page.chkSet->setEnabled(true);
            m_page.chkTypeIsObject->setChecked(true);
        } else {
            m_page.chkLet->setEnabled(true);
            m_page.chkSet->setChecked(false);
            m_page.chkSet->setEnabled(false);
            m_page.chkTypeIsObject->setChecked(false);
        }
    });
}

void PropertyEditor::msb_SetMemberName() {
    guarded(QStringLiteral("msb_SetMemberName"), [this] {
        const std::shared_ptr<clsDataType> record =
            m_data.DataTypes().DataType(TextRules::trimBlanks(m_page.cmbDataType->currentText()));
        const QString name = TextRules::trimBlanks(m_page.txtPropertyName->text());
        // Leaving the combo settles it twice; the field is written once, so a screen reader hears
        // the suggestion once.
        if (record && !name.isEmpty() && m_page.txtMemberName->text() != record->Prefix() + name)
            m_page.txtMemberName->setText(record->Prefix() + name);
    });
}

void PropertyEditor::msb_ShowProperty(const std::shared_ptr<clsProperty>& property) {
    guarded(QStringLiteral("msb_ShowProperty"), [&] {
        if (!property) {
            m_page.cmdEntryProperty->setCaption(EntryField::AddCaption.toString());
            return;
        }
        showFields(*property);
        m_page.cmdEntryProperty->setCaption(EntryField::UpdateCaption.toString());
    });
}

void PropertyEditor::showFields(const clsProperty& property) {
    m_page.txtPropertyName->setText(property.PropertyName());
    m_page.cmbDataType->setEditText(property.DataType());
    cmbDataType_Validate();
    // Written after the settling, so the editor shows what is stored.
    m_page.txtMemberName->setText(property.MemberName());
    m_page.chkLet->setChecked(property.LetProcedureFlg() != 0);
    m_page.chkSet->setChecked(property.SetProcedureFlg() != 0);
    m_page.chkGet->setChecked(property.GetProcedureFlg() != 0);
}

void PropertyEditor::txtPropertyName_GotFocus() {
    basFunction::gsb_ControlSetSel(m_page.txtPropertyName);
    m_page.txtPropertyName->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void PropertyEditor::cmbDataType_GotFocus() {
    basFunction::gsb_ControlSetSel(m_page.cmbDataType);
    m_page.cmbDataType->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_page.cmbDataType->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void PropertyEditor::txtMemberName_GotFocus() {
    basFunction::gsb_ControlSetSel(m_page.txtMemberName);
    m_page.txtMemberName->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void PropertyEditor::txtPropertyName_Validate() {
    guarded(QStringLiteral("txtPropertyName_Validate"), [this] {
        const std::shared_ptr<clsProperty> property =
            m_listing.index().byName(EntryField::trimField(m_page.txtPropertyName));
        if (!property) {
            m_page.cmdEntryProperty->setCaption(EntryField::AddCaption.toString());
            msb_blnSetDataType();
            msb_SetMemberName();
            m_page.lstMember->setListIndex(-1);
            return;
        }
        m_page.cmdEntryProperty->setCaption(EntryField::UpdateCaption.toString());
        showFields(*property);
        // The search starts at this property's own line: another property's line may read the same
        // but for letter case, and the first match from the top would be that one.
        const int line = m_listing.lineOf(*property);
        basFunction::gfn_blnSelectList(m_page.lstMember, property->DeclarationMember(),
                                       line > 0 ? line - 1 : -1);
    });
}

void PropertyEditor::cmbDataType_Validate() {
    guarded(QStringLiteral("cmbDataType_Validate"), [this] {
        EntryField::trimField(m_page.cmbDataType);
        msb_blnSetDataType();
        msb_SetMemberName();
    });
}

void PropertyEditor::cmbDataType_LostFocus() {
    cmbDataType_Validate();
}

void PropertyEditor::txtMemberName_Validate() {
    EntryField::trimField(m_page.txtMemberName);
}

void PropertyEditor::writeProperty(clsProperty& property, const QString& name, const QString& type) {
    msb_blnSetDataType();
    const PropertyEntryRules::Entry entry{name,
                                          type,
                                          m_page.txtMemberName->text(),
                                          valueOf(m_page.chkLet),
                                          valueOf(m_page.chkSet),
                                          valueOf(m_page.chkGet)};
    // The object flag as the entry rules settle it, the import's too: a catalog type's own, or for a
    // type the catalog does not know, Set wanted and Let not.
    PropertyEntryRules::Entry settled = entry;
    std::int16_t isObject = 0;
    PropertyEntryRules::settle(settled, isObject, m_data.DataTypes());
    m_page.chkTypeIsObject->setChecked(isObject == 1);
    PropertyEntryRules::write(property, entry, isObject);
}
