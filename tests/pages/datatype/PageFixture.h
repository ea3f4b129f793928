#pragma once

#include "app/clsConsoleData.h"
#include "pages/datatype/DataTypePage.h"
#include "shell/ListBox.h"
#include "shell/clsVersion.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The main window on a data root in a temporary directory, switched to the data type page.
class PageFixture {
public:
    // A file of two types and the parameter name vNewValue, as a save writes it.
    static QByteArray twoTypes() {
        return QByteArrayLiteral("[Parameter]\r\nParameter=vNewValue\r\n"
                                 "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
                                 "[1]\r\nType=Collection\r\nPrefix=col\r\nIsObject=1\r\n");
    }

    explicit PageFixture(std::int16_t major = 6) : version(major, 0, 0, 0) {}

    // Writes the data file (none when the bytes are null), opens the window and shows the page.
    bool open(const QByteArray& file = twoTypes()) {
        if (!dir.isValid())
            return false;
        if (!file.isNull() && !writeFile(file))
            return false;
        data = std::make_shared<clsConsoleData>();
        data->DataTypes().setDataFilePath(dir.path() + u'/');
        data->DataTypes().LoadDataType();
        window = std::make_unique<frmMain>(data, version);
        window->show();
        if (!activate())
            return false;
        page = window->findChild<DataTypePage*>(QStringLiteral("pctDataType"));
        auto* tabs = window->findChild<QTabBar*>();
        if (!page || !tabs || tabs->count() < 2)
            return false;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        return QTest::qWaitFor([&] { return page->isVisible(); });
    }

    // After a modal box the offscreen platform leaves no window active.
    bool activate() {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    template <typename Widget = QWidget> Widget* find(const QString& name) const {
        return page->findChild<Widget*>(name);
    }
    QLineEdit* edit(const QString& name) const { return find<QLineEdit>(name); }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    ListBox* list() const { return find<ListBox>(QStringLiteral("lstDataType")); }
    QCheckBox* objectBox() const { return find<QCheckBox>(QStringLiteral("chkIsObject")); }
    QComboBox* propertyCombo() const { return window->findChild<QComboBox*>(QStringLiteral("cmbDataType")); }
    clsDataTypes& catalog() const { return data->DataTypes(); }

    QString status() const {
        auto* bar = window->findChild<QStatusBar*>();
        return bar ? bar->currentMessage() : QStringLiteral("<no status bar>");
    }

    // Clicks into the field, replaces its whole text by typing, and leaves the focus there.
    static void type(QLineEdit* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        for (const QChar character : text) {
            if (character.unicode() < 0x80)
                QTest::keyClick(field, character.toLatin1());
            else // keyClicks aborts on characters outside Latin-1
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    void clickLine(int row) const {
        QListWidgetItem* item = list()->item(row);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(item).center());
    }

    QStringList lines() const {
        QStringList result;
        for (int row = 0; row < list()->count(); ++row)
            result << list()->item(row)->text();
        return result;
    }

    QStringList comboItems() const {
        QStringList result;
        for (int index = 0; index < propertyCombo()->count(); ++index)
            result << propertyCombo()->itemText(index);
        return result;
    }

    // The live records in catalog order, as "name/prefix/flag".
    QStringList records() const {
        QStringList result;
        for (std::int32_t position = 0; position < catalog().DataTypeCount(); ++position) {
            const auto record = catalog().DataType(position);
            if (record->DeleteFlg() != -1)
                result << record->TypeName() + u'/' + record->Prefix() + u'/' +
                              QString::number(record->IsObject());
        }
        return result;
    }

    QString filePath() const { return dir.filePath(QStringLiteral("datatype.dat")); }
    bool writeFile(const QByteArray& bytes) const {
        QFile file(filePath());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    QByteArray fileBytes() const {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    clsVersion version;
    std::shared_ptr<clsConsoleData> data;
    std::unique_ptr<frmMain> window;
    DataTypePage* page = nullptr;
};
