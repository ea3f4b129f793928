#include "controls/EtchedLine.h"
#include "controls/UiStyle.h"
#include "pages/datatype/DataTypePage.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/Recorders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QtMath>
#include <cmath>
#include <memory>

// The window as the user sees it, under a style other than the one it is laid out for
// (QT_STYLE_OVERRIDE) and at the scale of QT_SCALE_FACTOR: the suite runs it at 1, 1.25, 1.5 and 2.
// Start-up sets the one style; the checks read the pixels of the rendered window.

namespace {

const QByteArray Catalog = "[Parameter]\r\nParameter=vNewValue\r\n"
                           "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n";

QPalette darkPalette() {
    // A dark desktop's colours, its disabled texts left as the active ones, as some themes leave them.
    QPalette dark;
    const auto set = [&dark](QPalette::ColorRole role, const QColor& colour) {
        dark.setColor(QPalette::All, role, colour);
    };
    set(QPalette::Window, QColor(53, 53, 53));
    set(QPalette::WindowText, QColor(220, 220, 220));
    set(QPalette::Base, QColor(35, 35, 35));
    set(QPalette::AlternateBase, QColor(45, 45, 45));
    set(QPalette::Text, QColor(220, 220, 220));
    set(QPalette::Button, QColor(60, 60, 60));
    set(QPalette::ButtonText, QColor(220, 220, 220));
    set(QPalette::Light, QColor(90, 90, 90));
    set(QPalette::Midlight, QColor(75, 75, 75));
    set(QPalette::Mid, QColor(45, 45, 45));
    set(QPalette::Dark, QColor(30, 30, 30));
    set(QPalette::Shadow, QColor(20, 20, 20));
    set(QPalette::Highlight, QColor(42, 130, 218));
    set(QPalette::HighlightedText, Qt::white);
    return dark;
}

// The widget's rectangle in device pixels of the window's image.
QRect devicePixels(const QWidget* widget, const QWidget* window, qreal ratio) {
    const QRect logical(widget->mapTo(window, QPoint(0, 0)), widget->size());
    const int left = static_cast<int>(std::ceil(logical.left() * ratio));
    const int top = static_cast<int>(std::ceil(logical.top() * ratio));
    const int right = static_cast<int>(std::floor((logical.right() + 1) * ratio)) - 1;
    const int bottom = static_cast<int>(std::floor((logical.bottom() + 1) * ratio)) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

} // namespace

class tst_look : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneStyleWhateverTheDesktopInstalls();
    void checkBoxCaptionsFit_data();
    void checkBoxCaptionsFit();
    void scrollingControlsKeepEveryEdge_data();
    void scrollingControlsKeepEveryEdge();
    void framesRunAboveTheirButtons_data();
    void framesRunAboveTheirButtons();
    void disabledButtonsLookDisabled_data();
    void disabledButtonsLookDisabled();
    void etchedRuleOnLightAndDark_data();
    void etchedRuleOnLightAndDark();

private:
    QImage shot() const;
    bool usePalette(bool dark);
    void keepShots(bool dark) const;

    QPalette m_light;
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<MainWindowFixture> m_main;
};

void tst_look::initTestCase() {
    UiStyle::apply();
    m_light = QApplication::palette();
}

void tst_look::init() {
    m_errors = std::make_unique<ErrorRecorder>();
    QVERIFY(usePalette(false));
}

void tst_look::cleanup() {
    m_main.reset();
    m_errors.reset();
    QApplication::setPalette(m_light);
}

// What the window system shows, from the window's own buffer: its children are placed in whole
// device pixels there, as on a screen, where QWidget::grab would paint them at exact fractions.
QImage tst_look::shot() const {
    frmMain* window = m_main->window.get();
    QTest::qWait(0);
    QImage image =
        window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(window->devicePixelRatio());
    return image;
}

// The desktop's colours are taken at start-up, before the window exists: a new window is opened
// on them.
bool tst_look::usePalette(bool dark) {
    m_main.reset();
    QApplication::setPalette(dark ? UiStyle::withDistinctDisabledColours(darkPalette()) : m_light);
    m_main = std::make_unique<MainWindowFixture>();
    return m_main->openWindow(Catalog);
}

// Both pages as rendered, for a person to look at: their paths are in the test's output.
void tst_look::keepShots(bool dark) const {
    const QString folder = QDir::temp().filePath(QStringLiteral("tolvane-look"));
    QDir().mkpath(folder);
    const QString scale = QString::number(m_main->window->devicePixelRatio());
    for (int page = 0; page < 2; ++page) {
        m_main->clickTab(page);
        const QString path = QDir(folder).filePath(
            QStringLiteral("%1-%2-%3.png")
                .arg(scale, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                .arg(page == 0 ? QStringLiteral("property") : QStringLiteral("datatype")));
        // The whole window: the offscreen screen's own picture is cut at its edge at larger scales.
        if (m_main->window->grab().save(path))
            qInfo("%s", qPrintable(path));
    }
    m_main->clickTab(0);
}

void tst_look::oneStyleWhateverTheDesktopInstalls() {
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    QCOMPARE(m_main->window->pctMain->chkLet->style(), QApplication::style());
}

void tst_look::checkBoxCaptionsFit_data() {
    QTest::addColumn<QString>("box");
    for (const char* name : {"chkLet", "chkSet", "chkGet", "chkIsObject"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The caption's whole width fits the room the style leaves it beside the mark: nothing cut off.
void tst_look::checkBoxCaptionsFit() {
    QFETCH(QString, box);
    auto* check = m_main->window->findChild<QCheckBox*>(box);
    QVERIFY(check);
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = check->text();
    const QRect room = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    const int needed = QFontMetrics(check->font()).horizontalAdvance(check->text());
    QVERIFY2(needed <= room.width(),
             qPrintable(QStringLiteral("%1 needs %2 of %3").arg(box).arg(needed).arg(room.width())));
}

void tst_look::scrollingControlsKeepEveryEdge_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("page");
    QTest::newRow("lstMember") << QStringLiteral("lstMember") << 0;
    QTest::newRow("txtProcedure") << QStringLiteral("txtProcedure") << 0;
    QTest::newRow("lstDataType") << QStringLiteral("lstDataType") << 1;
}

// The outermost device pixels on each side of a list or text box are its frame, not its white
// ground: at a fractional scale the ground would cover the right and bottom lines.
void tst_look::scrollingControlsKeepEveryEdge() {
    QFETCH(QString, control);
    QFETCH(int, page);
    if (page == 1)
        m_main->clickTab(1);
    auto* frame = m_main->window->findChild<QAbstractScrollArea*>(control);
    QVERIFY(frame);
    QTRY_VERIFY(frame->isVisible());
    const QImage image = shot();
    const qreal ratio = image.devicePixelRatio();
    const QRect edges = devicePixels(frame, m_main->window.get(), ratio);
    if (!image.rect().contains(edges))
        QSKIP("the offscreen screen shows only part of the window at this scale; tools/screenshot.sh shows "
              "it whole");
    const QColor ground = frame->palette().color(QPalette::Base);
    const int middleY = edges.center().y();
    const int middleX = edges.left() + edges.width() / 4;
    const QList<std::pair<const char*, QPoint>> sides{{"left", {edges.left(), middleY}},
                                                      {"right", {edges.right(), middleY}},
                                                      {"top", {middleX, edges.top()}},
                                                      {"bottom", {middleX, edges.bottom()}}};
    for (const auto& [side, point] : sides) {
        QVERIFY2(image.rect().contains(point),
                 qPrintable(QStringLiteral("%1 lies in the picture").arg(side)));
        QVERIFY2(image.pixelColor(point) != ground,
                 qPrintable(QStringLiteral("%1's %2 edge at scale %3").arg(control, side).arg(ratio)));
    }
}

void tst_look::framesRunAboveTheirButtons_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("page");
    QTest::newRow("画面操作") << QStringLiteral("fraClipBord") << QStringLiteral("cmdClearAll") << 0;
    QTest::newRow("データファイル") << QStringLiteral("Frame1") << QStringLiteral("cmdSaveType") << 1;
}

// The frame's top line, drawn through its caption, shows between the caption and the button right
// of the caption, and the button lies below it.
void tst_look::framesRunAboveTheirButtons() {
    QFETCH(QString, frame);
    QFETCH(QString, button);
    QFETCH(int, page);
    if (page == 1)
        m_main->clickTab(1);
    auto* box = m_main->window->findChild<QGroupBox*>(frame);
    auto* inside = m_main->window->findChild<QAbstractButton*>(button);
    QVERIFY(box && inside);
    QTRY_VERIFY(box->isVisible());
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    const QColor ground = box->palette().color(QPalette::Window);
    // The first row from the top, right of the caption, that is not the ground: the top line.
    const int x = static_cast<int>((box->width() - 4) * ratio);
    int line = -1;
    for (int y = 0; y < image.height() && line < 0; ++y)
        if (image.pixelColor(x, y) != ground)
            line = y;
    QVERIFY2(line >= 0, "the frame has a top line");
    QVERIFY2(inside->geometry().top() * ratio > line + 1,
             qPrintable(
                 QStringLiteral("button at %1, line at %2").arg(inside->geometry().top() * ratio).arg(line)));
    QVERIFY2(line < QFontMetrics(box->font()).height() * ratio,
             "the top line runs through the caption, not below it");
}

void tst_look::disabledButtonsLookDisabled_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light desktop") << false;
    QTest::newRow("dark desktop") << true;
}

// A disabled copy button draws no pixel in the colour of an enabled button's caption.
void tst_look::disabledButtonsLookDisabled() {
    QFETCH(bool, dark);
    QVERIFY(usePalette(dark));
    keepShots(dark);
    auto* enabled = m_main->window->findChild<QAbstractButton*>(QStringLiteral("cmdEntryProperty"));
    auto* disabled = m_main->window->findChild<QAbstractButton*>(QStringLiteral("cmdCopy_0"));
    QVERIFY(enabled && disabled);
    QVERIFY(enabled->isEnabled() && !disabled->isEnabled());
    const QColor caption = enabled->palette().color(QPalette::Active, QPalette::ButtonText);
    QVERIFY(pixelsOf(enabled->grab().toImage(), caption) > 0);
    QCOMPARE(pixelsOf(disabled->grab().toImage(), caption), 0);
}

void tst_look::etchedRuleOnLightAndDark_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light desktop") << false;
    QTest::newRow("dark desktop") << true;
}

// Grey above white on a light desktop, as on the original form; on a dark one, a line darker and
// one lighter than the page, never a white bar across a dark page.
void tst_look::etchedRuleOnLightAndDark() {
    QFETCH(bool, dark);
    QVERIFY(usePalette(dark));
    m_main->clickTab(1);
    auto* shadow = m_main->window->findChild<QWidget*>(QStringLiteral("Line1_1"));
    auto* highlight = m_main->window->findChild<QWidget*>(QStringLiteral("Line1_0"));
    QVERIFY(shadow && highlight);
    QTRY_VERIFY(shadow->isVisible());
    const QImage page = m_main->window->pctDataType->grab().toImage();
    const qreal ratio = page.devicePixelRatio();
    const auto at = [&](const QWidget* line) {
        return page.pixelColor((QPointF(line->geometry().center()) * ratio).toPoint());
    };
    const int ground = m_main->window->pctDataType->palette().color(QPalette::Window).lightness();
    if (!dark) {
        QCOMPARE(at(shadow), QColor(128, 128, 128));
        QCOMPARE(at(highlight), QColor(Qt::white));
        return;
    }
    QVERIFY(at(shadow).lightness() < ground);
    QVERIFY(at(highlight).lightness() > ground);
    QVERIFY(at(highlight) != QColor(Qt::white));
}

QTEST_MAIN(tst_look)
#include "tst_look.moc"
