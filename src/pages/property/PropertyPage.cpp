#include "PropertyPage.h"

#include "PropertyEditor.h"
#include "PropertyListing.h"
#include "PropertyUndo.h"

#include "common/BusyPointer.h"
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
#include "controls/PageLayout.h"
#include "controls/Twips.h"
#include "controls/UiFonts.h"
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
#include <QUndoStack>

namespace {

const QString Confirmation = QStringLiteral("確認");
const QString CrLf = QStringLiteral("\r\n");

using PageLayout::button, PageLayout::checkBox, PageLayout::label, PageLayout::place;

const auto valueOf = &PropertyEditor::valueOf;

} // namespace

PropertyPage::PropertyPage(clsConsoleData& data, const clsVersion& version, MessageLine& messages,
                           QWidget* parent)
    : QWidget(parent), m_data(data), m_version(version), m_messages(messages) {
    setObjectName(QStringLiteral("pctMain"));
    setFont(UiFonts::gothic(9));
    resize(Twips::rect(0, 0, 8205, 5115).size());
    createControls();
    m_listing = std::make_unique<PropertyListing>(m_data.Properties(), lstMember, txtProcedure);
    m_editor = std::make_unique<PropertyEditor>(*this, m_data, m_version, m_messages, *m_listing);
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
    // Without this, pressing Enter in the editable combo would add the typed text to its list of
    // types.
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
    // The caption is only an arrow, which tells a screen reader nothing, so the button's purpose
    // is given as a description.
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
    // setReadOnly chooses interaction flags of its own, so these have to come after it. Keyboard
    // selection is included so that the text can be marked without a mouse.
    txtProcedure->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtProcedure->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtProcedure->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtProcedure->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control; in a read-only box it would have nothing to insert.
    txtProcedure->setTabChangesFocus(true);
    FrameOverlay::install(txtProcedure);

    // The list starts empty, so there is nothing to copy, move or delete until a command enables
    // these.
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

    // The order in which Tab visits the controls. setTabOrder links two widgets at a time, so the
    // loop chains neighbours, and a new control only needs its place in this list. The hidden
    // chkTypeIsObject is left out.
    const QList<QWidget*> order{
        txtPropertyName,    cmbDataType,        txtMemberName,  chkLet,      chkSet,      chkGet,
        cmdEntryProperty,   cmdClearProperty,   cmdCopy[0],     cmdCopy[1],  cmdClearAll, lstMember,
        cmdMoveProperty[0], cmdMoveProperty[1], cmdDelProperty, txtProcedure};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void PropertyPage::bindEvents() {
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

// --- the commands ---

void PropertyPage::lstMember_Click() {
    guarded(QStringLiteral("lstMember_Click"), [this] {
        m_messages.msb_ShowMessage(QString(), QString(), 0);
        const int index = lstMember->ListIndex();
        if (index < 0) {
            cmdEntryProperty->setCaption(EntryField::AddCaption.toString());
            return;
        }
        m_editor->msb_ShowProperty(m_listing->line(index).property);
        MoveButtons::setEnabled(cmdMoveProperty, index > 0, index < lstMember->count() - 1, lstMember);
        cmdDelProperty->setEnabled(true);
    });
}

void PropertyPage::cmdEntryProperty_Click() {
    guarded(QStringLiteral("cmdEntryProperty_Click"), [this] {
        if (!m_editor->mfn_blnEntryCheckProperty())
            return;
        const QString name = EntryField::trimField(txtPropertyName);
        const QString type = EntryField::trimField(cmbDataType);
        const std::shared_ptr<clsProperty> stored = m_listing->index().byName(name);

        if (!stored) {
            clsProperties& properties = m_data.Properties();
            if (!properties.AddProperty())
                return;
            const auto position = static_cast<std::int16_t>(properties.PropertyCount() - 1);
            const std::shared_ptr<clsProperty> property = properties.Property(position);
            if (!property)
                return;
            m_editor->writeProperty(*property, name, type);
            push(PropertyUndo::added(*m_listing, *this, {property, position}, buttons()));
            m_messages.announce(QStringLiteral("%1 を追加しました。").arg(property->PropertyName()));
            return;
        }
        if (lstMember->ListIndex() < 0)
            return;
        if (type == stored->DataType() &&
            TextRules::trimBlanks(txtMemberName->text()) == stored->MemberName() &&
            valueOf(chkLet) == stored->LetProcedureFlg() && valueOf(chkSet) == stored->SetProcedureFlg() &&
            valueOf(chkGet) == stored->GetProcedureFlg()) {
            cmdClearProperty_Click();
            return;
        }
        // The property's own line and block, which the selected line is whenever the editor shows
        // that property.
        const int line = m_listing->lineOf(*stored);
        if (line < 0 || !m_listing->holdsBlock(line))
            return;
        // Written as the add writes: into a copy, which the update then gives the stored property.
        clsProperty fields = *stored;
        m_editor->writeProperty(fields, name, type);
        push(PropertyUndo::updated(*m_listing, *this, stored, *stored, fields, buttons()));
        m_messages.announce(QStringLiteral("%1 を更新しました。").arg(stored->PropertyName()));
    });
}

int PropertyPage::addImported(const std::vector<ImportPlan::Addition>& additions, int leftOut) {
    return guarded(QStringLiteral("addImported"), 0, [&] {
        const BusyPointer busy;
        clsProperties& properties = m_data.Properties();
        std::vector<PropertyListing::Line> lines;
        lines.reserve(additions.size());
        const Buttons before = buttons();
        // The batch goes to the views and the message line says what was added, whatever stopped it.
        const auto show = qScopeGuard([&] {
            if (lines.empty())
                return;
            const auto added = static_cast<int>(lines.size());
            push(PropertyUndo::imported(*m_listing, *this, std::move(lines), before));
            QString message = QStringLiteral("%1 件のプロパティを追加しました。").arg(added);
            if (leftOut > 0)
                message += QStringLiteral("%1 件は取り込めませんでした。").arg(leftOut);
            m_messages.msb_ShowMessage(message, Confirmation, 64);
        });
        for (const ImportPlan::Addition& addition : additions) {
            if (!properties.AddProperty())
                break;
            const auto position = static_cast<std::int16_t>(properties.PropertyCount() - 1);
            const std::shared_ptr<clsProperty> property = properties.Property(position);
            if (!property)
                break;
            PropertyEntryRules::write(*property, addition.entry, addition.isObject);
            lines.push_back({property, position});
        }
        return static_cast<int>(lines.size());
    });
}

void PropertyPage::cmdDelProperty_Click() {
    guarded(QStringLiteral("cmdDelProperty_Click"), [this] {
        const int index = lstMember->ListIndex();
        if (index < 0)
            return;
        const QString name = m_listing->line(index).property->PropertyName();
        push(PropertyUndo::deleted(*m_listing, *this, index, buttons()));
        m_messages.announce(QStringLiteral("%1 を削除しました。").arg(name));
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
        m_listing->caretToTop();
        cmdDelProperty->setEnabled(false);
        if (m_version.Major() >= 4)
            m_messages.msb_ShowMessage(QString(), QString(), 0);
    });
}

void PropertyPage::cmdClearAll_Click() {
    guarded(QStringLiteral("cmdClearAll_Click"), [this] {
        const BusyPointer busy;
        const int count = m_listing->count();
        // An empty list has nothing to bring back.
        if (m_data.Properties().PropertyCount() > 0)
            push(PropertyUndo::clearedAll(*m_listing, *this, buttons()));
        else
            PropertyUndo::clearAll(*m_listing, *this);
        m_messages.announce(QStringLiteral("%1 件のプロパティを消去しました。").arg(count));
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
    for (const QString& line : m_listing->declarations())
        declarations += line + CrLf;
    return declarations;
}

QString PropertyPage::procedureText() const {
    return m_listing->procedures();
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
        const std::shared_ptr<clsProperty> moved = m_listing->line(index).property;
        std::shared_ptr<clsProperty> neighbour;
        if (const int other = index + direction; other >= 0 && other < m_listing->count())
            neighbour = m_listing->line(other).property;

        std::int16_t newIndex = 0;
        if (!m_listing->moveLine(index, direction, newIndex)) {
            cmdClearProperty_Click();
            return false;
        }
        lstMember->setListIndex(newIndex);
        return mfn_blnExchangeProcedure(moved, neighbour, direction);
    });
}

bool PropertyPage::mfn_blnExchangeProcedure(const std::shared_ptr<clsProperty>& first,
                                            const std::shared_ptr<clsProperty>& second,
                                            std::int16_t direction) {
    return guarded(QStringLiteral("mfn_blnExchangeProcedure"), false, [&] {
        if (!first || !second || !m_listing->exchangeBlocks(*first, *second, direction))
            return false;
        m_listing->caretToTop();
        return true;
    });
}

// --- undo ---

PropertyPage::Buttons PropertyPage::buttons() const {
    // The values are assigned by position, so their order has to match the members of Buttons that
    // setButtons reads: up, down, del, copyMembers, copyProcedures.
    return {cmdMoveProperty[0]->isEnabled(), cmdMoveProperty[1]->isEnabled(), cmdDelProperty->isEnabled(),
            cmdCopy[0]->isEnabled(), cmdCopy[1]->isEnabled()};
}

void PropertyPage::setButtons(const Buttons& states) {
    MoveButtons::setEnabled(cmdMoveProperty, states.up, states.down, lstMember);
    cmdDelProperty->setEnabled(states.del);
    cmdCopy[0]->setEnabled(states.copyMembers);
    cmdCopy[1]->setEnabled(states.copyProcedures);
}

int PropertyPage::selectedLine() const {
    return lstMember->ListIndex();
}

void PropertyPage::selectLine(int line) {
    lstMember->setListIndex(line);
}

void PropertyPage::push(std::unique_ptr<QUndoCommand> command) {
    m_undo->push(command.release());
}

void PropertyPage::bindUndoKeys() {
    m_undo = new QUndoStack(this);
    // What a screen reader hears after the step: the command's text, or that there is none.
    struct Step {
        QString place;
        void (QUndoStack::*step)();
        QString (QUndoStack::*text)() const;
        QString done;
        QString none;
    };
    const auto bind = [this](const QList<QKeySequence>& keys, const Step& step) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        // Only while the focus is on this page.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // A field with an undo of its own (the three line edits) takes these keys first, through
        // Qt's shortcut override; the read-only procedure box does not.
        connect(shortcut, &QShortcut::activated, this, [stack = m_undo, messages = &m_messages, step] {
            guarded(step.place, [stack, messages, &step] {
                const QString text = (stack->*step.text)();
                if (text.isEmpty()) {
                    messages->announce(step.none);
                    return;
                }
                (stack->*step.step)();
                messages->announce(step.done.arg(text));
            });
        });
    };
    bind({QKeySequence(Qt::CTRL | Qt::Key_Z)},
         {QStringLiteral("Undo"), &QUndoStack::undo, &QUndoStack::undoText,
          QStringLiteral("%1 を元に戻しました。"), QStringLiteral("元に戻す操作はありません。")});
    bind({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
         {QStringLiteral("Redo"), &QUndoStack::redo, &QUndoStack::redoText,
          QStringLiteral("%1 をやり直しました。"), QStringLiteral("やり直す操作はありません。")});
}
