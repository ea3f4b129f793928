#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

class PropertyPage;
class QWidget;

// "クラスモジュールとして保存": the property page written out as a class module file, to a file the
// user chooses in the save dialog. Remembers, for this run, the folder last chosen and the bytes
// last written to each file, so that replacing its own file keeps no backup and replacing anything
// else does.
class ClassModuleSave {
public:
    // What the message line shows afterwards; detail is the whole path, for the status bar's tool tip.
    struct Message {
        QString text;
        QString title;
        std::int16_t style = 0;
        QString detail;
    };

    static constexpr const char16_t* SuggestedName = u"Class1.cls";

    // Asks for the file and writes the page there; nothing when the user cancels.
    std::optional<Message> run(QWidget* parent, const PropertyPage& page);
    // Writes the page's module to the file, whose base name is the class name.
    Message saveTo(const QString& fileName, const PropertyPage& page);

    // The folder the dialog starts in: the one last chosen in this run, if any.
    const QString& lastFolder() const { return m_lastFolder; }

private:
    QString m_lastFolder;
    // By the file's real place (behind its links).
    QHash<QString, QByteArray> m_written;
};
