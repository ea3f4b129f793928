#pragma once

#include "controls/ListBox.h"
#include "data/clsConsoleData.h"
#include "pages/property/PropertyPage.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The main window on a data root in a temporary directory, showing the property page.
class PropertyFixture : public MainWindowFixture {
public:
    // Two ordinary types, one object type and the parameter name vNew.
    static QByteArray catalogFile() {
        return QByteArrayLiteral("[Parameter]\r\nParameter=vNew\r\n"
                                 "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
                                 "[1]\r\nType=Long\r\nPrefix=lng\r\nIsObject=0\r\n"
                                 "[2]\r\nType=Collection\r\nPrefix=col\r\nIsObject=1\r\n");
    }

    explicit PropertyFixture(std::int16_t major = 6) : MainWindowFixture(major) {}

    bool open() {
        if (!openWindow(catalogFile()))
            return false;
        page = window->findChild<PropertyPage*>(QStringLiteral("pctMain"));
        if (!page || !page->isVisible())
            return false;
        QApplication::clipboard()->clear();
        page->txtPropertyName->setFocus();
        return QTest::qWaitFor([&] { return page->txtPropertyName->hasFocus(); });
    }

    template <typename Widget = QWidget> Widget* find(const QString& name) const {
        return page->findChild<Widget*>(name);
    }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QLineEdit* nameField() const { return page->txtPropertyName; }
    QComboBox* typeField() const { return page->cmbDataType; }
    QLineEdit* memberField() const { return page->txtMemberName; }
    QCheckBox* box(const QString& name) const { return find<QCheckBox>(name); }
    ListBox* list() const { return find<ListBox>(QStringLiteral("lstMember")); }
    QPlainTextEdit* procedureBox() const { return page->txtProcedure; }
    static QWidget* focused() { return QApplication::focusWidget(); }
    QString focusedName() const {
        QWidget* widget = focused();
        // The editable combo's line edit stands for the combo.
        if (widget && widget->parentWidget() == typeField())
            widget = typeField();
        return widget ? widget->objectName() : QString();
    }

    // Clicks into the field, replaces its whole text by typing, and leaves the focus there.
    static void type(QWidget* field, const QString& text) {
        QWidget* target = field;
        if (auto* combo = qobject_cast<QComboBox*>(field))
            target = combo->lineEdit();
        QTest::mouseClick(target, Qt::LeftButton);
        typeHere(text);
    }

    // Replaces the text of the focused field by typing.
    static void typeHere(const QString& text) { typeText(nullptr, text); }

    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(), key, modifiers);
    }

    // Ticks or clears a box with the mouse, on its indicator.
    static void tick(QCheckBox* box, bool ticked) {
        if (box->isChecked() != ticked)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
    }

    void setBoxes(bool let, bool set, bool get) const {
        tick(box(QStringLiteral("chkLet")), let);
        tick(box(QStringLiteral("chkSet")), set);
        tick(box(QStringLiteral("chkGet")), get);
    }

    // Fills the editor by mouse and keyboard as a user does: name, type (which suggests the member
    // name), the member name when one is given, the boxes.
    void fill(const QString& name, const QString& type, const QString& member, bool let, bool set,
              bool get) const {
        PropertyFixture::type(nameField(), name);
        PropertyFixture::type(typeField(), type);
        if (!member.isNull())
            PropertyFixture::type(memberField(), member);
        setBoxes(let, set, get);
    }

    // Fills the editor and presses the entry button.
    void enter(const QString& name, const QString& type, const QString& member = {}, bool let = true,
               bool set = false, bool get = true) const {
        fill(name, type, member, let, set, get);
        click(button(QStringLiteral("cmdEntryProperty")));
    }

    void clickLine(int row) const {
        list()->scrollTo(list()->lines().index(row));
        clickListLine(list(), row);
    }

    QStringList lines() const { return listLines(list()); }

    // What the copy button puts on the clipboard.
    QString copy(int index) const {
        QApplication::clipboard()->clear();
        click(button(index == 0 ? QStringLiteral("cmdCopy_0") : QStringLiteral("cmdCopy_1")));
        return QApplication::clipboard()->text();
    }

    // The procedure box as shown, its line breaks made CR LF again.
    QString shownProcedures() const {
        return procedureBox()->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    }

    // The live property whose name is given, as the property list holds it.
    std::shared_ptr<clsProperty> property(const QString& name) const {
        return data->Properties().Property(name);
    }

    PropertyPage* page = nullptr;
};
