#include "Version.h"
#include "common/VbError.h"
#include "controls/Twips.h"
#include "controls/UiFonts.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/Recorders.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Pointer and clicks go through the box's own window, so the toolkit works out enter and leave,
// and modality, as it does for a real pointer.
QPoint inWindow(QWidget* widget, QPoint local = {}) {
    // A null point means the widget's centre. QPoint(0, 0) is null too, so the exact top-left
    // corner cannot be asked for through this helper.
    return widget->mapTo(widget->window(), local.isNull() ? widget->rect().center() : local);
}

// The window must have been shown before: windowHandle() is null until the top-level widget has a
// native window. Each call sends a single move straight to the target, with nothing in between.
void pointAt(QWidget* widget, QPoint local = {}) {
    QTest::mouseMove(widget->window()->windowHandle(), inWindow(widget, local));
}

void clickAt(QWidget* widget) {
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget));
}

// Hover is read from the palette's Text role, so the tests see the state without waiting for a
// repaint or sampling pixels.
QColor textColour(const QLineEdit* link) {
    return link->palette().color(QPalette::Text);
}

QColor colourOf(bool hovered) {
    return hovered ? frmAbout::HoverColour : frmAbout::LinkColour;
}

// Null when the box has no line edit of that name, so callers verify the result before using it.
QLineEdit* linkNamed(frmAbout& about, const QString& name) {
    return about.findChild<QLineEdit*>(name);
}

} // namespace

class tst_about : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensModallyFromTheMenu();
    void versionText_data();
    void versionText();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void rightsNoticeMatchesTheLicence();
    void hoverColours_data();
    void hoverColours();
    void clickOpensTheAddress_data();
    void clickOpensTheAddress();
    void enterOpensTheFocusedLink_data();
    void enterOpensTheFocusedLink();
    void failedOpeningIsReported_data();
    void failedOpeningIsReported();
    void eachOpeningStartsAtRest();
    void readersPressOfTheMenuItemOpensNoSecondBox();
    void readableOnADarkDesktopPalette();
    void bothWindowsCarryTheProgramIcon();

private:
    // Opens the About box through "ヘルプ(&H)" > "バージョン情報(&V)" and runs inspect inside its
    // modal loop; the box is then closed through its close box, whatever inspect found.
    void withAboutBox(const std::function<void(frmAbout&)>& inspect);
    // Opens a menu of the main window by a click on the menu bar; null when it does not open.
    QAction* openMenu(const char* menuName, const char* itemName);

    // Declared in the order init creates them. The window comes last and so goes first, in cleanup
    // as in the class's own destruction, while the recorders still exist.
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<OpenAddressRecorder> m_opened;
    std::unique_ptr<MainWindowFixture> m_main;
};

// The recorders come before the window, so they are in place for everything that happens while it
// opens.
void tst_about::init() {
    m_errors = std::make_unique<ErrorRecorder>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_opened = std::make_unique<OpenAddressRecorder>();
    // Run by hand on a real display, the real pointer must not rest on the box.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().topLeft());
    // The data root on an empty directory: no data file.
    m_main = std::make_unique<MainWindowFixture>();
    // A failure here makes Qt Test skip the test function, so the tests can use m_main->window
    // without checking it again.
    QVERIFY(m_main->openWindow(QByteArray()));
}

// The window goes first: anything it does while being destroyed still meets the recorders.
void tst_about::cleanup() {
    m_main.reset();
    m_opened.reset();
    m_boxes.reset();
    m_errors.reset();
}

QAction* tst_about::openMenu(const char* menuName, const char* itemName) {
    // Both names are looked up before the click, so a missing menu or item returns null without
    // leaving a menu open.
    auto* menu = m_main->window->findChild<QMenu*>(QLatin1StringView(menuName));
    auto* item = m_main->window->findChild<QAction*>(QLatin1StringView(itemName));
    if (!menu || !item)
        return nullptr;
    QMenuBar* bar = m_main->window->menuBar();
    // A menu title is not a widget but an action painted on the bar, so the click goes to the
    // centre of that action's rectangle.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    // The menu need not be visible as soon as the click returns. Callers go on to click an item at
    // its place in the menu, so it has to be on screen first.
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return nullptr;
    return item;
}

// Failed checks in here return from this function or from the timer's lambda only. The failure is
// recorded, but the calling test goes on with its next statement.
void tst_about::withAboutBox(const std::function<void(frmAbout&)>& inspect) {
    QAction* item = openMenu("mnuHelp", "mnuVer");
    QVERIFY2(item, "the Help menu opens and holds its version item");
    auto* menu = qobject_cast<QMenu*>(item->parent());
    QVERIFY(menu);

    // The click on the item runs the box's modal loop; the inspection runs inside it.
    bool inspected = false;
    // Queued before the click, because the click on the item does not return until the modal loop
    // ends; code after it could never inspect an open box. The captures by reference stay valid
    // because the function waits for the lambda below.
    QTimer::singleShot(0, this, [&] {
        // Set ahead of every check, so that a failure further down is reported as itself and not
        // also as a timeout of the wait on this flag.
        inspected = true;
        QTRY_VERIFY(qobject_cast<frmAbout*>(QApplication::activeModalWidget()));
        auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        // Set up before anything else that can fail. A failing check returns from the lambda, and
        // without the guard the box would stay open and the click that opened it would never
        // return.
        const auto closeBox = qScopeGuard([about] { about->close(); });
        about->activateWindow();
        // Focus checks need an active window: QApplication::focusWidget() reports a widget of the
        // active window only.
        QVERIFY(QTest::qWaitForWindowActive(about));
        inspect(*about);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTRY_VERIFY(inspected);
    // A modal box still open here would block input to the main window, and a second call in the
    // same test would find the old box.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // After a modal box closes under the offscreen platform no window is active.
    QVERIFY(m_main->activate());
}

void tst_about::opensModallyFromTheMenu() {
    auto* help = m_main->window->findChild<QMenu*>(QStringLiteral("mnuHelp"));
    QVERIFY(help);
    QMenuBar* bar = m_main->window->menuBar();
    // Worked out once in window coordinates, so that the click under the box and the click after
    // it hit the same spot and differ only in modality.
    const QPoint helpInWindow = inWindow(bar, bar->actionGeometry(help->menuAction()).center());

    // Stays false when the box never opened, in which case none of the checks in the lambda ran.
    bool sawBox = false;
    withAboutBox([&](frmAbout& about) {
        sawBox = true;
        QCOMPARE(about.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
        QVERIFY(about.isModal());
        QCOMPARE(about.parentWidget(), m_main->window.get());
        QCOMPARE(about.lblVersion->text(),
                 QStringLiteral("Version ") + QLatin1StringView(Tolvane::VersionText));

        // At 96 dpi, where a pixel is 15 twips, 5625 by 3585 twips come to 375 by 239 pixels.
        // Minimum and maximum equal to the size mean that the box cannot be resized.
        const QSize client(Twips::toPixels(5625), Twips::toPixels(3585));
        QCOMPARE(about.size(), client);
        QCOMPARE(about.minimumSize(), client);
        QCOMPARE(about.maximumSize(), client);
        QCOMPARE(about.palette().color(QPalette::Window), frmAbout::BackColour);
        QVERIFY(about.autoFillBackground());
        QCOMPARE(about.pctAbout->geometry(), Twips::rect(225, 135, 5190, 3300));
        QVERIFY(about.pctAbout->autoFillBackground());
        QCOMPARE(about.pctAbout->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(about.pctAbout->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(about.font().family(), UiFonts::gothic(9).family());
        QCOMPARE(about.font().pointSizeF(), 9.0);
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // The distance compared below is the horizontal plus the vertical offset: 2 and 4 pixels
        // off still pass, 3 and 4 do not.
        const QPoint screenCentre = about.screen()->availableGeometry().center();
        // Placed before the window manager's frame is known: centred to within the frame's width.
        QVERIFY2((about.frameGeometry().center() - screenCentre).manhattanLength() <= 6,
                 "the box is centred on the screen");

        // The main window takes no input: a click on its Help menu opens nothing.
        QTest::mouseClick(m_main->window->windowHandle(), Qt::LeftButton, {}, helpInWindow);
        QVERIFY(!help->isVisible());
        // The same box is still the modal one, so the blocked click did not close it either.
        QCOMPARE(QApplication::activeModalWidget(), &about);
    });
    QVERIFY(sawBox);

    // Once the box is closed the same click reaches the main window again.
    QTest::mouseClick(m_main->window->windowHandle(), Qt::LeftButton, {}, helpInWindow);
    // This proves the point was right: had it missed the Help title, the check under the box would
    // have passed for the wrong reason. The menu is closed again so that no popup outlives the
    // test.
    QTRY_VERIFY(help->isVisible());
    help->close();
}

void tst_about::versionText_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("expected");
    QTest::newRow("this release") << 2 << 0 << 1 << QStringLiteral("Version 2.0.1");
    QTest::newRow("two-digit parts, no leading zeros") << 10 << 2 << 15 << QStringLiteral("Version 10.2.15");
    // The expected text comes from VersionText and the arguments from the three numbers, so this
    // row fails as soon as the two disagree.
    QTest::newRow("the project's own version")
        << Tolvane::VersionMajor << Tolvane::VersionMinor << Tolvane::VersionPatch
        << QStringLiteral("Version ") + QLatin1StringView(Tolvane::VersionText);
}

void tst_about::versionText() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, expected);
    QCOMPARE(frmAbout::VersionText(major, minor, revision), expected);
}

// Each row's tag is the object name of the control, which the test uses to find it. Rectangles are
// x, y, width and height in twips, relative to the panel.
void tst_about::controlsAtTheirPlaces_data() {
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QColor>("colour");

    // Qt Test builds the rows before init runs for the first of them, so this is the application
    // palette's text colour at that moment.
    const QColor panelText = QGuiApplication::palette().color(QPalette::Text);
    const QColor link = frmAbout::LinkColour;
    const QFont plain = UiFonts::gothic(9);
    QFont product = UiFonts::mincho(24);
    product.setBold(true);
    QFont version = UiFonts::gothic(12);
    version.setBold(true);
    QFont underlined = plain;
    underlined.setUnderline(true);
    const QFont rights = UiFonts::gothic(9.75);
    // The text is copied out of its view, because the table outlives the arguments; the version
    // text, for one, is a temporary.
    const auto row = [](const char* name, QRect twips, QStringView text, const QFont& font, QColor colour) {
        QTest::newRow(name) << twips << text.toString() << font << colour;
    };
    using namespace AboutTexts;
    row("Label1", {75, 135, 1785, 480}, ProductName, product, panelText);
    row("lblVersion", {2535, 855, 2235, 240},
        QStringLiteral("Version ") + QLatin1StringView(Tolvane::VersionText), version, panelText);
    row("Label6", {195, 1215, 2115, 180}, Authors, plain, link);
    row("Label4", {180, 1440, 2115, 180}, FirstContactHeading, plain, link);
    row("lblURL1", {195, 1635, 630, 180}, u"URL   :", plain, link);
    row("txtURL_0", {900, 1620, 2985, 180}, WebAddresses[0], underlined, link);
    row("lblMailTo1", {195, 1875, 630, 180}, u"MailTo:", plain, link);
    row("txtMailTo_0", {900, 1845, 1815, 180}, MailAddresses[0], underlined, link);
    row("Label8", {180, 2115, 2115, 180}, SecondContactHeading, plain, link);
    row("Label7", {195, 2310, 630, 180}, u"URL   :", plain, link);
    row("txtURL_1", {900, 2295, 3975, 180}, WebAddresses[1], underlined, link);
    row("Label5", {195, 2550, 630, 180}, u"MailTo:", plain, link);
    row("txtMailTo_1", {900, 2520, 1905, 180}, MailAddresses[1], underlined, link);
    row("Label3", {135, 2790, 3675, 240}, RightsFirstLine, rights, panelText);
    row("Label9", {2610, 3015, 2235, 240}, RightsSecondLine, rights, panelText);
    // Lines: from left to right at one height, drawn in their colour.
    row("Line1", {75, 735, 4755 - 75, 0}, {}, plain, panelText);
    // The width is written as right end minus left end, 4860 - 180 = 4680, so that the test can
    // add x back and get the right end exactly.
    row("Line2", {180, 2070, 4860 - 180, 0}, {}, plain, QColor(128, 128, 128));
}

void tst_about::controlsAtTheirPlaces() {
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(QColor, colour);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    // Shown without a modal loop, so the checks can follow in plain order. As a local it is
    // destroyed before its parent, which therefore never deletes it.
    frmAbout about(m_main->window.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    auto* control = about.pctAbout->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    // geometry() is relative to the direct parent, so the comparisons below hold only for a child
    // of the panel itself.
    QCOMPARE(control->parentWidget(), about.pctAbout);

    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(control->geometry(), Twips::rect(twips.x(), twips.y(), twips.width(), twips.height()));
        QCOMPARE(label->text(), text);
        QVERIFY2(!label->autoFillBackground(), "labels are transparent");
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask,
                 name == u"lblVersion" ? Qt::AlignRight : Qt::AlignLeft);
    } else if (auto* link = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(control->geometry(), Twips::rect(twips.x(), twips.y(), twips.width(), twips.height()));
        QCOMPARE(link->text(), text);
        QVERIFY(link->isReadOnly());
        QVERIFY(!link->hasFrame());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(textColour(link), colour);
    } else {
        // Both ends are converted separately and both end pixels belong to the line, hence the +
        // 1. Line1 at 15 twips to the pixel: 75 gives 5, 4755 gives 317, and the width is 317 - 5
        // + 1 = 313.
        const int left = Twips::toPixels(twips.x());
        QCOMPARE(control->geometry(), QRect(left, Twips::toPixels(twips.y()),
                                            Twips::toPixels(twips.x() + twips.width()) - left + 1, 1));
        QCOMPARE(control->palette().color(QPalette::Window), colour);
        QVERIFY(control->autoFillBackground());
        // A line has no text, so the font checks below do not apply to it.
        return;
    }
    // Only the four properties that the rows set are compared; the size is read as a fraction
    // because the rights lines use 9.75 points.
    const QFont shown = control->font();
    QCOMPARE(shown.family(), font.family());
    QCOMPARE(shown.pointSizeF(), font.pointSizeF());
    QCOMPARE(shown.bold(), font.bold());
    QCOMPARE(shown.underline(), font.underline());
}

void tst_about::rightsNoticeMatchesTheLicence() {
    QFile licence(QStringLiteral(TOLVANE_LICENSE_FILE));
    // Text mode turns \r\n into \n while reading, so the checks on whole lines below work with
    // either line ending.
    QVERIFY2(licence.open(QIODevice::ReadOnly | QIODevice::Text), TOLVANE_LICENSE_FILE);
    const QString terms = QString::fromUtf8(licence.readAll());
    QVERIFY2(terms.startsWith(u"MIT License\n"), "the licence is MIT's");
    const QRegularExpressionMatch copyright =
        QRegularExpression(QStringLiteral("^Copyright \\(c\\) (\\d{4}) The Tolvane developers$"),
                           QRegularExpression::MultilineOption)
            .match(terms);
    QVERIFY2(copyright.hasMatch(), "the licence names the year and the holder");

    frmAbout about(m_main->window.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* first = about.pctAbout->findChild<QLabel*>(QStringLiteral("Label3"));
    auto* second = about.pctAbout->findChild<QLabel*>(QStringLiteral("Label9"));
    QVERIFY(first && second);
    // The same holder as the licence, in the team's Japanese name that the authors' label uses.
    QCOMPARE(first->text(), QStringLiteral("Copyright (C) %1 Tolvane 開発班").arg(copyright.captured(1)));
    QVERIFY2(second->text().contains(u"MIT ライセンス"), qPrintable(second->text()));
    // Both lines show whole in their labels.
    for (const QLabel* line : {first, second})
        QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width(),
                 qPrintable(line->text()));
}

void tst_about::hoverColours_data() {
    // The pointer rests in turn on each named part; the four links then show these colours.
    QTest::addColumn<QStringList>("path");
    // The order must match the links array in the test, which compares the two by index.
    QTest::addColumn<QList<bool>>("hovered"); // txtURL_0, txtMailTo_0, txtURL_1, txtMailTo_1

    QTest::newRow("first web link, its partner at rest")
        << QStringList{"txtURL_0"} << QList{true, false, false, false};
    QTest::newRow("on to the first mail link swaps the two")
        << QStringList{"txtURL_0", "txtMailTo_0"} << QList{false, true, false, false};
    QTest::newRow("second web link") << QStringList{"txtURL_1"} << QList{false, false, true, false};
    QTest::newRow("second web then second mail link")
        << QStringList{"txtURL_1", "txtMailTo_1"} << QList{false, false, false, true};
    // Hover is cleared within one contact's pair only: going from txtURL_1 to txtMailTo_0 leaves
    // both lit, as they belong to different contacts and no move over the panel comes between.
    QTest::newRow("one contact's links leave the other's alone")
        << QStringList{"txtURL_1", "txtMailTo_0"} << QList{false, true, true, false};
    QTest::newRow("the panel resets all four")
        << QStringList{"txtURL_1", "txtMailTo_0", "pctAbout"} << QList{false, false, false, false};
    QTest::newRow("a label on the panel resets all four")
        << QStringList{"txtMailTo_1", "txtURL_0", "Label3"} << QList{false, false, false, false};
    QTest::newRow("the window's background resets all four")
        << QStringList{"txtMailTo_1", "txtURL_0", "frmAbout"} << QList{false, false, false, false};
    QTest::newRow("back on a link after the panel")
        << QStringList{"txtMailTo_0", "pctAbout", "txtURL_1"} << QList{false, false, true, false};
}

void tst_about::hoverColours() {
    QFETCH(QStringList, path);
    QFETCH(QList<bool>, hovered);
    withAboutBox([&](frmAbout& about) {
        const std::array links{about.txtURL[0], about.txtMailTo[0], about.txtURL[1], about.txtMailTo[1]};
        for (QLineEdit* link : links)
            QCOMPARE(textColour(link), frmAbout::LinkColour);
        for (const QString& stop : path) {
            if (stop == u"frmAbout") {
                // The centre of the box would lie on the panel, so this stop needs a point of its
                // own. The panel starts at 225, 135 twips, which is 15, 9 pixels at 96 dpi.
                pointAt(&about, QPoint(3, 3)); // the margin outside the panel
            } else if (stop == u"pctAbout") {
                pointAt(about.pctAbout, QPoint(4, about.pctAbout->height() - 4)); // below every control
            } else {
                auto* part = about.findChild<QWidget*>(stop);
                QVERIFY2(part, qPrintable(stop));
                pointAt(part);
            }
        }
        for (std::size_t index = 0; index < links.size(); ++index)
            QCOMPARE(textColour(links[index]), colourOf(hovered[static_cast<qsizetype>(index)]));
    });
}

void tst_about::clickOpensTheAddress_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("address");
    QTest::newRow("first web address, unchanged") << "txtURL_0" << AboutTexts::WebAddresses[0].toString();
    QTest::newRow("second web address, unchanged") << "txtURL_1" << AboutTexts::WebAddresses[1].toString();
    QTest::newRow("first mail address as mailto:")
        << "txtMailTo_0" << QStringLiteral("mailto:") + AboutTexts::MailAddresses[0].toString();
    QTest::newRow("second mail address as mailto:")
        << "txtMailTo_1" << QStringLiteral("mailto:") + AboutTexts::MailAddresses[1].toString();
}

void tst_about::clickOpensTheAddress() {
    QFETCH(QString, link);
    QFETCH(QString, address);
    withAboutBox([&](frmAbout& about) {
        QLineEdit* box = linkNamed(about, link);
        QVERIFY(box);
        QCOMPARE(box->accessibleName(), box->text());
        pointAt(box);
        QCOMPARE(textColour(box), frmAbout::HoverColour);

        clickAt(box);
        // Comparing the whole list also shows that one click opens the address once.
        QCOMPARE(m_opened->addresses, QStringList{address});
        // The pointer has not left the link, so it is the click itself that puts the colour back.
        QCOMPARE(textColour(box), frmAbout::LinkColour);
        QCOMPARE(QApplication::focusWidget(), about.pctAbout);
        QVERIFY(about.isVisible());

        // The pointer still rests on the link: its next move shows the hover colour again.
        pointAt(box, box->rect().center() + QPoint(2, 0));
        // The point is two pixels from the one clicked, since a move to where the pointer already
        // is need not be delivered as a move.
        QCOMPARE(textColour(box), frmAbout::HoverColour);
    });
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_about::enterOpensTheFocusedLink_data() {
    clickOpensTheAddress_data();
}

// A link acts on Return and keypad Enter as on a click.
void tst_about::enterOpensTheFocusedLink() {
    QFETCH(QString, link);
    QFETCH(QString, address);
    withAboutBox([&](frmAbout& about) {
        QLineEdit* box = linkNamed(about, link);
        QVERIFY(box);
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
            // Opening an address moves the focus to the panel, so the link needs it again before
            // the second key.
            box->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClick(box, key, modifiers);
            QCOMPARE(QApplication::focusWidget(), about.pctAbout);
        }
        // One entry for each key, so neither is ignored and neither opens the address twice.
        QCOMPARE(m_opened->addresses, (QStringList{address, address}));
        QVERIFY(about.isVisible());
    });
    QVERIFY(m_errors->errors.isEmpty());
}

void tst_about::failedOpeningIsReported_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("place");
    QTest::newRow("web link") << "txtURL_1"
                              << "txtURL_Click";
    QTest::newRow("mail link") << "txtMailTo_0"
                               << "txtMailTo_Click";
}

void tst_about::failedOpeningIsReported() {
    QFETCH(QString, link);
    QFETCH(QString, place);
    // The call returns the hook it replaces. The guard puts that back even when a check fails, and
    // before cleanup destroys the recorders.
    auto previous = DesktopHooks::installOpenAddress([](const QString&) { throw VbError::invalidCall(); });
    const auto restore = qScopeGuard([&] { DesktopHooks::installOpenAddress(std::move(previous)); });
    withAboutBox([&](frmAbout& about) {
        QLineEdit* box = linkNamed(about, link);
        QVERIFY(box);
        pointAt(box);
        clickAt(box);
        // Exactly one report, under a name without the link's index: txtURL_1 reports as
        // txtURL_Click.
        QCOMPARE(m_errors->places(), QStringList{place});
        QCOMPARE(m_errors->errors.constFirst().number, 5);
        // The steps before the failing one stay done, and the box stays open.
        QCOMPARE(textColour(box), frmAbout::LinkColour);
        QCOMPARE(QApplication::focusWidget(), about.pctAbout);
        QCOMPARE(QApplication::activeModalWidget(), &about);
    });
}

// A screen reader's press of "バージョン情報(&V)" reaches the item past the box's modality (a reader
// that gets no answer while the box is open presses again). A second box stacked exactly on the
// first would leave it standing after the close the user gives, and Qt ignores a close sent to the
// box below as blocked.
void tst_about::readersPressOfTheMenuItemOpensNoSecondBox() {
    auto* help = m_main->window->findChild<QMenu*>(QStringLiteral("mnuHelp"));
    QVERIFY(help);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(help);
    QVERIFY(menu);
    QAccessibleInterface* item = nullptr;
    for (int index = 0; index < menu->childCount(); ++index) {
        if (menu->child(index)->text(QAccessible::Name) == QStringLiteral("バージョン情報(V)"))
            item = menu->child(index);
    }
    QVERIFY(item && item->actionInterface());

    withAboutBox([&](frmAbout& about) {
        // Counted inside whatever modal loop the press runs; a second box is closed there again.
        int boxes = 0;
        QTimer::singleShot(0, this, [&] {
            boxes = static_cast<int>(m_main->window->findChildren<frmAbout*>().size());
            if (auto* top = qobject_cast<frmAbout*>(QApplication::activeModalWidget()); top && top != &about)
                top->reject();
        });
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(boxes > 0);
        QCOMPARE(boxes, 1);
        QCOMPARE(QApplication::activeModalWidget(), &about);

        // The window system's close request closes it.
        about.windowHandle()->close();
        QTRY_VERIFY(!about.isVisible());
    });
    QVERIFY(m_main->window->findChildren<frmAbout*>().isEmpty());
}

void tst_about::eachOpeningStartsAtRest() {
    withAboutBox([](frmAbout& about) {
        pointAt(about.txtMailTo[1]);
        QCOMPARE(textColour(about.txtMailTo[1]), frmAbout::HoverColour);
    });
    withAboutBox([](frmAbout& about) {
        // The first box closed with this link in its hover colour, and no move has been sent to
        // the new one, so a colour kept between openings would show here.
        QCOMPARE(textColour(about.txtMailTo[1]), frmAbout::LinkColour);
        QCOMPARE(about.lblVersion->text(),
                 QStringLiteral("Version ") + QLatin1StringView(Tolvane::VersionText));
    });
}

namespace {
// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b) {
    // Each channel, from 0 to 1, is made linear before weighting: 0.5 becomes about 0.214. The
    // weights add up to 1, so white has luminance 1 and black 0.
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double first = luminance(a) + 0.05;
    const double second = luminance(b) + 0.05;
    // Lighter over darker, so the order of the arguments does not matter. White on black gives
    // 1.05 / 0.05 = 21, and equal colours give 1.
    return std::max(first, second) / std::min(first, second);
}
} // namespace

// The link colours are fixed, so the box brings the light ground they were chosen for; the main
// window follows the desktop's palette.
void tst_about::readableOnADarkDesktopPalette() {
    const QPalette original = QApplication::palette();
    // Set up before the palette changes; the palette belongs to the whole application and would
    // otherwise stay dark for the tests that follow.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
    // The arguments are window text, button, light, dark, mid, text, bright text, base and window:
    // light text of 230 on a base of 30 and a window of 45.
    QPalette dark(QColor(230, 230, 230), QColor(53, 53, 53), QColor(90, 90, 90), QColor(20, 20, 20),
                  QColor(40, 40, 40), QColor(230, 230, 230), Qt::white, QColor(30, 30, 30),
                  QColor(45, 45, 45));
    QApplication::setPalette(dark);

    withAboutBox([&](frmAbout& about) {
        // Grabbed as painted, because a palette entry alone does not prove which ground ends up
        // behind the text.
        const QImage panel = about.pctAbout->grab().toImage();
        // The panel's ground, left of the product name, and a link box's ground beside its text.
        const QColor ground = panel.pixelColor(1, 1);
        QLineEdit* link = about.txtURL[1];
        const QColor linkGround = link->grab().toImage().pixelColor(link->width() - 2, 1);
        for (const QColor& colour : {ground, linkGround}) {
            // 4.5 is WCAG's AA minimum for text of normal size.
            QVERIFY2(contrast(frmAbout::LinkColour, colour) >= 4.5, qPrintable(colour.name()));
            QVERIFY2(contrast(frmAbout::HoverColour, colour) >= 4.5, qPrintable(colour.name()));
        }
        auto* rights = about.findChild<QLabel*>(QStringLiteral("Label3"));
        QVERIFY(rights);
        QVERIFY(contrast(rights->palette().color(QPalette::WindowText), ground) >= 4.5);
    });
    // Checked after the box has closed: its own light colours must not have spread to the main
    // window.
    QCOMPARE(m_main->window->palette().color(QPalette::Window), dark.color(QPalette::Window));
    QCOMPARE(m_main->window->pctMain->palette().color(QPalette::Base), dark.color(QPalette::Base));
}

// The title bar and the task list show the program's own icon, the picture installed under share/.
void tst_about::bothWindowsCarryTheProgramIcon() {
    const QIcon installed(QStringLiteral(QT_TESTCASE_SOURCEDIR
                                         "/../../share/icons/hicolor/scalable/apps/org.example.tolvane.svg"));
    // Both sides of each comparison are rendered at 32 by 32, so the images can be compared pixel
    // by pixel.
    const QImage expected = installed.pixmap(QSize(32, 32)).toImage();
    QVERIFY2(!expected.isNull(), "the SVG icon engine renders the installed icon");
    const auto opaquePixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
        return count;
    };
    // More than 512 of the 1024 pixels must be fully opaque; otherwise two blank pictures could
    // count as a match.
    QVERIFY(opaquePixels(expected) > 32 * 32 / 2);

    // The main window takes its icon right after its first frame.
    QTRY_COMPARE(m_main->window->windowIcon().pixmap(QSize(32, 32)).toImage(), expected);
    withAboutBox([&](frmAbout& about) {
        QCOMPARE(about.windowIcon().pixmap(QSize(32, 32)).toImage(), expected);
        // The widget and its native window each have an icon property, and both are checked.
        QCOMPARE(about.windowHandle()->icon().pixmap(QSize(32, 32)).toImage(), expected);
    });
    QCOMPARE(m_main->window->windowHandle()->icon().pixmap(QSize(32, 32)).toImage(), expected);
}

QTEST_MAIN(tst_about)
#include "tst_about.moc"
