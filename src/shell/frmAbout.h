#pragma once

#include <QColor>
#include <QDialog>
#include <QStringView>
#include <array>

class QEvent;
class QLabel;
class QLineEdit;

// The About box's own texts, kept together. The project has no public site yet, so the addresses
// lie under the reserved example domains and reach nobody.
namespace AboutTexts {
inline constexpr QStringView ProductName = u"Tolvane";
inline constexpr QStringView Authors = u"作者 : Tolvane 開発班";
inline constexpr QStringView FirstContactHeading = u"◆ 開発担当の連絡先";
inline constexpr QStringView SecondContactHeading = u"◆ サポート窓口の連絡先";
inline constexpr QStringView UrlCaption = u"URL   :";
inline constexpr QStringView MailToCaption = u"MailTo:";
// Indexed like the link boxes: 0 the first contact, 1 the second.
inline constexpr std::array<QStringView, 2> WebAddresses = {u"https://tolvane.example.org/",
                                                            u"https://support.example.com/tolvane/"};
inline constexpr std::array<QStringView, 2> MailAddresses = {u"dev@example.org", u"support@example.com"};
// The licence's notice (LICENSE), the holder named as the authors' label names the team.
inline constexpr QStringView RightsFirstLine = u"Copyright (C) 2026 Tolvane 開発班";
inline constexpr QStringView RightsSecondLine = u"MIT ライセンスで公開";
} // namespace AboutTexts

// The About box: product name, version, the two contacts' web and mail links, rights notice.
// Opened modally by the main window's "バージョン情報(&V)"; closed by its close box or system menu.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* owner = nullptr);
    ~frmAbout() override;

    // "Version " + major.minor.revision, decimal without leading zeros.
    static QString VersionText(int major, int minor, int revision);

    static constexpr QColor LinkColour{0, 0, 192};
    static constexpr QColor HoverColour{128, 0, 240};
    static constexpr QColor BackColour{217, 234, 255};

    QWidget* pctAbout = nullptr;
    QLabel* lblVersion = nullptr;
    // Index 0 belongs to the first contact, 1 to the second; boxes of one index are partners.
    std::array<QLineEdit*, 2> txtURL{};
    std::array<QLineEdit*, 2> txtMailTo{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // Positions in twips, relative to the panel.
    QLabel* addLabel(const char* name, QStringView text, int left, int top, int width, int height);
    QLineEdit* addLink(const char* name, QStringView address, int left, int top, int width, int height);
    void addLine(const char* name, int fromLeft, int toLeft, int top, const QColor& colour);

    void Form_Load();
    void Form_QueryUnload();
    void txtURL_Click(int index);
    void txtMailTo_Click(int index);

    // The pointer resting on a part of the box sets the link colours; these stand in for the
    // cursor messages of the window and its four links.
    bool WindowProc_frmAbout(QEvent* event);
    bool WindowProc_txtURL(QEvent* event);
    bool WindowProc_txtURL2(QEvent* event);
    bool WindowProc_txtMailTo(QEvent* event);
    bool WindowProc_txtMailTo2(QEvent* event);
    void msb_ShowHover(int index, QLineEdit* hovered);
};
