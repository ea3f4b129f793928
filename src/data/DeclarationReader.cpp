#include "DeclarationReader.h"

#include "DeclarationGrammar.h"

#include "catalog/ProfileFile.h"
#include "catalog/clsDataTypes.h"
#include "common/CodePage.h"
#include "common/VbError.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <array>

namespace {

using Row = ImportPlan::Row;
using Declarator = DeclarationGrammar::Declarator;
using Statement = DeclarationGrammar::Statement;

const QString Unreadable = QStringLiteral("宣言として読めません。");

// The module's statements made rows: each variable typed against the catalog and named as a
// property.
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
        m_module = DeclarationGrammar::read(text);
        m_rows.reserve(m_module.statements.size());
        for (const Statement& statement : m_module.statements) {
            Row r;
            r.firstLine = statement.firstLine;
            r.lastLine = statement.lastLine;
            switch (statement.kind) {
            case Statement::Kind::Ignored:
                r.ignoredReason = statement.reason;
                m_rows.push_back(std::move(r));
                break;
            case Statement::Kind::Refused:
                r.refusal = statement.reason;
                m_rows.push_back(std::move(r));
                break;
            case Statement::Kind::Variable:
                readVariable(statement, std::move(r));
                break;
            }
        }
        finish();
    }

private:
    void readVariable(const Statement& s, Row r) {
        const Declarator& d = s.declarator;
        r.declaration = true;
        r.declaredName = d.name;
        r.memberName = d.name;
        if (d.malformed) {
            r.refusal = Unreadable;
            return m_rows.push_back(std::move(r));
        }
        if (s.scope.isEmpty())
            r.notes << QStringLiteral("宣言のキーワードがないため Private として読みました。");

        if (d.array)
            r.refusal = QStringLiteral("配列は取り込めません。");
        else if (d.withEvents && d.isNew)
            r.refusal = QStringLiteral("WithEvents と New は一緒に使えません。");
        else if (!d.typeChar.isNull() && d.hasAs)
            r.refusal = QStringLiteral("型宣言文字と As は一緒に使えません。");
        else if (d.initialiser)
            r.refusal = QStringLiteral("初期値は指定できません。");

        QString written = s.writtenType;
        if (written.isEmpty()) {
            written = QStringLiteral("Variant");
            r.notes << QStringLiteral("型の指定がないため Variant としました。");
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
        } else if (const QString builtIn = DeclarationGrammar::builtInType(written); !builtIn.isEmpty()) {
            r.dataType = builtIn;
            r.isObject = builtIn == u"Object" ? 1 : 0;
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
        r.propertyName = propertyNameOf(d.name, prefix, otherPrefix);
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
            if (const auto found = m_module.enums.constFind(upper); found != m_module.enums.constEnd()) {
                if (found.value() && r.refusal.isEmpty())
                    r.refusal = QStringLiteral("Private の列挙型はプロパティの型にできません。");
            } else if (!m_module.types.contains(upper)) {
                r.notes << QStringLiteral("データ型 %1 はデータ型一覧にありません。").arg(r.dataType);
            }
        }
        for (Row& r : m_rows) {
            if (!r.declaration || !m_module.properties.contains(r.propertyName.toUpper()))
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
    DeclarationGrammar::Module m_module;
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
