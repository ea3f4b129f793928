#include "controls/AccessibleControls.h"
#include "controls/CommandButton.h"
#include "controls/UiFonts.h"
#include "pages/datatype/DataTypePage.h"
#include "support/MainWindowFixture.h"
#include "support/Recorders.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>
#include <optional>

using namespace Qt::StringLiterals;

// The messages the program composes beyond the fixed texts, as the user meets them after a save:
// each fits the status bar of the fixed window at its default font, and what the line cannot hold
// (a whole path) is in the bar's tool tip and accessible description, and spoken whole.
class tst_status_messages : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveNoticeFitsTheBar_data();
    void saveNoticeFitsTheBar();
    void anyTooWideMessageIsCutAndKeptWhole();
    void messageBoxShowsTheDetailWhole();

private:
    std::optional<QByteArray> m_home;
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

namespace {
const QByteArray Catalog = QByteArrayLiteral("[Parameter]\r\nParameter=vValue\r\n"
                                             "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n");
// A line the save does not write back: the old file is kept as the backup.
const QByteArray HandMade = ";written by hand\r\n" + Catalog;
// An ordinary home folder with a long name, as a user's full name makes it.
const QString Home = u"home/alexandra.konstantinopoulou-vandenberghe"_s;
// A folder outside the home folder that no short form shortens.
const QString LongFolder = u"srv/shared-catalogs/department-of-applied-mathematics/tolvane"_s;
// Qt draws a status bar's message from 6 px in to 12 px short of its right edge.
constexpr int BarWidth = 575;
constexpr int MessageRoom = BarWidth - 18;

bool writeBytes(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// How the catalog lies before the save.
enum class Place { ProgramFolder, LinkIntoLongFolder, OwnCopyMade, OwnCopyKept };

struct Fixture : MainWindowFixture {
    using MainWindowFixture::MainWindowFixture;

    QString home() const { return dir.filePath(Home); }
    QString ownCopy() const { return home() + u"/.config/tolvane/datatype.dat"_s; }

    bool open(Place place) {
        if (!dir.isValid())
            return false;
        const QString linkTarget = dir.filePath(LongFolder + u"/datatype.dat"_s);
        // The user's home, where a path is shown from "~".
        qputenv("HOME", QFile::encodeName(home()));
        switch (place) {
        case Place::ProgramFolder:
            if (!writeFile(HandMade))
                return false;
            break;
        case Place::LinkIntoLongFolder:
            if (!writeBytes(linkTarget, HandMade) || !QFile::link(linkTarget, filePath()))
                return false;
            break;
        case Place::OwnCopyMade:
            if (!writeFile(Catalog))
                return false;
            break;
        case Place::OwnCopyKept:
            if (!writeFile(Catalog) || !writeBytes(ownCopy(), HandMade) ||
                !QFile::setPermissions(home() + u"/.config/tolvane"_s,
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                return false;
            break;
        }
        data = newDataRoot();
        if (place == Place::OwnCopyMade || place == Place::OwnCopyKept)
            data->DataTypes().setOwnCopy(ownCopy());
        data->DataTypes().LoadDataType();
        window = std::make_unique<frmMain>(data, version);
        if (!showWindow())
            return false;
        clickTab(1);
        return QTest::qWaitFor([&] { return window->pctDataType->isVisible(); });
    }

    void save() {
        typeText(window->pctDataType->txtDataTypeName, u"Worksheet"_s);
        typeText(window->pctDataType->txtPrefix, u"wks"_s);
        click(window->pctDataType->cmdSaveType);
    }
};
} // namespace

void tst_status_messages::init() {
    m_home = qEnvironmentVariableIsSet("HOME") ? std::optional<QByteArray>(qgetenv("HOME")) : std::nullopt;
    m_errors = std::make_unique<ErrorRecorder>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void tst_status_messages::cleanup() {
    if (m_home)
        qputenv("HOME", *m_home);
    else
        qunsetenv("HOME");
    m_boxes.reset();
    m_errors.reset();
}

void tst_status_messages::saveNoticeFitsTheBar_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("text");
    // The path the message names, in the test's folder; empty when it names none.
    QTest::addColumn<QString>("path");
    // How the line shows it: from the home folder as "~", or (empty) cut in its middle.
    QTest::addColumn<QString>("shown");
    const QString done = u"確認 : 保存処理が終了しました。"_s;
    QTest::newRow("backup beside the program's catalog")
        << Place::ProgramFolder << done + u"元の内容は datatype.dat.bak に残しました。"_s << QString()
        << QString();
    QTest::newRow("first save of a user's own copy")
        << Place::OwnCopyMade << done + u"この利用者用に作りました: "_s
        << Home + u"/.config/tolvane/datatype.dat"_s << u"~/.config/tolvane/datatype.dat"_s;
    QTest::newRow("backup beside the user's own copy")
        << Place::OwnCopyKept << done + u"元の内容を残しました: "_s
        << Home + u"/.config/tolvane/datatype.dat.bak"_s << u"~/.config/tolvane/datatype.dat.bak"_s;
    QTest::newRow("backup beside a link's target in a long folder")
        << Place::LinkIntoLongFolder << done + u"元の内容を残しました: "_s
        << LongFolder + u"/datatype.dat.bak"_s << QString();
}

void tst_status_messages::saveNoticeFitsTheBar() {
    QFETCH(Place, place);
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, shown);
    Fixture f;
    QVERIFY(f.open(place));
    QStatusBar* bar = f.statusBar();
    QVERIFY(bar);
    QCOMPARE(bar->width(), BarWidth);
    QCOMPARE(bar->font(), UiFonts::gothic(9));

    f.save();

    QVERIFY(m_errors->errors.isEmpty());
    const QString line = bar->currentMessage();
    const QString whole = path.isEmpty() ? text : text + QDir::toNativeSeparators(f.dir.filePath(path));
    QVERIFY2(QFontMetrics(bar->font()).horizontalAdvance(line) <= MessageRoom,
             qPrintable(u"too wide: "_s + line));
    auto* announcement = bar->findChild<Announcement*>();
    QVERIFY(announcement);
    QCOMPARE(announcement->message(), whole);
    if (path.isEmpty()) {
        QCOMPARE(line, whole);
        QCOMPARE(bar->toolTip(), QString());
        return;
    }
    if (shown.isEmpty()) {
        // Too long even so: its middle is cut, its end (the file's name) stays.
        QVERIFY2(line.startsWith(text) && line.contains(u'…') && line.endsWith(QFileInfo(path).fileName()),
                 qPrintable(line));
    } else {
        QCOMPARE(line, text + shown);
    }
    // The tip holds the path on a line of its own.
    const QString tip = text.chopped(1) + u'\n' + QDir::toNativeSeparators(f.dir.filePath(path));
    QCOMPARE(bar->toolTip(), tip);
    // The pointer resting on the line shows it (moved there from elsewhere: the window of each
    // row lies where the last one was).
    QTest::mouseMove(f.window.get(), QPoint(5, 5));
    QTest::mouseMove(bar, bar->rect().center());
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Description), whole);
    // The next message takes the tool tip away with the path.
    f.window->gsb_MessageClear();
    QCOMPARE(bar->toolTip(), QString());
    QCOMPARE(face->text(QAccessible::Description), QString());
}

// A message wider than the line for any reason is cut at its end, never clipped unseen.
void tst_status_messages::anyTooWideMessageIsCutAndKeptWhole() {
    Fixture f;
    QVERIFY(f.open(Place::ProgramFolder));
    QStatusBar* bar = f.statusBar();
    const QString text = u"データ保存処理に失敗しました"_s.repeated(4);

    f.window->msb_ShowMessage(text, u"警告"_s, 16);

    const QString line = bar->currentMessage();
    QVERIFY(QFontMetrics(bar->font()).horizontalAdvance(line) <= MessageRoom);
    QVERIFY2(line.startsWith(u"警告 : データ保存処理に失敗しました"_s) && line.endsWith(u'…'),
             qPrintable(line));
    QCOMPARE(bar->toolTip(), u"警告 : "_s + text);
}

// Without a status bar the message box has room for the whole path.
void tst_status_messages::messageBoxShowsTheDetailWhole() {
    Fixture f(2);
    QVERIFY(f.open(Place::OwnCopyMade));

    f.save();

    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes.constFirst().text,
             u"保存処理が終了しました。この利用者用に作りました: "_s + f.ownCopy());
    QCOMPARE(m_boxes->boxes.constFirst().caption, u"確認"_s);
}

QTEST_MAIN(tst_status_messages)
#include "tst_status_messages.moc"
