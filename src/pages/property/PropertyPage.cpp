#include "PropertyPage.h"

#include "PropertyUndo.h"

#include "common/Guard.h"
#include "common/TextRules.h"
#include "common/clsVersion.h"
#include "controls/CommandButton.h"
#include "controls/CrLfPlainTextEdit.h"
#include "controls/DesktopHooks.h"
#include "controls/EntryField.h"
#include "controls/FieldEvents.h"
#include "controls/FrameBox.h"
#include "controls/FrameOverlay.h"
#include "controls/ListBox.h"
#include "controls/MessageLine.h"
#include "controls/MoveButtons.h"
#include "controls/Twips.h"
#include "controls/UiFonts.h"
#include "controls/basFunction.h"
#include "data/PropertyEntryRules.h"
#include "data/clsConsoleData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalBlocker>
#include <QUndoStack>
#include <algorithm>
#include <cstdlib>

namespace {

const QString Confirmation = QStringLiteral("確認");
const QString CrLf = QStringLiteral("\r\n");

template <typename Widget> Widget* place(Widget* widget, const QString& name, const QRect& geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

CommandButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry,
                      qreal points) {
    auto* result = place(new CommandButton(caption, parent), name, geometry);
    result->setFont(UiFonts::gothic(points));
    return result;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    return place(new QLabel(caption, parent), name, geometry);
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    auto* result = place(new QCheckBox(caption, parent), name, geometry);
    result->setAccessibleName(caption);
    return result;
}

// The value a check box gives a 16-bit flag: 0 clear, 1 ticked.
std::int16_t valueOf(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

} // namespace

PropertyPage::PropertyPage(clsConsoleData& data, const clsVersion& version, MessageLine& messages,
                           QWidget* parent)
    : QWidget(parent), m_data(data), m_version(version), m_messages(messages) {
    setObjectName(QStringLiteral("pctMain"));
    setFont(UiFonts::gothic(9));
    resize(Twips::rect(0, 0, 8205, 5115).size());
    createControls();
    m_box = std::make_unique<ProcedureBox>(txtProcedure);
    bindEvents();
    bindUndoKeys();
}

PropertyPage::~PropertyPage() = default;

void PropertyPage::createControls() {
    using Twips::rect;

    lblPropertyName = label(this, QStringLiteral("lblPropertyName"), QStringLiteral("プロパティ名"),
                            rect(195, 390, 1620, 255));
    txtPropertyName =
        place(new QLineEdit(this), QStringLiteral("txtPropertyName"), rect(195, 600, 2175, 300));
    lblDataType =
        label(this, QStringLiteral("lblDataType"), QStringLiteral("データ型"), rect(180, 1005, 1095, 255));
    cmbDataType = place(new QComboBox(this), QStringLiteral("cmbDataType"), rect(180, 1200, 2220, 300));
    cmbDataType->setEditable(true);
    // What the user types is what the field holds until leaving it settles the type.
    cmbDataType->setCompleter(nullptr);
    cmbDataType->setInsertPolicy(QComboBox::NoInsert);
    lblMemberName = label(this, QStringLiteral("lblMemberName"), QStringLiteral("メンバ変数名"),
                          rect(195, 1620, 1215, 255));
    txtMemberName = place(new QLineEdit(this), QStringLiteral("txtMemberName"), rect(195, 1830, 2220, 300));
    lblProcedure = label(this, QStringLiteral("lblProcedure"), QStringLiteral("プロシージャ"),
                         rect(195, 2250, 1230, 210));
    chkLet = checkBox(this, QStringLiteral("chkLet"), QStringLiteral("Let"), rect(195, 2430, 615, 255));
    chkSet = checkBox(this, QStringLiteral("chkSet"), QStringLiteral("Set"), rect(795, 2430, 615, 255));
    chkGet = checkBox(this, QStringLiteral("chkGet"), QStringLiteral("Get"), rect(1395, 2430, 615, 255));
    chkTypeIsObject = checkBox(this, QStringLiteral("chkTypeIsObject"), QStringLiteral("IsObject"),
                               rect(195, 2670, 1200, 195));
    {
        QPalette palette = chkTypeIsObject->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        chkTypeIsObject->setPalette(palette);
        // It only carries the object flag of the type last settled.
        chkTypeIsObject->hide();
    }
    cmdEntryProperty = button(this, QStringLiteral("cmdEntryProperty"), EntryField::AddCaption.toString(),
                              rect(180, 2880, 1050, 405), 9.75);
    cmdClearProperty = button(this, QStringLiteral("cmdClearProperty"), QStringLiteral("クリア(&C)"),
                              rect(1210, 2880, 1050, 405), 9.75);
    fraClipBord = place(new FrameBox(QStringLiteral("画面操作"), this), QStringLiteral("fraClipBord"),
                        rect(150, 3800, 1320, 795));
    cmdClearAll = button(fraClipBord, QStringLiteral("cmdClearAll"), QStringLiteral("全消去(&X)"),
                         rect(120, 240, 1050, 405), 9);

    Label1 =
        label(this, QStringLiteral("Label1"), QStringLiteral("メンバ変数宣言部"), rect(2565, 360, 1590, 195));
    lstMember = place(new ListBox(this), QStringLiteral("lstMember"), rect(2565, 585, 5145, 1860));
    // Every line is one line of the same font: the view need not measure 32767 lines on each change.
    lstMember->setUniformItemSizes(true);
    FrameOverlay::install(lstMember);
    cmdCopy[0] = button(this, QStringLiteral("cmdCopy_0"), QStringLiteral("コピー(&V)"),
                        rect(6640, 180, 1050, 405), 9.75);
    cmdMoveProperty[0] = button(this, QStringLiteral("cmdMoveProperty_0"), QStringLiteral("↑"),
                                rect(7700, 620, 315, 315), 8.25);
    cmdMoveProperty[0]->setAccessibleDescription(EntryField::MoveUpDescription.toString());
    cmdMoveProperty[1] = button(this, QStringLiteral("cmdMoveProperty_1"), QStringLiteral("↓"),
                                rect(7700, 1025, 315, 315), 8.25);
    cmdMoveProperty[1]->setAccessibleDescription(EntryField::MoveDownDescription.toString());
    cmdDelProperty =
        button(this, QStringLiteral("cmdDelProperty"), QStringLiteral("×"), rect(7700, 2140, 315, 315), 9);
    cmdDelProperty->setAccessibleDescription(EntryField::DeleteDescription.toString());
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("プロパティ宣言部"),
                   rect(2565, 2790, 1590, 195));
    cmdCopy[1] = button(this, QStringLiteral("cmdCopy_1"), QStringLiteral("コピー(&P)"),
                        rect(6640, 2610, 1050, 405), 9.75);
    txtProcedure =
        place(new CrLfPlainTextEdit(this), QStringLiteral("txtProcedure"), rect(2580, 3015, 5130, 1935));
    txtProcedure->setReadOnly(true);
    txtProcedure->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtProcedure->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtProcedure->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtProcedure->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtProcedure->setTabChangesFocus(true);
    FrameOverlay::install(txtProcedure);

    for (CommandButton* disabled :
         {cmdCopy[0], cmdCopy[1], cmdMoveProperty[0], cmdMoveProperty[1], cmdDelProperty})
        disabled->setEnabled(false);

    // Names and types are identifiers: no composition window.
    for (QWidget* field :
         {static_cast<QWidget*>(txtPropertyName), static_cast<QWidget*>(cmbDataType),
          static_cast<QWidget*>(cmbDataType->lineEdit()), static_cast<QWidget*>(txtMemberName)})
        field->setAttribute(Qt::WA_InputMethodEnabled, false);

    EntryField::labelFor(lblPropertyName, txtPropertyName);
    EntryField::labelFor(lblDataType, cmbDataType);
    // The combo's own line edit stays unnamed: a screen reader takes an empty entry's name for the
    // combo's value and would say the label twice.
    EntryField::labelFor(lblMemberName, txtMemberName);
    // One caption for the three boxes: no box is labelled by it (a reader would name the first box
    // by it), each speaks its own caption and is described by the group's.
    for (QCheckBox* box : {chkLet, chkSet, chkGet})
        box->setAccessibleDescription(lblProcedure->text());
    EntryField::labelFor(Label1, lstMember);
    EntryField::labelFor(Label2, txtProcedure);

    const QList<QWidget*> order{
        txtPropertyName,    cmbDataType,        txtMemberName,  chkLet,      chkSet,      chkGet,
        cmdEntryProperty,   cmdClearProperty,   cmdCopy[0],     cmdCopy[1],  cmdClearAll, lstMember,
        cmdMoveProperty[0], cmdMoveProperty[1], cmdDelProperty, txtProcedure};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void PropertyPage::bindEvents() {
    FieldEvents& name = FieldEvents::of(txtPropertyName);
    name.onGotFocus([this] { txtPropertyName_GotFocus(); });
    name.onValidate([this] { txtPropertyName_Validate(); });
    FieldEvents& type = FieldEvents::of(cmbDataType);
    type.onGotFocus([this] { cmbDataType_GotFocus(); });
    type.onValidate([this] { cmbDataType_Validate(); });
    type.onLostFocus([this] { cmbDataType_LostFocus(); });
    FieldEvents& member = FieldEvents::of(txtMemberName);
    member.onGotFocus([this] { txtMemberName_GotFocus(); });
    member.onValidate([this] { txtMemberName_Validate(); });
    FieldEvents::of(txtProcedure).onGotFocus([this] { txtProcedure_GotFocus(); });

    connect(lstMember, &ListBox::Click, this, [this] { lstMember_Click(); });
    const auto linesChanged = [this] { emit holdsPropertiesChanged(holdsProperties()); };
    connect(&lstMember->lines(), &QAbstractItemModel::rowsInserted, this, linesChanged);
    connect(&lstMember->lines(), &QAbstractItemModel::rowsRemoved, this, linesChanged);
    connect(&lstMember->lines(), &QAbstractItemModel::modelReset, this, linesChanged);
    connect(cmdEntryProperty, &QPushButton::clicked, this, [this] { cmdEntryProperty_Click(); });
    connect(cmdDelProperty, &QPushButton::clicked, this, [this] { cmdDelProperty_Click(); });
    connect(cmdClearProperty, &QPushButton::clicked, this, [this] { cmdClearProperty_Click(); });
    connect(cmdClearAll, &QPushButton::clicked, this, [this] { cmdClearAll_Click(); });
    for (int index = 0; index < 2; ++index) {
        connect(cmdCopy[index], &QPushButton::clicked, this, [this, index] { cmdCopy_Click(index); });
        connect(cmdMoveProperty[index], &QPushButton::clicked, this,
                [this, index] { cmdMoveProperty_Click(index); });
    }
}

// --- the editor ---

bool PropertyPage::mfn_blnEntryCheckProperty() {
    return guarded(QStringLiteral("mfn_blnEntryCheckProperty"), false, [this] {
        const PropertyEntryRules::Entry entry{txtPropertyName->text(), cmbDataType->currentText(),
                                              txtMemberName->text(),   valueOf(chkLet),
                                              valueOf(chkSet),         valueOf(chkGet)};
        const PropertyEntryRules::Result result = PropertyEntryRules::check(
            entry, m_data.DataTypes(),
            [this](const QString& member, const QString& name) {
                return m_index.memberTakenByOther(member, name);
            },
            m_version);

        // The fields the check reached are written back trimmed; the later ones stay as typed.
        using PropertyEntryRules::Field;
        EntryField::trimField(txtPropertyName);
        if (result.field >= Field::DataType)
            EntryField::trimField(cmbDataType);
        if (result.field >= Field::MemberName)
            EntryField::trimField(txtMemberName);

        QWidget* field = nullptr;
        const QLabel* caption = nullptr;
        switch (result.field) {
        case Field::PropertyName:
            field = txtPropertyName;
            caption = lblPropertyName;
            break;
        case Field::DataType:
            field = cmbDataType;
            caption = lblDataType;
            break;
        case Field::MemberName:
            field = txtMemberName;
            caption = lblMemberName;
            break;
        case Field::Procedure:
            // The entry is written with the type settled against the catalog of this moment, which
            // may untick a box the editor still shows (the type became an object type since it was
            // shown); the check settled it the same way.
            msb_blnSetDataType();
            field = chkLet->isEnabled() ? chkLet : chkSet;
            caption = lblProcedure;
            break;
        }
        if (result.passed())
            return true;
        EntryField::rejectEntry(m_messages, caption, PropertyEntryRules::tailOf(result.fault), field);
        return false;
    });
}

void PropertyPage::msb_blnSetDataType() {
    guarded(QStringLiteral("msb_blnSetDataType"), [this] {
        const std::shared_ptr<clsDataType> record = m_data.DataTypes().DataType(cmbDataType->currentText());
        if (!record) {
            chkTypeIsObject->setChecked(false);
            chkLet->setEnabled(true);
            chkSet->setEnabled(true);
            return;
        }
        if (cmbDataType->currentText() != record->TypeName())
            cmbDataType->setEditText(record->TypeName());
        if (record->IsObject() == 1) {
            chkLet->setChecked(false);
            chkLet->setEnabled(false);
            chkSet->setEnabled(true);
            chkTypeIsObject->setChecked(true);
        } else {
            chkLet->setEnabled(true);
            chkSet->setChecked(false);
            chkSet->setEnabled(false);
            chkTypeIsObject->setChecked(false);
        }
    });
}

void PropertyPage::msb_SetMemberName() {
    guarded(QStringLiteral("msb_SetMemberName"), [this] {
        const std::shared_ptr<clsDataType> record =
            m_data.DataTypes().DataType(TextRules::trimBlanks(cmbDataType->currentText()));
        const QString name = TextRules::trimBlanks(txtPropertyName->text());
        // Leaving the combo settles it twice; the field is written once, so a screen reader hears
        // the suggestion once.
        if (record && !name.isEmpty() && txtMemberName->text() != record->Prefix() + name)
            txtMemberName->setText(record->Prefix() + name);
    });
}

void PropertyPage::msb_ShowProperty(const std::shared_ptr<clsProperty>& property) {
    guarded(QStringLiteral("msb_ShowProperty"), [&] {
        if (!property) {
            cmdEntryProperty->setCaption(EntryField::AddCaption.toString());
            return;
        }
        txtPropertyName->setText(property->PropertyName());
        cmbDataType->setEditText(property->DataType());
        cmbDataType_Validate();
        // Written after the settling, so the editor shows what is stored.
        txtMemberName->setText(property->MemberName());
        chkLet->setChecked(property->LetProcedureFlg() != 0);
        chkSet->setChecked(property->SetProcedureFlg() != 0);
        chkGet->setChecked(property->GetProcedureFlg() != 0);
        cmdEntryProperty->setCaption(EntryField::UpdateCaption.toString());
    });
}

void PropertyPage::txtPropertyName_GotFocus() {
    basFunction::gsb_ControlSetSel(txtPropertyName);
    txtPropertyName->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void PropertyPage::cmbDataType_GotFocus() {
    basFunction::gsb_ControlSetSel(cmbDataType);
    cmbDataType->setAttribute(Qt::WA_InputMethodEnabled, false);
    cmbDataType->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void PropertyPage::txtMemberName_GotFocus() {
    basFunction::gsb_ControlSetSel(txtMemberName);
    txtMemberName->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void PropertyPage::txtPropertyName_Validate() {
    guarded(QStringLiteral("txtPropertyName_Validate"), [this] {
        const std::shared_ptr<clsProperty> property = m_index.byName(EntryField::trimField(txtPropertyName));
        if (!property) {
            cmdEntryProperty->setCaption(EntryField::AddCaption.toString());
            msb_blnSetDataType();
            msb_SetMemberName();
            lstMember->setListIndex(-1);
            return;
        }
        cmdEntryProperty->setCaption(EntryField::UpdateCaption.toString());
        txtPropertyName->setText(property->PropertyName());
        cmbDataType->setEditText(property->DataType());
        cmbDataType_Validate();
        txtMemberName->setText(property->MemberName());
        chkLet->setChecked(property->LetProcedureFlg() != 0);
        chkSet->setChecked(property->SetProcedureFlg() != 0);
        chkGet->setChecked(property->GetProcedureFlg() != 0);
        // The search starts at this property's own line: another property's line may read the same
        // but for letter case, and the first match from the top would be that one.
        const int line = lineOf(*property);
        basFunction::gfn_blnSelectList(lstMember, property->DeclarationMember(), line > 0 ? line - 1 : -1);
    });
}

void PropertyPage::cmbDataType_Validate() {
    guarded(QStringLiteral("cmbDataType_Validate"), [this] {
        EntryField::trimField(cmbDataType);
        msb_blnSetDataType();
        msb_SetMemberName();
    });
}

void PropertyPage::cmbDataType_LostFocus() {
    cmbDataType_Validate();
}

void PropertyPage::txtMemberName_Validate() {
    EntryField::trimField(txtMemberName);
}

// --- the commands ---

int PropertyPage::lineOf(const clsProperty& property) const {
    const auto found = std::find_if(m_lines.cbegin(), m_lines.cend(), [&](const DisplayLine& line) {
        return line.property.get() == &property;
    });
    return found == m_lines.cend() ? -1 : static_cast<int>(found - m_lines.cbegin());
}

ProcedureBox::Point PropertyPage::blockStart(int line) const {
    ProcedureBox::Point at;
    for (int before = 0; before < line; ++before) {
        // Each block is followed by the CR LF that separates it from the next.
        at.offset += m_lines[static_cast<std::size_t>(before)].blockLength + 2;
        at.breaks += m_lines[static_cast<std::size_t>(before)].blockBreaks + 1;
    }
    return at;
}

void PropertyPage::lstMember_Click() {
    guarded(QStringLiteral("lstMember_Click"), [this] {
        m_messages.msb_ShowMessage(QString(), QString(), 0);
        const int index = lstMember->ListIndex();
        if (index < 0) {
            cmdEntryProperty->setCaption(EntryField::AddCaption.toString());
            return;
        }
        msb_ShowProperty(m_lines.at(static_cast<std::size_t>(index)).property);
        MoveButtons::setEnabled(cmdMoveProperty, index > 0, index < lstMember->count() - 1, lstMember);
        cmdDelProperty->setEnabled(true);
    });
}

void PropertyPage::writeProperty(clsProperty& property, const QString& name, const QString& type) {
    property.setPropertyName(name);
    property.setDataType(type);
    msb_blnSetDataType();
    // Set wanted and Let not makes an object, also of a type the catalog does not know: its Get needs
    // "Set " as much as the Set procedure does, or it fails at run time. (A catalog type has settled
    // the boxes already: an ordinary one has no Set, an object one has the flag.)
    if (chkSet->isChecked() && !chkLet->isChecked())
        chkTypeIsObject->setChecked(true);
    property.setMemberName(txtMemberName->text());
    // The object flag goes first, so that the Get text is built with it.
    property.setIsObject(valueOf(chkTypeIsObject));
    property.setLetProcedureFlg(valueOf(chkLet));
    property.setSetProcedureFlg(valueOf(chkSet));
    property.setGetProcedureFlg(valueOf(chkGet));
}

void PropertyPage::cmdEntryProperty_Click() {
    guarded(QStringLiteral("cmdEntryProperty_Click"), [this] {
        if (!mfn_blnEntryCheckProperty())
            return;
        const QString name = EntryField::trimField(txtPropertyName);
        const QString type = EntryField::trimField(cmbDataType);
        std::shared_ptr<clsProperty> property = m_index.byName(name);
        const Buttons before = buttons();
        const bool adding = !property;
        std::optional<clsProperty> old;

        if (!property) {
            clsProperties& properties = m_data.Properties();
            if (!properties.AddProperty())
                return;
            const auto position = static_cast<std::int16_t>(properties.PropertyCount() - 1);
            property = properties.Property(position);
            if (!property)
                return;
            writeProperty(*property, name, type);
            m_index.insert(property);
            const QString block = property->Procedures();
            lstMember->lines().append(property->DeclarationMember(), position);
            // Every line owns a block, an empty one too: the separator goes with the line, not with
            // the text before it.
            m_box->append(m_lines.empty() ? block : CrLf + block);
            m_lines.push_back({property, position, block.size(), ProcedureBox::breaksIn(block)});
        } else {
            if (lstMember->ListIndex() < 0)
                return;
            if (type == property->DataType() &&
                TextRules::trimBlanks(txtMemberName->text()) == property->MemberName() &&
                valueOf(chkLet) == property->LetProcedureFlg() &&
                valueOf(chkSet) == property->SetProcedureFlg() &&
                valueOf(chkGet) == property->GetProcedureFlg()) {
                cmdClearProperty_Click();
                return;
            }
            // The property's own line and block, which the selected line is whenever the editor shows
            // that property.
            const int line = lineOf(*property);
            if (line < 0)
                return;
            const QString oldBlock = property->Procedures();
            const ProcedureBox::Point at = blockStart(line);
            if (!m_box->holdsAt(at.offset, oldBlock))
                return;
            old = *property;
            {
                m_index.erase(*property);
                const auto reindex = qScopeGuard([&] { m_index.insert(property); });
                writeProperty(*property, name, type);
            }
            lstMember->lines().setText(line, property->DeclarationMember());
            // Taking out the block with one of its line breaks and putting the new block back with one
            // leaves the breaks where they were: the block alone is replaced.
            const QString block = property->Procedures();
            m_box->replace(at, oldBlock.size(), block);
            DisplayLine& shown = m_lines[static_cast<std::size_t>(line)];
            shown.blockLength = block.size();
            shown.blockBreaks = ProcedureBox::breaksIn(block);
        }
        cmdClearProperty_Click();
        cmdCopy[0]->setEnabled(true);
        cmdCopy[1]->setEnabled(true);
        if (adding)
            pushUndo(PropertyUndo::added(*this, property, before, buttons()));
        else if (old)
            pushUndo(PropertyUndo::updated(*this, property, *old, before, buttons()));
    });
}

int PropertyPage::addImported(const std::vector<ImportPlan::Addition>& additions, int leftOut) {
    return guarded(QStringLiteral("addImported"), 0, [&] {
        clsProperties& properties = m_data.Properties();
        QStringList declarations;
        std::vector<std::int32_t> positions;
        QString blocks;
        int added = 0;
        const Buttons before = buttons();
        const std::size_t firstLine = m_lines.size();
        {
            // The views take the batch in one step each, and the message line says what was added,
            // whatever stopped the batch.
            const auto show = qScopeGuard([&] {
                lstMember->lines().insert(lstMember->count(), declarations, positions);
                m_box->append(blocks);
                if (added == 0)
                    return;
                cmdClearProperty_Click();
                cmdCopy[0]->setEnabled(true);
                cmdCopy[1]->setEnabled(true);
                QString message = QStringLiteral("%1 件のプロパティを追加しました。").arg(added);
                if (leftOut > 0)
                    message += QStringLiteral("%1 件は取り込めませんでした。").arg(leftOut);
                m_messages.msb_ShowMessage(message, Confirmation, 64);
                pushUndo(PropertyUndo::imported(
                    *this,
                    std::vector<DisplayLine>(m_lines.begin() + static_cast<std::ptrdiff_t>(firstLine),
                                             m_lines.end()),
                    before, buttons()));
            });
            for (const ImportPlan::Addition& addition : additions) {
                if (!properties.AddProperty())
                    break;
                const auto position = static_cast<std::int16_t>(properties.PropertyCount() - 1);
                const std::shared_ptr<clsProperty> property = properties.Property(position);
                if (!property)
                    break;
                // The add command's order: the object flag before the procedure flags.
                const PropertyEntryRules::Entry& entry = addition.entry;
                property->setPropertyName(entry.propertyName);
                property->setDataType(entry.dataType);
                property->setMemberName(entry.memberName);
                property->setIsObject(addition.isObject);
                property->setLetProcedureFlg(entry.let);
                property->setSetProcedureFlg(entry.set);
                property->setGetProcedureFlg(entry.get);
                m_index.insert(property);
                const QString block = property->Procedures();
                declarations << property->DeclarationMember();
                positions.push_back(position);
                if (!m_lines.empty())
                    blocks += CrLf;
                blocks += block;
                m_lines.push_back({property, position, block.size(), ProcedureBox::breaksIn(block)});
                ++added;
            }
        }
        return added;
    });
}

void PropertyPage::cmdDelProperty_Click() {
    guarded(QStringLiteral("cmdDelProperty_Click"), [this] {
        const int index = lstMember->ListIndex();
        if (index < 0)
            return;
        const DisplayLine line = m_lines.at(static_cast<std::size_t>(index));
        const ProcedureBox::Point at = blockStart(index);
        const Buttons before = buttons();
        {
            // The selection goes first: Qt would make the next line current and selected, and taking
            // that selection away again, after the removal, makes the view lay out every line at once.
            const QSignalBlocker blocker(lstMember);
            lstMember->setCurrentRow(-1, QItemSelectionModel::Clear);
            lstMember->lines().remove(index);
        }
        m_lines.erase(m_lines.begin() + index);

        const std::shared_ptr<clsProperty>& property = line.property;
        if (!property || property->DeleteFlg() == -1)
            return;
        // By its position, which is the one property behind the line: the look-up by name would
        // find the same live property, at the cost of a walk through the whole list.
        m_data.Properties().DeleteProperty(line.position);
        m_index.erase(*property);

        const QString block = property->Procedures();
        if (!m_box->holdsAt(at.offset, block))
            return;
        // The line break that goes with a block is the one before it, except for the first block.
        if (index > 0)
            m_box->remove({at.offset - 2, at.breaks - 1}, block.size() + 2);
        else
            m_box->remove({0, 0}, std::min(block.size() + 2, m_box->size()));
        cmdClearProperty_Click();
        pushUndo(PropertyUndo::deleted(*this, line, index, before));
    });
}

void PropertyPage::cmdClearProperty_Click() {
    guarded(QStringLiteral("cmdClearProperty_Click"), [this] {
        txtPropertyName->clear();
        cmbDataType->clearEditText();
        txtMemberName->clear();
        chkLet->setChecked(false);
        chkLet->setEnabled(true);
        chkSet->setChecked(false);
        chkSet->setEnabled(true);
        chkGet->setChecked(false);
        lstMember->setListIndex(-1);
        m_box->caretToTop();
        cmdDelProperty->setEnabled(false);
        if (m_version.Major() >= 4)
            m_messages.msb_ShowMessage(QString(), QString(), 0);
    });
}

void PropertyPage::cmdClearAll_Click() {
    guarded(QStringLiteral("cmdClearAll_Click"), [this] {
        // Taken before the editor is cleared, which takes the selection away. An empty list has
        // nothing to bring back.
        std::unique_ptr<QUndoCommand> undo;
        if (!m_replaying && m_data.Properties().PropertyCount() > 0)
            undo.reset(PropertyUndo::clearedAll(*this, lstMember->ListIndex(), buttons()));
        cmdClearProperty_Click();
        if (!m_data.Properties().DeleteAll())
            return;
        m_index.clear();
        {
            const QSignalBlocker blocker(lstMember);
            lstMember->lines().clear();
        }
        m_lines.clear();
        cmdMoveProperty[0]->setEnabled(false);
        cmdMoveProperty[1]->setEnabled(false);
        cmdDelProperty->setEnabled(false);
        cmdCopy[0]->setEnabled(false);
        m_box->clear();
        cmdCopy[1]->setEnabled(false);
        if (undo)
            pushUndo(undo.release());
    });
}

void PropertyPage::cmdCopy_Click(int index) {
    guarded(QStringLiteral("cmdCopy_Click"), [&] {
        m_messages.msb_ShowMessage(index == 0 ? QStringLiteral("メンバ変数をコピーしました。")
                                              : QStringLiteral("プロパティプロシージャをコピーしました。"),
                                   Confirmation, 64);
        DesktopHooks::setClipboardText(index == 0 ? memberDeclarations() : procedureText());
    });
}

QString PropertyPage::memberDeclarations() const {
    QString declarations;
    for (const QString& line : lstMember->lines().texts())
        declarations += line + CrLf;
    return declarations;
}

QString PropertyPage::procedureText() const {
    return m_box->text();
}

bool PropertyPage::holdsProperties() const {
    return lstMember->count() > 0;
}

void PropertyPage::txtProcedure_GotFocus() {
    guarded(QStringLiteral("txtProcedure_GotFocus"),
            [this] { m_messages.msb_ShowMessage(QString(), QString(), 0); });
}

// --- reordering ---

void PropertyPage::cmdMoveProperty_Click(int index) {
    guarded(QStringLiteral("cmdMoveProperty_Click"), [&] {
        m_messages.msb_ShowMessage(QString(), QString(), 0);
        mfn_blnExchangeProperty(index == 0 ? -1 : 1);
    });
}

bool PropertyPage::mfn_blnExchangeProperty(std::int16_t direction) {
    return guarded(QStringLiteral("mfn_blnExchangeProperty"), false, [&] {
        const int index = lstMember->ListIndex();
        if (index < 0) {
            cmdClearProperty_Click();
            return false;
        }
        const std::shared_ptr<clsProperty> moved = m_lines.at(static_cast<std::size_t>(index)).property;
        std::shared_ptr<clsProperty> neighbour;
        if (const int other = index + direction; other >= 0 && other < static_cast<int>(m_lines.size()))
            neighbour = m_lines[static_cast<std::size_t>(other)].property;

        std::int16_t newIndex = 0;
        bool lineMoved = false;
        {
            // Taking the line out moves Qt's current row; selecting the moved line runs the one Click.
            const QSignalBlocker blocker(lstMember);
            lineMoved = basFunction::gfn_ListBoxItemMove(lstMember, static_cast<std::int16_t>(index),
                                                         direction, newIndex);
        }
        if (!lineMoved) {
            cmdClearProperty_Click();
            return false;
        }
        std::swap(m_lines[static_cast<std::size_t>(index)], m_lines[static_cast<std::size_t>(newIndex)]);
        lstMember->setListIndex(newIndex);
        return mfn_blnExchangeProcedure(moved, neighbour, direction);
    });
}

bool PropertyPage::mfn_blnExchangeProcedure(const std::shared_ptr<clsProperty>& first,
                                            const std::shared_ptr<clsProperty>& second,
                                            std::int16_t direction) {
    return guarded(QStringLiteral("mfn_blnExchangeProcedure"), false, [&] {
        if (!first || !second || first->DeleteFlg() == -1 || second->DeleteFlg() == -1)
            return false;
        const QString firstBlock = first->Procedures();
        const QString secondBlock = second->Procedures();
        const bool up = direction == -1;
        const QString pattern = up ? secondBlock + CrLf + firstBlock : firstBlock + CrLf + secondBlock;
        const QString replacement = up ? firstBlock + CrLf + secondBlock : secondBlock + CrLf + firstBlock;

        // The two lines have traded places already; the pair's upper block starts where the blocks of
        // the lines above them end.
        const int firstLine = lineOf(*first);
        const int secondLine = lineOf(*second);
        if (firstLine < 0 || secondLine < 0 || std::abs(firstLine - secondLine) != 1)
            return false;
        const ProcedureBox::Point at = blockStart(std::min(firstLine, secondLine));
        if (!m_box->holdsAt(at.offset, pattern))
            return false;
        m_box->replace(at, pattern.size(), replacement);
        m_box->caretToTop();
        return true;
    });
}

// --- undo ---

PropertyPage::Buttons PropertyPage::buttons() const {
    return {cmdMoveProperty[0]->isEnabled(), cmdMoveProperty[1]->isEnabled(), cmdDelProperty->isEnabled(),
            cmdCopy[0]->isEnabled(), cmdCopy[1]->isEnabled()};
}

void PropertyPage::setButtons(const Buttons& states) {
    MoveButtons::setEnabled(cmdMoveProperty, states.up, states.down, lstMember);
    cmdDelProperty->setEnabled(states.del);
    cmdCopy[0]->setEnabled(states.copyMembers);
    cmdCopy[1]->setEnabled(states.copyProcedures);
}

void PropertyPage::insertLine(int index, DisplayLine line) {
    const QString block = line.property->Procedures();
    line.blockLength = block.size();
    line.blockBreaks = ProcedureBox::breaksIn(block);
    if (m_lines.empty()) {
        m_box->append(block);
    } else if (index == 0) {
        m_box->replace({0, 0}, 0, block + CrLf);
    } else {
        // After the block of the line above, with the line break that goes with this block.
        const ProcedureBox::Point at = blockStart(index);
        m_box->replace({at.offset - 2, at.breaks - 1}, 0, CrLf + block);
    }
    {
        const QSignalBlocker blocker(lstMember);
        lstMember->lines().insert(index, {line.property->DeclarationMember()}, {line.position});
    }
    m_index.insert(line.property);
    m_lines.insert(m_lines.begin() + index, std::move(line));
}

void PropertyPage::removeLine(int index) {
    const DisplayLine line = m_lines.at(static_cast<std::size_t>(index));
    const ProcedureBox::Point at = blockStart(index);
    {
        const QSignalBlocker blocker(lstMember);
        lstMember->setCurrentRow(-1, QItemSelectionModel::Clear);
        lstMember->lines().remove(index);
    }
    m_lines.erase(m_lines.begin() + index);
    m_index.erase(*line.property);
    if (index > 0)
        m_box->remove({at.offset - 2, at.breaks - 1}, line.blockLength + 2);
    else
        m_box->remove({0, 0}, std::min(line.blockLength + 2, m_box->size()));
}

void PropertyPage::rewriteLine(int index, const clsProperty& fields) {
    DisplayLine& line = m_lines.at(static_cast<std::size_t>(index));
    const ProcedureBox::Point at = blockStart(index);
    m_index.erase(*line.property);
    // Into the stored definition: the list's entry stays the one it is.
    *line.property = fields;
    m_index.insert(line.property);
    lstMember->lines().setText(index, line.property->DeclarationMember());
    const QString block = line.property->Procedures();
    m_box->replace(at, line.blockLength, block);
    line.blockLength = block.size();
    line.blockBreaks = ProcedureBox::breaksIn(block);
}

void PropertyPage::pushUndo(QUndoCommand* command) {
    if (m_replaying) {
        delete command;
        return;
    }
    m_undo->push(command);
}

void PropertyPage::bindUndoKeys() {
    m_undo = new QUndoStack(this);
    const auto bind = [this](const QList<QKeySequence>& keys, const QString& place,
                             void (QUndoStack::*step)()) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        // Only while the focus is on this page.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // A field with an undo of its own (the three line edits) takes these keys first, through
        // Qt's shortcut override; the read-only procedure box does not.
        connect(shortcut, &QShortcut::activated, this,
                [stack = m_undo, place, step] { guarded(place, [stack, step] { (stack->*step)(); }); });
    };
    bind({QKeySequence(Qt::CTRL | Qt::Key_Z)}, QStringLiteral("Undo"), &QUndoStack::undo);
    bind({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
         QStringLiteral("Redo"), &QUndoStack::redo);
}
