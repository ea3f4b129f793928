#include "frmAbout.h"

#include "ProgramIcon.h"
#include "Version.h"
#include "common/Guard.h"
#include "controls/DesktopHooks.h"
#include "controls/Twips.h"
#include "controls/UiFonts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

namespace {

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void setLinkTextColour(QLineEdit* link, const QColor& colour) {
    setTextColour(link, QPalette::Text, colour);
}

// The cursor message of the original window procedures: sent whenever the pointer moves over a
// window. Entering and moving stand in for it.
bool pointerRests(const QEvent* event) {
    return event->type() == QEvent::Enter || event->type() == QEvent::MouseMove;
}

} // namespace

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips::toPixels(5625), Twips::toPixels(3585));
    setFont(UiFonts::gothic(9));
    // The link colours were chosen for black text on white: the box keeps that light ground on any
    // desktop palette, a dark one included, rather than the system's colours.
    const QPalette light(Qt::black, QColor(240, 240, 240), Qt::white, QColor(160, 160, 160),
                         QColor(160, 160, 160), Qt::black, Qt::white, Qt::white, QColor(240, 240, 240));
    setPalette(light);
    setAutoFillBackground(true);
    setTextColour(this, QPalette::Window, BackColour);
    // The pointer over the window's background or its panel resets the links.
    setMouseTracking(true);

    pctAbout = new QWidget(this);
    pctAbout->setObjectName(QStringLiteral("pctAbout"));
    pctAbout->setGeometry(Twips::rect(225, 135, 5190, 3300));
    pctAbout->setAutoFillBackground(true);
    QPalette panel = pctAbout->palette();
    panel.setColor(QPalette::Window, light.color(QPalette::Base));
    panel.setColor(QPalette::WindowText, light.color(QPalette::Text));
    pctAbout->setPalette(panel);
    // A click on a link hands the focus here, so the panel must be able to hold it.
    pctAbout->setFocusPolicy(Qt::StrongFocus);

    QLabel* product = addLabel("Label1", AboutTexts::ProductName, 75, 135, 1785, 480);
    QFont productFont = UiFonts::mincho(24);
    productFont.setBold(true);
    product->setFont(productFont);
    addLine("Line1", 75, 4755, 735, light.color(QPalette::Text));

    lblVersion = addLabel("lblVersion", {}, 2535, 855, 2235, 240);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont versionFont = UiFonts::gothic(12);
    versionFont.setBold(true);
    lblVersion->setFont(versionFont);

    const auto linkLabel = [this](const char* name, QStringView text, int left, int top, int width) {
        QLabel* label = addLabel(name, text, left, top, width, 180);
        setTextColour(label, QPalette::WindowText, LinkColour);
        return label;
    };
    linkLabel("Label6", AboutTexts::Authors, 195, 1215, 2115);
    linkLabel("Label4", AboutTexts::FirstContactHeading, 180, 1440, 2115);
    // Each caption labels its link, so a screen reader says "URL" or "MailTo" before the address.
    QLabel* const url1 = linkLabel("lblURL1", AboutTexts::UrlCaption, 195, 1635, 630);
    txtURL[0] = addLink("txtURL_0", AboutTexts::WebAddresses[0], 900, 1620, 2985, 180);
    url1->setBuddy(txtURL[0]);
    QLabel* const mail1 = linkLabel("lblMailTo1", AboutTexts::MailToCaption, 195, 1875, 630);
    txtMailTo[0] = addLink("txtMailTo_0", AboutTexts::MailAddresses[0], 900, 1845, 1815, 180);
    mail1->setBuddy(txtMailTo[0]);
    addLine("Line2", 180, 4860, 2070, QColor(128, 128, 128));
    linkLabel("Label8", AboutTexts::SecondContactHeading, 180, 2115, 2115);
    QLabel* const url2 = linkLabel("Label7", AboutTexts::UrlCaption, 195, 2310, 630);
    txtURL[1] = addLink("txtURL_1", AboutTexts::WebAddresses[1], 900, 2295, 3975, 180);
    url2->setBuddy(txtURL[1]);
    QLabel* const mail2 = linkLabel("Label5", AboutTexts::MailToCaption, 195, 2550, 630);
    txtMailTo[1] = addLink("txtMailTo_1", AboutTexts::MailAddresses[1], 900, 2520, 1905, 180);
    mail2->setBuddy(txtMailTo[1]);

    const QFont rightsFont = UiFonts::gothic(9.75);
    addLabel("Label3", AboutTexts::RightsFirstLine, 135, 2790, 3675, 240)->setFont(rightsFont);
    addLabel("Label9", AboutTexts::RightsSecondLine, 2610, 3015, 2235, 240)->setFont(rightsFont);

    // Qt drops pointer moves at the first widget that does not track them; the panel and its labels
    // and lines track them and pass them up, so the window sees the pointer over any of them.
    pctAbout->setMouseTracking(true);
    for (QWidget* part : pctAbout->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        part->setMouseTracking(true);

    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());

    Form_Load();
    // The box opens on its first link, which a screen reader names by its address, rather than on
    // the bare panel; the panel, which takes the focus after a click on a link, is named too.
    pctAbout->setAccessibleName(AboutTexts::ProductName.toString());
    // A screen reader reads a dialog's title and only its longer labels: the product name and the
    // version, one word each, would go unheard. The box's description carries them.
    setAccessibleDescription(AboutTexts::ProductName.toString() + u' ' + lblVersion->text());
    txtURL[0]->setFocus(Qt::OtherFocusReason);
}

frmAbout::~frmAbout() = default;

QLabel* frmAbout::addLabel(const char* name, QStringView text, int left, int top, int width, int height) {
    auto* label = new QLabel(text.toString(), pctAbout);
    label->setObjectName(QLatin1StringView(name));
    label->setGeometry(Twips::rect(left, top, width, height));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit* frmAbout::addLink(const char* name, QStringView address, int left, int top, int width,
                             int height) {
    auto* link = new QLineEdit(address.toString(), pctAbout);
    link->setObjectName(QLatin1StringView(name));
    link->setGeometry(Twips::rect(left, top, width, height));
    link->setReadOnly(true);
    link->setFrame(false);
    // The box is one text line high; Qt keeps a pixel of margin above the text and centres it, which
    // pushes the underline out of the box. Lift the text so that the underline stays visible.
    link->setTextMargins(0, -2, 0, 0);
    QFont font = UiFonts::gothic(9);
    font.setUnderline(true);
    link->setFont(font);
    setLinkTextColour(link, LinkColour);
    link->setCursor(Qt::PointingHandCursor);
    link->setMouseTracking(true);
    // The pointer over a link is not also over the window: its moves stay with the link.
    link->setAttribute(Qt::WA_NoMousePropagation);
    link->setAccessibleName(address.toString());
    link->setCursorPosition(0);
    return link;
}

void frmAbout::addLine(const char* name, int fromLeft, int toLeft, int top, const QColor& colour) {
    auto* line = new QWidget(pctAbout);
    line->setObjectName(QLatin1StringView(name));
    const int left = Twips::toPixels(fromLeft);
    line->setGeometry(left, Twips::toPixels(top), Twips::toPixels(toLeft) - left + 1, 1);
    line->setAutoFillBackground(true);
    setTextColour(line, QPalette::Window, colour);
}

QString frmAbout::VersionText(int major, int minor, int revision) {
    return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

void frmAbout::Form_Load() {
    guarded(QStringLiteral("Form_Load"), [this] {
        installEventFilter(this);
        txtURL[0]->installEventFilter(this);
        txtMailTo[0]->installEventFilter(this);
        txtURL[1]->installEventFilter(this);
        txtMailTo[1]->installEventFilter(this);
        lblVersion->setText(VersionText(Tolvane::VersionMajor, Tolvane::VersionMinor, Tolvane::VersionPatch));
    });
}

void frmAbout::Form_QueryUnload() {
    guarded(QStringLiteral("Form_QueryUnload"), [this] {
        removeEventFilter(this);
        for (std::size_t index = 0; index < txtURL.size(); ++index) {
            txtURL[index]->removeEventFilter(this);
            txtMailTo[index]->removeEventFilter(this);
        }
    });
}

// Every way of closing (close box, system menu, Escape) ends here.
void frmAbout::done(int result) {
    Form_QueryUnload();
    QDialog::done(result);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this)
        return WindowProc_frmAbout(event);
    for (int index = 0; index < 2; ++index) {
        const bool web = watched == txtURL[index];
        if (!web && watched != txtMailTo[index])
            continue;
        // Return and keypad Enter act on the focused link as a click does.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (!key->isAutoRepeat()) {
                    if (web)
                        txtURL_Click(index);
                    else
                        txtMailTo_Click(index);
                }
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint())) {
                if (web)
                    txtURL_Click(index);
                else
                    txtMailTo_Click(index);
            }
            return false;
        }
        if (web)
            return index == 0 ? WindowProc_txtURL(event) : WindowProc_txtURL2(event);
        return index == 0 ? WindowProc_txtMailTo(event) : WindowProc_txtMailTo2(event);
    }
    return QDialog::eventFilter(watched, event);
}

// A procedure that meets an error swallows the event it was handling.
bool frmAbout::WindowProc_frmAbout(QEvent* event) {
    return guarded(QStringLiteral("WindowProc_frmAbout"), true, [&] {
        if (pointerRests(event)) {
            for (std::size_t index = 0; index < txtURL.size(); ++index) {
                setLinkTextColour(txtURL[index], LinkColour);
                setLinkTextColour(txtMailTo[index], LinkColour);
            }
        }
        return false;
    });
}

bool frmAbout::WindowProc_txtURL(QEvent* event) {
    return guarded(QStringLiteral("WindowProc_txtURL"), true, [&] {
        if (pointerRests(event))
            msb_ShowHover(0, txtURL[0]);
        return false;
    });
}

bool frmAbout::WindowProc_txtURL2(QEvent* event) {
    return guarded(QStringLiteral("WindowProc_txtURL2"), true, [&] {
        if (pointerRests(event))
            msb_ShowHover(1, txtURL[1]);
        return false;
    });
}

bool frmAbout::WindowProc_txtMailTo(QEvent* event) {
    return guarded(QStringLiteral("WindowProc_txtMailTo"), true, [&] {
        if (pointerRests(event))
            msb_ShowHover(0, txtMailTo[0]);
        return false;
    });
}

bool frmAbout::WindowProc_txtMailTo2(QEvent* event) {
    return guarded(QStringLiteral("WindowProc_txtMailTo2"), true, [&] {
        if (pointerRests(event))
            msb_ShowHover(1, txtMailTo[1]);
        return false;
    });
}

// The hovered link takes the hover colour and its partner the link colour; the other contact's
// links are left as they are.
void frmAbout::msb_ShowHover(int index, QLineEdit* hovered) {
    QLineEdit* web = txtURL[static_cast<std::size_t>(index)];
    QLineEdit* mail = txtMailTo[static_cast<std::size_t>(index)];
    setLinkTextColour(web, web == hovered ? HoverColour : LinkColour);
    setLinkTextColour(mail, mail == hovered ? HoverColour : LinkColour);
}

void frmAbout::txtURL_Click(int index) {
    guarded(QStringLiteral("txtURL_Click"), [&] {
        QLineEdit* link = txtURL.at(static_cast<std::size_t>(index));
        setLinkTextColour(link, LinkColour);
        pctAbout->setFocus(Qt::OtherFocusReason);
        DesktopHooks::openAddress(link->text());
    });
}

void frmAbout::txtMailTo_Click(int index) {
    guarded(QStringLiteral("txtMailTo_Click"), [&] {
        QLineEdit* link = txtMailTo.at(static_cast<std::size_t>(index));
        setLinkTextColour(link, LinkColour);
        pctAbout->setFocus(Qt::OtherFocusReason);
        DesktopHooks::openAddress(QStringLiteral("mailto:") + link->text());
    });
}
