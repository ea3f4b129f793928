#include "DeclarationReader.h"

#include "DeclarationText.h"
#include "WrittenProperties.h"

#include "catalog/ProfileFile.h"
#include "catalog/clsDataTypes.h"
#include "common/CodePage.h"
#include "common/VbError.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <array>
#include <optional>

namespace {

using namespace DeclarationText;
using Row = ImportPlan::Row;

const QString Unreadable = QStringLiteral("宣言として読めません。");

// --- types ---

// The language's own types, in their own spelling.
std::optional<QString> builtInType(const QString& name) {
    static const QHash<QString, QString> types = [] {
        QHash<QString, QString> all;
        for (const char* type : {"String", "Long", "Integer", "Boolean", "Byte", "Single", "Double",
                                 "Currency", "Date", "Variant", "Object", "LongLong", "LongPtr", "Decimal"})
            all.insert(QString::fromLatin1(type).toUpper(), QString::fromLatin1(type));
        return all;
    }();
    const auto found = types.constFind(name.toUpper());
    if (found == types.constEnd())
        return std::nullopt;
    return found.value();
}

QString typeOfCharacter(QChar c) {
    switch (c.unicode()) {
    case u'%':
        return QStringLiteral("Integer");
    case u'&':
        return QStringLiteral("Long");
    case u'!':
        return QStringLiteral("Single");
    case u'#':
        return QStringLiteral("Double");
    case u'@':
        return QStringLiteral("Currency");
    case u'$':
        return QStringLiteral("String");
    default:
        return QStringLiteral("LongLong");
    }
}

std::optional<QString> typeOfDefStatement(const QString& keyword) {
    static const QHash<QString, QString> statements{{QStringLiteral("DEFBOOL"), QStringLiteral("Boolean")},
                                                    {QStringLiteral("DEFBYTE"), QStringLiteral("Byte")},
                                                    {QStringLiteral("DEFINT"), QStringLiteral("Integer")},
                                                    {QStringLiteral("DEFLNG"), QStringLiteral("Long")},
                                                    {QStringLiteral("DEFLNGLNG"), QStringLiteral("LongLong")},
                                                    {QStringLiteral("DEFLNGPTR"), QStringLiteral("LongPtr")},
                                                    {QStringLiteral("DEFCUR"), QStringLiteral("Currency")},
                                                    {QStringLiteral("DEFSNG"), QStringLiteral("Single")},
                                                    {QStringLiteral("DEFDBL"), QStringLiteral("Double")},
                                                    {QStringLiteral("DEFDEC"), QStringLiteral("Decimal")},
                                                    {QStringLiteral("DEFDATE"), QStringLiteral("Date")},
                                                    {QStringLiteral("DEFSTR"), QStringLiteral("String")},
                                                    {QStringLiteral("DEFOBJ"), QStringLiteral("Object")},
                                                    {QStringLiteral("DEFVAR"), QStringLiteral("Variant")}};
    const auto found = statements.constFind(keyword.toUpper());
    if (found == statements.constEnd())
        return std::nullopt;
    return found.value();
}

// --- the reader ---

struct Declarator {
    bool withEvents = false;
    Token name;
    bool array = false;
    bool hasAs = false;
    bool isNew = false;
    QString typeName;
    QString fixedLength;
    bool initialiser = false;
    bool malformed = false;
};

class Reader {
public:
    Reader(ImportPlan& plan, const clsDataTypes& catalog) : m_plan(plan), m_catalog(catalog) {
        for (std::int16_t position = 0; position < catalog.DataTypeCount(); ++position) {
            const auto record = catalog.DataType(position);
            if (!record || record->DeleteFlg() == -1 || record->Prefix().isEmpty())
                continue;
            m_prefixes.insert(record->Prefix());
            m_longestPrefix = std::max(m_longestPrefix, record->Prefix().size());
        }
    }

    void read(const QString& text) {
        for (const LogicalLine& line : logicalLines(text)) {
            m_first = line.first;
            m_last = line.last;
            if (line.tooLong) {
                refuse(QStringLiteral("行継続は %1 個までです。").arg(MaxContinuations));
                continue;
            }
            bool comment = false;
            const std::vector<QString> statements = statementsOf(line.text, comment);
            for (const QString& statement : statements)
                readStatement(statement);
            if (statements.empty() && comment)
                ignore(m_block == Block::None ? QStringLiteral("コメント") : blockReason());
        }
        // A property as the page writes it comes back as it was, its procedures accounted for.
        for (const QString& name : WrittenProperties::restore(text, m_rows))
            m_propertyNames.remove(name.toUpper());
        finish();
    }

private:
    enum class Block { None, Header, Procedure, Type, Enum };

    Row row() const {
        Row r;
        r.firstLine = m_first;
        r.lastLine = m_last;
        return r;
    }
    void ignore(const QString& reason) {
        Row r = row();
        r.ignoredReason = reason;
        m_rows.push_back(std::move(r));
    }
    void refuse(const QString& reason) {
        Row r = row();
        r.refusal = reason;
        m_rows.push_back(std::move(r));
    }

    QString blockReason() const {
        switch (m_block) {
        case Block::Header:
            return QStringLiteral("モジュールのヘッダー");
        case Block::Procedure:
            return QStringLiteral("プロシージャ");
        case Block::Type:
            return QStringLiteral("ユーザー定義型");
        case Block::Enum:
            return QStringLiteral("列挙型");
        case Block::None:
            break;
        }
        return {};
    }

    void readStatement(const QString& statement) {
        if (statement.startsWith(u'#'))
            return ignore(m_block == Block::None ? QStringLiteral("条件付きコンパイル") : blockReason());
        const std::vector<Token> t = tokensOf(statement);
        if (t.empty())
            return;
        if (m_block != Block::None)
            return readInBlock(t);

        if (isWord(t, 0, u"VERSION") || (isWord(t, 0, u"Object") && isSymbol(t, 1, u'=')))
            return ignore(QStringLiteral("モジュールのヘッダー"));
        if (isWord(t, 0, u"BEGIN")) {
            m_block = Block::Header;
            m_depth = 1;
            return ignore(blockReason());
        }
        for (const char16_t* word : {u"Option", u"Attribute", u"Implements"}) {
            if (isWord(t, 0, word))
                return ignore(QString::fromUtf16(word) + QStringLiteral(" ステートメント"));
        }
        if (t[0].kind == Token::Word && t[0].typeChar.isNull()) {
            if (const auto type = typeOfDefStatement(t[0].text))
                return readDefType(t, *type);
        }
        if (isWord(t, 0, u"ReDim"))
            return refuse(QStringLiteral("ReDim は取り込めません。"));

        std::size_t at = 0;
        QString scope;
        for (const char16_t* word : {u"Private", u"Public", u"Dim", u"Global", u"Friend", u"Static"}) {
            if (isWord(t, 0, word)) {
                scope = QString::fromUtf16(word);
                at = 1;
                break;
            }
        }
        if (startsBlockOrOther(t, at, scope))
            return;
        if (scope == u"Friend" || scope == u"Static")
            return refuse(scope + QStringLiteral(" の変数は取り込めません。"));
        if (scope.isEmpty()) {
            // A bare "name As Type" (or name with a type character) reads as Private.
            const bool bare =
                t[0].kind == Token::Word &&
                (isWord(t, 1, u"As") || (!t[0].typeChar.isNull() && t.size() == 1) || isSymbol(t, 1, u','));
            if (!bare)
                return refuse(Unreadable);
        }
        readDeclarators(t, at, scope.isEmpty());
    }

    // Statements after an optional scope word that declare no variable: constants, external
    // procedures, events, and the starts of procedures, types and enumerations.
    bool startsBlockOrOther(const std::vector<Token>& t, std::size_t at, const QString& scope) {
        if (isWord(t, at, u"Const")) {
            ignore(QStringLiteral("定数"));
            return true;
        }
        if (isWord(t, at, u"Declare")) {
            ignore(QStringLiteral("外部プロシージャの宣言"));
            return true;
        }
        if (isWord(t, at, u"Event")) {
            ignore(QStringLiteral("イベントの宣言"));
            return true;
        }
        if (isWord(t, at, u"Sub") || isWord(t, at, u"Function") || isWord(t, at, u"Property")) {
            if (isWord(t, at, u"Property") && at + 2 < t.size() && t[at + 2].kind == Token::Word)
                m_propertyNames.insert(t[at + 2].text.toUpper());
            m_block = Block::Procedure;
            ignore(blockReason());
            return true;
        }
        if (isWord(t, at, u"Type") || isWord(t, at, u"Enum")) {
            const bool isEnum = isWord(t, at, u"Enum");
            if (at + 1 < t.size() && t[at + 1].kind == Token::Word) {
                const QString name = t[at + 1].text.toUpper();
                if (isEnum)
                    m_enums.insert(name, scope == u"Private");
                else
                    m_types.insert(name);
            }
            m_block = isEnum ? Block::Enum : Block::Type;
            ignore(blockReason());
            return true;
        }
        return false;
    }

    void readInBlock(const std::vector<Token>& t) {
        const QString reason = blockReason();
        if (m_block == Block::Header) {
            if (isWord(t, 0, u"Begin"))
                ++m_depth;
            else if (isWord(t, 0, u"End") && t.size() == 1 && --m_depth == 0)
                m_block = Block::None;
            return ignore(reason);
        }
        if (isWord(t, 0, u"End")) {
            const bool closes =
                (m_block == Block::Procedure &&
                 (isWord(t, 1, u"Sub") || isWord(t, 1, u"Function") || isWord(t, 1, u"Property"))) ||
                (m_block == Block::Type && isWord(t, 1, u"Type")) ||
                (m_block == Block::Enum && isWord(t, 1, u"Enum"));
            if (closes)
                m_block = Block::None;
        }
        ignore(reason);
    }

    void readDefType(const std::vector<Token>& t, const QString& type) {
        // DefInt A-C, X: letters or ranges of letters, separated by commas.
        std::vector<std::pair<QChar, QChar>> ranges;
        std::size_t at = 1;
        const auto letter = [&](std::size_t i) -> std::optional<QChar> {
            if (i < t.size() && t[i].kind == Token::Word && t[i].typeChar.isNull() && t[i].text.size() == 1 &&
                t[i].text[0].unicode() < 0x80)
                return t[i].text[0].toUpper();
            return std::nullopt;
        };
        while (true) {
            const auto from = letter(at);
            if (!from)
                return refuse(Unreadable);
            QChar to = *from;
            ++at;
            if (isSymbol(t, at, u'-')) {
                const auto end = letter(at + 1);
                if (!end)
                    return refuse(Unreadable);
                to = *end;
                at += 2;
            }
            ranges.emplace_back(*from, to);
            if (at >= t.size())
                break;
            if (!isSymbol(t, at, u','))
                return refuse(Unreadable);
            ++at;
        }
        for (const auto& [from, to] : ranges) {
            for (char16_t c = std::min(from, to).unicode(); c <= std::max(from, to).unicode(); ++c)
                m_defTypes[static_cast<std::size_t>(c - u'A')] = type;
        }
        ignore(QStringLiteral("既定のデータ型の指定"));
    }

    static Declarator declaratorOf(const std::vector<Token>& t, std::size_t from, std::size_t to) {
        Declarator d;
        std::size_t i = from;
        if (isWord(t, i, u"WithEvents")) {
            d.withEvents = true;
            ++i;
        }
        if (i >= to || t[i].kind != Token::Word) {
            d.malformed = true;
            return d;
        }
        d.name = t[i++];
        if (i < to && isSymbol(t, i, u'(')) {
            d.array = true;
            int depth = 0;
            for (; i < to; ++i) {
                if (isSymbol(t, i, u'('))
                    ++depth;
                else if (isSymbol(t, i, u')') && --depth == 0)
                    break;
            }
            ++i;
        }
        if (i < to && isWord(t, i, u"As")) {
            d.hasAs = true;
            ++i;
            if (i < to && isWord(t, i, u"New")) {
                d.isNew = true;
                ++i;
            }
            if (i >= to || t[i].kind != Token::Word || !t[i].typeChar.isNull()) {
                d.malformed = true;
                return d;
            }
            d.typeName = t[i++].text;
            while (i + 1 < to && isSymbol(t, i, u'.') && t[i + 1].kind == Token::Word) {
                d.typeName += u'.' + t[i + 1].text;
                i += 2;
            }
            if (i < to && isSymbol(t, i, u'*')) {
                if (i + 1 >= to) {
                    d.malformed = true;
                    return d;
                }
                d.fixedLength = t[i + 1].text;
                i += 2;
            }
        }
        if (i < to && isSymbol(t, i, u'=')) {
            d.initialiser = true;
            return d;
        }
        d.malformed = i != to;
        return d;
    }

    void readDeclarators(const std::vector<Token>& t, std::size_t at, bool bare) {
        if (at >= t.size())
            return refuse(Unreadable);
        std::size_t from = at;
        int depth = 0;
        for (std::size_t i = at; i <= t.size(); ++i) {
            if (i < t.size()) {
                if (isSymbol(t, i, u'('))
                    ++depth;
                else if (isSymbol(t, i, u')'))
                    --depth;
                if (!(depth == 0 && isSymbol(t, i, u',')))
                    continue;
            }
            readDeclarator(declaratorOf(t, from, i), bare);
            from = i + 1;
        }
    }

    void readDeclarator(const Declarator& d, bool bare) {
        Row r = row();
        r.declaration = true;
        r.declaredName = d.name.text;
        r.memberName = d.name.text;
        if (d.malformed) {
            r.refusal = Unreadable;
            return m_rows.push_back(std::move(r));
        }
        if (bare)
            r.notes << QStringLiteral("宣言のキーワードがないため Private として読みました。");

        QString written;
        if (d.array)
            r.refusal = QStringLiteral("配列は取り込めません。");
        else if (d.withEvents && d.isNew)
            r.refusal = QStringLiteral("WithEvents と New は一緒に使えません。");
        else if (!d.name.typeChar.isNull() && d.hasAs)
            r.refusal = QStringLiteral("型宣言文字と As は一緒に使えません。");
        else if (d.initialiser)
            r.refusal = QStringLiteral("初期値は指定できません。");

        if (d.hasAs) {
            written = d.typeName;
        } else if (!d.name.typeChar.isNull()) {
            written = typeOfCharacter(d.name.typeChar);
        } else {
            const QChar first = d.name.text[0].toUpper();
            if (first >= u'A' && first <= u'Z')
                written = m_defTypes[static_cast<std::size_t>(first.unicode() - u'A')];
            if (written.isEmpty()) {
                written = QStringLiteral("Variant");
                r.notes << QStringLiteral("型の指定がないため Variant としました。");
            }
        }

        QString prefix;
        bool known = true;
        if (const auto record = m_catalog.DataType(written)) {
            r.dataType = record->TypeName();
            r.isObject = record->IsObject() == 1 ? 1 : 0;
            prefix = record->Prefix();
            // The editor settles the boxes by the catalog alone.
            r.letEnabled = record->IsObject() != 1;
            r.setEnabled = record->IsObject() == 1;
        } else if (const auto builtIn = builtInType(written)) {
            r.dataType = *builtIn;
            r.isObject = *builtIn == u"Object" ? 1 : 0;
        } else {
            r.dataType = written;
            known = false;
        }
        if (r.refusal.isEmpty() && r.dataType == u"Decimal")
            r.refusal = QStringLiteral("Decimal 型の変数は宣言できません。");
        if (d.isNew || d.withEvents) {
            r.isObject = 1;
            r.notes << (d.isNew ? QStringLiteral("New は宣言行に含まれません。")
                                : QStringLiteral("WithEvents は宣言行に含まれません。"));
        }
        if (!d.fixedLength.isEmpty())
            r.notes << QStringLiteral("固定長 (* %1) は宣言行に含まれません。").arg(d.fixedLength);

        QString otherPrefix;
        r.propertyName = propertyNameOf(d.name.text, prefix, otherPrefix);
        if (!otherPrefix.isEmpty())
            r.notes << QStringLiteral("接頭語 %1 はデータ型 %2 のものではありません。")
                           .arg(otherPrefix, r.dataType);
        if (!r.propertyName.isEmpty() && r.propertyName.compare(r.memberName, Qt::CaseInsensitive) == 0) {
            r.memberName = (prefix.isEmpty() ? QStringLiteral("m") : prefix) + r.propertyName;
            r.notes << QStringLiteral("メンバ変数名をプロパティ名と分けて %1 としました。").arg(r.memberName);
        }

        // An object type takes Set and Get, any other Let and Get.
        r.let = r.isObject == 1 ? 0 : 1;
        r.set = r.isObject == 1 ? 1 : 0;
        r.get = 1;
        r.ticked = true;
        if (!known)
            m_unknownTypes.push_back(m_rows.size());
        m_rows.push_back(std::move(r));
    }

    // The member name without the longest prefix of a scope part and a type prefix, where what is
    // left starts a word: after a letter an upper-case letter must follow.
    QString propertyNameOf(const QString& member, const QString& typePrefix, QString& otherPrefix) const {
        static const std::array<QString, 7> scopes{
            QString(),           QStringLiteral("m_"), QStringLiteral("g_"), QStringLiteral("m"),
            QStringLiteral("g"), QStringLiteral("p_"), QStringLiteral("s_")};
        const auto fits = [&](qsizetype length) {
            if (length <= 0 || length >= member.size())
                return false;
            return !member[length - 1].isLetter() || member[length].isUpper();
        };
        qsizetype strip = 0;
        for (const QString& scope : scopes) {
            if (!typePrefix.isEmpty() && member.startsWith(scope + typePrefix) &&
                fits(scope.size() + typePrefix.size()))
                strip = std::max(strip, scope.size() + typePrefix.size());
        }
        if (strip == 0) {
            // Any prefix of the catalog, when the type's own is not there.
            for (const QString& scope : scopes) {
                if (!member.startsWith(scope))
                    continue;
                for (qsizetype length = 1; length <= m_longestPrefix; ++length) {
                    const QString candidate = member.mid(scope.size(), length);
                    if (candidate.size() < length)
                        break;
                    if (m_prefixes.contains(candidate) && fits(scope.size() + length) &&
                        scope.size() + length > strip) {
                        strip = scope.size() + length;
                        otherPrefix = candidate;
                    }
                }
            }
        }
        if (strip == 0) {
            for (const QString& scope : scopes) {
                if (member.startsWith(scope) && fits(scope.size()))
                    strip = std::max(strip, scope.size());
            }
        }
        QString name = member.mid(strip);
        if (!name.isEmpty() && name[0] >= u'a' && name[0] <= u'z')
            name[0] = name[0].toUpper();
        return name;
    }

    // What the whole paste tells about the rows: its types and enumerations, its properties.
    void finish() {
        for (const std::size_t index : m_unknownTypes) {
            Row& r = m_rows[index];
            const QString upper = r.dataType.toUpper();
            if (const auto found = m_enums.constFind(upper); found != m_enums.constEnd()) {
                if (found.value() && r.refusal.isEmpty())
                    r.refusal = QStringLiteral("Private の列挙型はプロパティの型にできません。");
            } else if (!m_types.contains(upper)) {
                r.notes << QStringLiteral("データ型 %1 はデータ型一覧にありません。").arg(r.dataType);
            }
        }
        for (Row& r : m_rows) {
            if (!r.declaration || !m_propertyNames.contains(r.propertyName.toUpper()))
                continue;
            r.notes << QStringLiteral("同じ名前の Property プロシージャがあります。");
            r.ticked = false;
        }
        for (Row& r : m_rows)
            m_plan.appendRow(std::move(r));
        m_plan.recheck();
    }

    ImportPlan& m_plan;
    const clsDataTypes& m_catalog;
    QSet<QString> m_prefixes;
    qsizetype m_longestPrefix = 0;
    int m_first = 0;
    int m_last = 0;
    Block m_block = Block::None;
    int m_depth = 0;
    std::array<QString, 26> m_defTypes;
    QSet<QString> m_types;
    QHash<QString, bool> m_enums; // upper-case name → private
    QSet<QString> m_propertyNames;
    std::vector<std::size_t> m_unknownTypes;
    std::vector<Row> m_rows;
};

} // namespace

ImportPlan DeclarationReader::read(const QString& text, const clsDataTypes& catalog,
                                   const clsProperties& list, const clsVersion& version) {
    ImportPlan plan(catalog, list, version);
    Reader(plan, catalog).read(text);
    return plan;
}

QString DeclarationReader::textOfModule(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return CodePage::decode(bytes);
}

QString DeclarationReader::readModuleFile(const QString& fileName) {
    // The catalog's read: regular files only, never blocking, bounded before a byte is read.
    const std::optional<QByteArray> bytes = ProfileFile::readBytes(fileName);
    if (!bytes)
        throw VbError::fileNotFound();
    // A module is far smaller than a catalog may be.
    if (bytes->size() > MaxFileSize)
        throw VbError::outOfMemory();
    return textOfModule(*bytes);
}
