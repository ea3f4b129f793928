#include "DataTypePage.h"

#include "SaveNotice.h"

#include "common/DecimalDigits.h"
#include "common/Guard.h"
#include "common/NamingRule.h"
#include "common/clsVersion.h"
#include "controls/ComboList.h"
#include "controls/CommandButton.h"
#include "controls/EntryField.h"
#include "controls/EtchedLine.h"
#include "controls/FieldEvents.h"
#include "controls/FrameBox.h"
#include "controls/FrameOverlay.h"
#include "controls/LineModel.h"
#include "controls/ListBox.h"
#include "controls/MessageLine.h"
#include "controls/MoveButtons.h"
#include "controls/PageLayout.h"
#include "controls/Twips.h"
#include "controls/UiFonts.h"
#include "controls/basFunction.h"
#include "data/clsConsoleData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStringList>
#include <array>
#include <optional>

namespace {

const QString SaveFailed = QStringLiteral("データ保存処理に失敗しました");

using PageLayout::button, PageLayout::label, PageLayout::place;

// A plain filled strip: the two of them draw the etched rule across the page.
QWidget* rule(QWidget* parent, const QString& name, EtchedLine::Part part, const QRect& geometry) {
    return place(new EtchedLine(part, parent), name, geometry);
}

} // namespace

DataTypePage::DataTypePage(clsConsoleData& data, const clsVersion& version, MessageLine& messages,
                           QComboBox* propertyTypeCombo, QWidget* parent)
    : QWidget(parent), m_data(data), m_version(version), m_messages(messages),
      m_propertyTypeCombo(propertyTypeCombo) {
    setObjectName(QStringLiteral("pctDataType"));
    setFont(UiFonts::proportionalGothic(9));
    resize(Twips::rect(0, 0, 6990, 4245).size());
    createControls();
    bindEvents();
}

clsDataTypes& DataTypePage::catalog() const {
    return m_data.DataTypes();
}

void DataTypePage::createControls() {
    using Twips::rect;

    lblDataTypeName = label(this, QStringLiteral("lblDataTypeName"), QStringLiteral("データ型名"),
                            rect(270, 135, 1155, 255));
    txtDataTypeName =
        place(new QLineEdit(this), QStringLiteral("txtDataTypeName"), rect(270, 345, 2430, 300));
    lblPrefix = label(this, QStringLiteral("lblPrefix"), QStringLiteral("接頭語"), rect(270, 795, 1155, 255));
    txtPrefix = place(new QLineEdit(this), QStringLiteral("txtPrefix"), rect(270, 1005, 1590, 300));
    chkIsObject = place(new QCheckBox(QStringLiteral("オブジェクト"), this), QStringLiteral("chkIsObject"),
                        rect(270, 1425, 1575, 315));
    chkIsObject->setAccessibleName(chkIsObject->text());
    cmdEntryType = button(this, QStringLiteral("cmdEntryType"), EntryField::AddCaption.toString(),
                          rect(270, 2190, 1220, 375));
    cmdClearType = button(this, QStringLiteral("cmdClearType"), QStringLiteral("クリア(&C)"),
                          rect(1470, 2190, 1220, 375));

    Label3 =
        label(this, QStringLiteral("Label3"), QStringLiteral("データ型一覧"), rect(3555, 120, 2055, 195));
    lstDataType = place(new ListBox(this), QStringLiteral("lstDataType"), rect(3555, 360, 2355, 2220));
    FrameOverlay::install(lstDataType);
    // Every line is one line of the same font; without this a full catalog is measured line by line.
    lstDataType->setUniformItemSizes(true);
    cmdMoveType[0] =
        button(this, QStringLiteral("cmdMoveType_0"), QStringLiteral("↑"), rect(5890, 345, 315, 315));
    cmdMoveType[1] =
        button(this, QStringLiteral("cmdMoveType_1"), QStringLiteral("↓"), rect(5890, 750, 315, 315));
    for (CommandButton* move : cmdMoveType) {
        move->setFont(UiFonts::proportionalGothic(8.25));
        move->setEnabled(false);
    }
    cmdMoveType[0]->setAccessibleDescription(EntryField::MoveUpDescription.toString());
    cmdMoveType[1]->setAccessibleDescription(EntryField::MoveDownDescription.toString());
    cmdDelType = button(this, QStringLiteral("cmdDelType"), QStringLiteral("×"), rect(5890, 2275, 315, 315));
    cmdDelType->setEnabled(false);
    cmdDelType->setAccessibleDescription(EntryField::DeleteDescription.toString());

    Line1[1] = rule(this, QStringLiteral("Line1_1"), EtchedLine::Part::Shadow, rect(180, 2925, 6020, 15));
    Line1[0] = rule(this, QStringLiteral("Line1_0"), EtchedLine::Part::Highlight, rect(180, 2940, 6020, 30));

    lblParameter = label(this, QStringLiteral("lblParameter"), QStringLiteral("パラメータ変数"),
                         rect(240, 3240, 2055, 195));
    txtParameter = place(new QLineEdit(this), QStringLiteral("txtParameter"), rect(240, 3450, 2430, 300));
    Frame1 = place(new FrameBox(QStringLiteral("データファイル"), this), QStringLiteral("Frame1"),
                   rect(3435, 3180, 2700, 825));
    cmdSaveType =
        button(Frame1, QStringLiteral("cmdSaveType"), QStringLiteral("保存(&S)"), rect(135, 270, 1220, 375));
    cmdUndoType =
        button(Frame1, QStringLiteral("cmdUndoType"), QStringLiteral("復元(&U)"), rect(1335, 270, 1220, 375));

    // Names and prefixes are identifiers: no composition window.
    txtDataTypeName->setAttribute(Qt::WA_InputMethodEnabled, false);
    txtPrefix->setAttribute(Qt::WA_InputMethodEnabled, false);

    EntryField::labelFor(lblDataTypeName, txtDataTypeName);
    EntryField::labelFor(lblPrefix, txtPrefix);
    EntryField::labelFor(lblParameter, txtParameter);
    EntryField::labelFor(Label3, lstDataType);

    const QList<QWidget*> order{txtDataTypeName, txtPrefix,      chkIsObject,    cmdEntryType,
                                cmdClearType,    txtParameter,   cmdSaveType,    cmdUndoType,
                                cmdDelType,      cmdMoveType[1], cmdMoveType[0], lstDataType};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void DataTypePage::bindEvents() {
    FieldEvents& name = FieldEvents::of(txtDataTypeName);
    name.onGotFocus([this] { txtDataTypeName_GotFocus(); });
    name.onValidate([this] { txtDataTypeName_Validate(); });
    FieldEvents& prefix = FieldEvents::of(txtPrefix);
    prefix.onGotFocus([this] { txtPrefix_GotFocus(); });
    prefix.onValidate([this] { txtPrefix_Validate(); });

    connect(cmdEntryType, &QPushButton::clicked, this, [this] { cmdEntryType_Click(); });
    connect(cmdClearType, &QPushButton::clicked, this, [this] { cmdClearType_Click(); });
    connect(cmdDelType, &QPushButton::clicked, this, [this] { cmdDelType_Click(); });
    connect(cmdMoveType[0], &QPushButton::clicked, this, [this] { cmdMoveType_Click(0); });
    connect(cmdMoveType[1], &QPushButton::clicked, this, [this] { cmdMoveType_Click(1); });
    connect(cmdSaveType, &QPushButton::clicked, this, [this] { cmdSaveType_Click(); });
    connect(cmdUndoType, &QPushButton::clicked, this, [this] { cmdUndoType_Click(); });
    connect(lstDataType, &ListBox::Click, this, [this] { lstDataType_Click(); });
}

namespace {
// Puts a line's index in decimal ("0", "1", ...) into the text in place: one text serves every line
// of a save, where 32767 new texts, each made and freed, cost about three times as much as the digits.
void setSectionName(QString& section, int line) {
    section.resize(0);
    section.append(DecimalDigits(line).text());
}

// Whether the lines are the names of the catalog's records, in their order.
bool showsTheCatalog(const LineModel& lines, clsDataTypes& types) {
    const std::int32_t count = types.DataTypeCount();
    if (lines.count() != count)
        return false;
    for (std::int32_t position = 0; position < count; ++position) {
        if (lines.text(position) != types.TypeNameAt(position))
            return false;
    }
    return true;
}

// The names of the catalog's records, in their order.
QStringList typeNames(clsDataTypes& types) {
    QStringList names;
    names.reserve(types.DataTypeCount());
    for (std::int32_t position = 0; position < types.DataTypeCount(); ++position)
        names.append(types.TypeNameAt(position));
    return names;
}
} // namespace

// --- the lines and their records ---

void DataTypePage::addLine(const QString& text, std::int32_t position) {
    lstDataType->lines().append(text, position);
}

void DataTypePage::numberLines() {
    // After a load the records stand in the order of the lines that were written or listed.
    lstDataType->lines().numberRecords(catalog().DataTypeCount());
}

std::int32_t DataTypePage::positionOf(int line) const {
    const std::int32_t position = lstDataType->lines().record(line);
    return position < catalog().DataTypeCount() ? position : -1;
}

std::shared_ptr<clsDataType> DataTypePage::recordOf(int line) const {
    const std::int32_t position = positionOf(line);
    return position < 0 ? nullptr : catalog().DataType(position);
}

// --- entry checks ---

bool DataTypePage::mfn_blnEntryCheckDataType() {
    return guarded(QStringLiteral("mfn_blnEntryCheckDataType"), false, [this] {
        std::optional<NamingRule> rule;
        if (m_version.Major() >= 5)
            rule.emplace();

        const NamingRule* const check = rule ? &*rule : nullptr;

        if (!EntryField::checkName(m_messages, lblDataTypeName, txtDataTypeName, check))
            return false;
        return EntryField::checkName(m_messages, lblPrefix, txtPrefix, check).has_value();
    });
}

bool DataTypePage::mfn_blnEntryCheckDataFile() {
    return guarded(QStringLiteral("mfn_blnEntryCheckDataFile"), false, [this] {
        // The parameter name goes into generated code whatever the platform, so the rule always applies.
        const NamingRule rule;
        return EntryField::checkName(m_messages, lblParameter, txtParameter, &rule).has_value();
    });
}

void DataTypePage::txtDataTypeName_GotFocus() {
    basFunction::gsb_ControlSetSel(txtDataTypeName);
    txtDataTypeName->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void DataTypePage::txtPrefix_GotFocus() {
    basFunction::gsb_ControlSetSel(txtPrefix);
    txtPrefix->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void DataTypePage::txtPrefix_Validate() {
    EntryField::trimField(txtPrefix);
}

// --- commands on the catalog in memory ---

bool DataTypePage::mfn_blnEntryDataType() {
    return guarded(QStringLiteral("mfn_blnEntryDataType"), false, [this] {
        if (!mfn_blnEntryCheckDataType())
            return false;
        const QString name = txtDataTypeName->text();
        const QString prefix = txtPrefix->text();
        const std::int16_t isObject = chkIsObject->isChecked() ? 1 : 0;

        // The record the selected line shows, when the editor still names it; a hand-made file may
        // hold the name twice in other letter case, and the look-up by name finds only the first.
        std::shared_ptr<clsDataType> record = recordOf(lstDataType->ListIndex());
        if (!record || record->DeleteFlg() == -1 || record->TypeName().toUpper() != name.toUpper())
            record = catalog().DataType(name);
        if (!record) {
            if (!catalog().AddDataType())
                return false;
            record = catalog().DataType(static_cast<std::int32_t>(catalog().DataTypeCount()) - 1);
            if (!record)
                return false;
            addLine(name, static_cast<std::int32_t>(catalog().DataTypeCount()) - 1);
        }
        record->setTypeName(name);
        record->setPrefix(prefix);
        record->setIsObject(isObject);
        cmdClearType_Click();
        return true;
    });
}

void DataTypePage::cmdEntryType_Click() {
    guarded(QStringLiteral("cmdEntryType_Click"), [this] { mfn_blnEntryDataType(); });
}

void DataTypePage::msb_ShowDataType(const std::shared_ptr<clsDataType>& record) {
    guarded(QStringLiteral("msb_ShowDataType"), [&] {
        if (!record) {
            cmdEntryType->setCaption(EntryField::AddCaption.toString());
            return;
        }
        txtDataTypeName->setText(record->TypeName());
        txtPrefix->setText(record->Prefix());
        chkIsObject->setChecked(record->IsObject() == 1);
        cmdEntryType->setCaption(EntryField::UpdateCaption.toString());
    });
}

void DataTypePage::txtDataTypeName_Validate() {
    guarded(QStringLiteral("txtDataTypeName_Validate"), [this] {
        const std::shared_ptr<clsDataType> record =
            catalog().DataType(EntryField::trimField(txtDataTypeName));
        msb_ShowDataType(record);
        basFunction::gfn_blnSelectList(lstDataType, record ? record->TypeName() : QString(), -1);
    });
}

void DataTypePage::lstDataType_Click() {
    guarded(QStringLiteral("lstDataType_Click"), [this] {
        m_messages.msb_ShowMessage(QString(), QString(), 0);
        const int index = lstDataType->ListIndex();
        if (index < 0) {
            cmdEntryType->setCaption(EntryField::AddCaption.toString());
            return;
        }
        msb_ShowDataType(recordOf(index));
        MoveButtons::setEnabled(cmdMoveType, index > 0, index < lstDataType->count() - 1, lstDataType);
        cmdDelType->setEnabled(true);
    });
}

void DataTypePage::cmdDelType_Click() {
    guarded(QStringLiteral("cmdDelType_Click"), [this] {
        const int index = lstDataType->ListIndex();
        if (index < 0)
            return;
        // The line's own record: another of the same name but for letter case stays.
        if (const std::int32_t position = positionOf(index); position >= 0)
            catalog().DeleteDataType(position);
        {
            // Removing the line moves Qt's current row; the clear below runs the one Click.
            const QSignalBlocker blocker(lstDataType);
            lstDataType->lines().remove(index);
        }
        cmdClearType_Click();
    });
}

void DataTypePage::cmdClearType_Click() {
    guarded(QStringLiteral("cmdClearType_Click"), [this] {
        txtDataTypeName->clear();
        txtPrefix->clear();
        chkIsObject->setChecked(false);
        cmdEntryType->setCaption(EntryField::AddCaption.toString());
        lstDataType->setListIndex(-1);
        for (CommandButton* move : cmdMoveType)
            move->setEnabled(false);
        cmdDelType->setEnabled(false);
        m_messages.msb_ShowMessage(QString(), QString(), 0);
    });
}

void DataTypePage::cmdMoveType_Click(int index) {
    guarded(QStringLiteral("cmdMoveType_Click"), [&] {
        m_messages.msb_ShowMessage(QString(), QString(), 0);
        const std::int16_t offset = index == 0 ? -1 : 1;
        const int selected = lstDataType->ListIndex();
        if (selected < 0) {
            cmdClearType_Click();
            return;
        }
        std::int16_t newIndex = 0;
        bool moved = false;
        {
            // Taking the line out moves Qt's current row; selecting the moved line runs the one Click.
            const QSignalBlocker blocker(lstDataType);
            moved = basFunction::gfn_ListBoxItemMove(lstDataType, static_cast<std::int16_t>(selected), offset,
                                                     newIndex);
        }
        if (!moved) {
            cmdClearType_Click();
            return;
        }
        lstDataType->setListIndex(newIndex);
    });
}

// --- the data file ---

bool DataTypePage::mfn_blnIsNoEntry() {
    return guarded(QStringLiteral("mfn_blnIsNoEntry"), false, [this] {
        if (!EntryField::trimField(txtDataTypeName).isEmpty())
            return false;
        if (!EntryField::trimField(txtPrefix).isEmpty())
            return false;
        return !chkIsObject->isChecked();
    });
}

void DataTypePage::cmdSaveType_Click() {
    guarded(QStringLiteral("cmdSaveType_Click"), [this] {
        if (!mfn_blnIsNoEntry() && !mfn_blnEntryDataType())
            return;
        if (!mfn_blnEntryCheckDataFile())
            return;
        if (!mfn_blnSaveDataFile())
            return;
        if (!catalog().LoadDataType())
            return;
        numberLines();

        {
            // Filling the list is no choice of the user's: the property page's handlers stay quiet.
            // A list that shows the saved names already is left as it is (emptied and filled with
            // the same names, it would look the same).
            const QSignalBlocker blocker(m_propertyTypeCombo);
            m_propertyTypeCombo->clearEditText();
            const auto* lines = qobject_cast<const LineModel*>(m_propertyTypeCombo->model());
            if (lines && showsTheCatalog(*lines, catalog()))
                m_propertyTypeCombo->setCurrentIndex(-1);
            else
                ComboList::fill(m_propertyTypeCombo, typeNames(catalog()));
        }
        const SaveNotice::Notice done = SaveNotice::afterSave(catalog());
        m_messages.showMessageWithDetail(done.text, done.detail, QStringLiteral("確認"), 64);
    });
}

bool DataTypePage::mfn_blnSaveDataFile() {
    return guarded(QStringLiteral("mfn_blnSaveDataFile"), false, [this] {
        clsDataTypes& types = catalog();
        if (!types.KillDataFile()) {
            m_messages.msb_ShowMessage(SaveFailed, QStringLiteral("警告"), 16);
            return false;
        }
        const QString previousParameter = types.Parameter();
        types.setParameter(txtParameter->text());

        bool written = types.WriteParameter();
        QString section;
        for (int line = 0; written && line < lstDataType->count(); ++line) {
            setSectionName(section, line);
            // Each line is written from its own record. A line that has none (a reload after a save
            // stopped short of it) is looked up by its text and fails when no record has it, which
            // drops the new content.
            const std::int32_t position = positionOf(line);
            written = position >= 0 ? types.WriteDataType(position, section)
                                    : types.WriteDataType(lstDataType->text(line), section);
        }
        // After a refused write the commit drops the new content instead of writing it.
        const bool committed = types.commitDataFile();
        if (!written || !committed) {
            // The old file is still in place; the catalog goes back to the name it has there.
            types.setParameter(previousParameter);
            m_messages.msb_ShowMessage(SaveFailed, QStringLiteral("警告"), 16);
            return false;
        }
        return true;
    });
}

void DataTypePage::cmdUndoType_Click() {
    if (mfn_UndoType())
        m_messages.msb_ShowMessage(QStringLiteral("復元処理が終了しました。"), QStringLiteral("確認"), 64);
}

bool DataTypePage::mfn_UndoType() {
    return restore(std::nullopt, nullptr);
}

bool DataTypePage::mfn_UndoTypeFromLoad(bool loaded, const QStringList& names) {
    return restore(loaded, &names);
}

bool DataTypePage::restore(std::optional<bool> startupLoad, const QStringList* names) {
    return guarded(QStringLiteral("mfn_UndoType"), false, [&] {
        bool loaded = false;
        {
            // The list is hidden while it is rebuilt and shown again on every way out.
            lstDataType->hide();
            const auto showAgain = qScopeGuard([this] { lstDataType->show(); });
            const QSignalBlocker blocker(lstDataType);
            loaded = startupLoad ? *startupLoad : catalog().LoadDataType();
            // Line k shows record k: the names and their positions go in at once. Names given for
            // every record are the records' own names in their order, none left out as marked. Lines
            // that show the file's names already keep them and are given their records' positions.
            LineModel& lines = lstDataType->lines();
            if (!loaded)
                lines.clear();
            else if (names && names->size() == catalog().DataTypeCount())
                lines.fill(*names);
            else if (showsTheCatalog(lines, catalog()))
                lines.numberRecords(catalog().DataTypeCount());
            else
                lines.fill(typeNames(catalog()));
        }
        cmdClearType_Click();
        txtParameter->setText(catalog().Parameter());
        return loaded;
    });
}
