#include "frmImport.h"

#include "ImportTableAccessible.h"
#include "ImportTableDelegate.h"
#include "ImportTableModel.h"
#include "PropertyPage.h"
#include "common/Guard.h"
#include "common/VbError.h"
#include "controls/CommandButton.h"
#include "controls/DesktopHooks.h"
#include "controls/TextBox.h"
#include "controls/UiFonts.h"
#include "data/DeclarationReader.h"
#include "data/DeclarationText.h"
#include "data/clsConsoleData.h"

#include <QAccessible>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

frmImport::frmImport(PropertyPage& page, const clsConsoleData& data, const clsVersion& version,
                     QWidget* owner)
    : QDialog(owner), m_page(page), m_data(data), m_version(version) {
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("宣言から取り込み"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    setFont(UiFonts::gothic(9));
    ImportTableAccessible::install();
    createControls();
    resize(820, 560);

    m_readTimer = new QTimer(this);
    m_readTimer->setSingleShot(true);
    m_readTimer->setInterval(ReadDelayMs);
    connect(m_readTimer, &QTimer::timeout, this, [this] { readDeclarations(); });
    connect(txtDeclarations->document(), &QTextDocument::contentsChange, this, [this](int, int, int added) {
        m_boundPending = m_boundPending || added > DeclarationText::MaxLineLength;
    });
    connect(txtDeclarations, &QPlainTextEdit::textChanged, this, [this] { txtDeclarations_Change(); });
    connect(cmdOpenFile, &QPushButton::clicked, this, [this] { cmdOpenFile_Click(); });
    connect(chkShowIgnored, &QCheckBox::toggled, this, [this](bool show) { m_model->setShowIgnored(show); });
    connect(m_model, &ImportTableModel::planChanged, this, [this] {
        showSummary();
        showRowMessage();
    });
    connect(grdPreview->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { showRowMessage(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showRowMessage(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    readDeclarations();
}

// The plan is a member and is freed before the QObject base deletes the child widgets and the
// model, which would otherwise still point to it for a while.
frmImport::~frmImport() {
    // The view lets go of the model, and the model of the plan, before the plan goes.
    m_model->setPlan(nullptr);
}

void frmImport::createControls() {
    lblDeclarations = new QLabel(QStringLiteral("宣言(&D)"), this);
    lblDeclarations->setObjectName(QStringLiteral("lblDeclarations"));
    txtDeclarations = new TextBox(this);
    txtDeclarations->setObjectName(QStringLiteral("txtDeclarations"));
    txtDeclarations->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtDeclarations->setTabChangesFocus(true);
    txtDeclarations->setPlaceholderText(QStringLiteral("Private mstrName As String"));
    lblDeclarations->setBuddy(txtDeclarations);
    txtDeclarations->setAccessibleName(QStringLiteral("宣言"));

    cmdOpenFile = new CommandButton(QStringLiteral("ファイルを開く(&O)..."), this);
    cmdOpenFile->setObjectName(QStringLiteral("cmdOpenFile"));
    chkShowIgnored = new QCheckBox(QStringLiteral("無視した行も表示"), this);
    chkShowIgnored->setObjectName(QStringLiteral("chkShowIgnored"));

    m_model = new ImportTableModel(this);
    grdPreview = new QTableView(this);
    grdPreview->setObjectName(QStringLiteral("grdPreview"));
    grdPreview->setAccessibleName(QStringLiteral("取り込む内容"));
    grdPreview->setModel(m_model);
    grdPreview->setItemDelegate(new ImportTableDelegate(grdPreview));
    // Qt made the view's accessible side already (naming a widget asks for it); the next question
    // makes the import table's own, now that the model is there.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(grdPreview))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    grdPreview->installEventFilter(this);
    grdPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPreview->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPreview->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    grdPreview->setWordWrap(false);
    grdPreview->verticalHeader()->hide();
    grdPreview->verticalHeader()->setDefaultSectionSize(grdPreview->fontMetrics().height() + 6);
    grdPreview->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {40, 50, 44, 130, 100, 130, 36, 36, 36};
    for (int column = 0; column < int(std::size(widths)); ++column)
        grdPreview->setColumnWidth(column, widths[column]);

    lblRowMessage = new QLabel(this);
    lblRowMessage->setObjectName(QStringLiteral("lblRowMessage"));
    lblRowMessage->setWordWrap(true);
    lblRowMessage->setTextFormat(Qt::PlainText);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    cmdAdd = new CommandButton(QStringLiteral("追加(&E)"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdCancel = new CommandButton(QStringLiteral("キャンセル"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter in a field or a cell presses nothing.
    for (CommandButton* button : {cmdOpenFile, cmdAdd, cmdCancel}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(100);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDeclarations);
    layout->addWidget(txtDeclarations, 2);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(cmdOpenFile);
    fileRow->addStretch();
    fileRow->addWidget(chkShowIgnored);
    layout->addLayout(fileRow);
    layout->addWidget(grdPreview, 3);
    layout->addWidget(lblRowMessage);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblSummary);
    bottom->addStretch();
    bottom->addWidget(cmdAdd);
    bottom->addWidget(cmdCancel);
    layout->addLayout(bottom);

    setTabOrder(txtDeclarations, cmdOpenFile);
    setTabOrder(cmdOpenFile, chkShowIgnored);
    setTabOrder(chkShowIgnored, grdPreview);
    setTabOrder(grdPreview, cmdAdd);
    setTabOrder(cmdAdd, cmdCancel);
}

void frmImport::readDeclarations() {
    guarded(QStringLiteral("frmImport readDeclarations"), [this] {
        // Stopped first for two reasons: a direct call is not followed by a second reading of the
        // same text, and showSummary enables the add button only while the timer is idle.
        m_readTimer->stop();
        auto plan = std::make_unique<ImportPlan>(DeclarationReader::read(
            txtDeclarations->toPlainText(), m_data.DataTypes(), m_data.Properties(), m_version));
        // The edits in the table outlive a change of the text.
        if (m_plan)
            plan->keepEditsOf(*m_plan);
        // The order matters: the assignment below frees the old plan, so the model has to point to
        // the new one by then. If the reading throws, neither line is reached and the old plan
        // stays in use.
        m_model->setPlan(plan.get());
        m_plan = std::move(plan);
        showSummary();
    });
}

// Runs after each reading and after each planChanged from the table, so an edit there can enable
// or disable the add button. During a pending reading the button stays disabled whatever the
// counts are.
void frmImport::showSummary() {
    using Status = ImportPlan::Status;
    lblSummary->setText(QStringLiteral("可 %1 件 / 注意 %2 件 / 不可 %3 件 / 無視 %4 件")
                            .arg(m_plan->count(Status::Ok))
                            .arg(m_plan->count(Status::Caution))
                            .arg(m_plan->count(Status::Refused))
                            .arg(m_plan->count(Status::Ignored)));
    // The table shows what an add makes only once it has followed the text.
    cmdAdd->setEnabled(!m_readTimer->isActive() && m_plan->addedCount() > 0);
}

void frmImport::boundDeclarations() {
    const QString text = txtDeclarations->toPlainText();
    const QString bounded = DeclarationText::boundedText(text);
    if (bounded.isSharedWith(text))
        return;
    // One edit the user can undo, before the box is painted with the whole line.
    m_bounding = true;
    QTextCursor cursor(txtDeclarations->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(bounded);
    m_bounding = false;
}

bool frmImport::eventFilter(QObject* watched, QEvent* event) {
    // After the view's own report of the table, the cell the keyboard is on, so that a screen reader
    // follows the boxes from the first key.
    if (watched == grdPreview && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, grdPreview, [this] { ImportTableAccessible::reportCurrentCell(grdPreview); });
    return QDialog::eventFilter(watched, event);
}

void frmImport::showRowMessage() {
    const QModelIndex current = grdPreview->currentIndex();
    lblRowMessage->setText(current.isValid() ? current.data(ImportTableModel::RowMessageRole).toString()
                                             : QString());
}

void frmImport::txtDeclarations_Change() {
    if (m_boundPending && !m_bounding) {
        m_boundPending = false;
        boundDeclarations();
    }
    m_readTimer->start();
    cmdAdd->setEnabled(false);
}

void frmImport::cmdOpenFile_Click() {
    guarded(QStringLiteral("cmdOpenFile_Click"), [this] {
        const QString fileName = DesktopHooks::chooseOpenFile(
            this, QStringLiteral("ファイルを開く"),
            QStringLiteral("Visual Basic のモジュール (*.cls *.bas *.frm *.ctl);;すべてのファイル (*)"));
        if (fileName.isEmpty())
            return;
        QString text;
        QString fault;
        if (const std::optional<VbError> error =
                failureOf([&] { text = DeclarationReader::readModuleFile(fileName); })) {
            switch (error->number()) {
            case 53:
                fault = QStringLiteral("ファイルが見つかりません。");
                break;
            case 7:
                fault = QStringLiteral("ファイルが大きすぎます (%1 MB まで)。")
                            .arg(DeclarationReader::MaxFileSize >> 20);
                break;
            default:
                fault = QStringLiteral("ファイルを読み込めません (%1 : %2)。")
                            .arg(error->number())
                            .arg(error->description());
                break;
            }
        }
        if (!fault.isEmpty()) {
            DesktopHooks::showMessageBox(this, fileName + QStringLiteral("\r\n") + fault,
                                         QStringLiteral("注意"), 48);
            return;
        }
        // Another module: the edits made to the last one's rows do not carry over.
        m_model->setPlan(nullptr);
        m_plan.reset();
        txtDeclarations->setPlainText(DeclarationText::boundedText(text));
        readDeclarations();
    });
}

void frmImport::cmdAdd_Click() {
    guarded(QStringLiteral("frmImport cmdAdd_Click"), [this] {
        // A change of the text since the last reading is read first, so the add is what is shown.
        if (m_readTimer->isActive())
            readDeclarations();
        // Checked again because the reading above may have left nothing to add; the dialog then
        // stays open.
        if (m_plan->addedCount() == 0)
            return;
        m_page.addImported(m_plan->additions(), m_plan->leftOutCount());
        accept();
    });
}
