#pragma once

#include "controls/ListBox.h"
#include "data/clsConsoleData.h"
#include "pages/datatype/DataTypePage.h"
#include "support/MainWindowFixture.h"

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
class PageFixture : public MainWindowFixture {
public:
    // A file of two types and the parameter name vNewValue, as a save writes it.
    static QByteArray twoTypes() {
        return QByteArrayLiteral("[Parameter]\r\nParameter=vNewValue\r\n"
                                 "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
                                 "[1]\r\nType=Collection\r\nPrefix=col\r\nIsObject=1\r\n");
    }

    explicit PageFixture(std::int16_t major = 6) : MainWindowFixture(major) {}

    // Writes the data file (none when the bytes are null), opens the window and shows the page.
    bool open(const QByteArray& file = twoTypes()) {
        if (!openWindow(file))
            return false;
        page = window->findChild<DataTypePage*>(QStringLiteral("pctDataType"));
        if (!page || !tabs() || tabs()->count() < 2)
            return false;
        clickTab(1);
        return QTest::qWaitFor([&] { return page->isVisible(); });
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

    // Clicks into the field, replaces its whole text by typing, and leaves the focus there.
    static void type(QLineEdit* field, const QString& text) {
        click(field);
        typeText(field, text);
    }

    void clickLine(int row) const { clickListLine(list(), row); }
    QStringList lines() const { return listLines(list()); }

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

    DataTypePage* page = nullptr;
};
