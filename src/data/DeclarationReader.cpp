#include "DeclarationReader.h"

#include "DeclarationGrammar.h"
#include "PropertyNaming.h"
#include "WrittenProperties.h"

#include "catalog/clsDataTypes.h"
#include "common/CodePage.h"
#include "common/FileIo.h"
#include "common/VbError.h"

#include <QHash>
#include <QStringDecoder>
#include <optional>
#include <utility>

namespace {

using Row = ImportPlan::Row;
using Declarator = DeclarationGrammar::Declarator;
using Statement = DeclarationGrammar::Statement;

const QString Unreadable = QStringLiteral("宣言として読めません。");

// The module's statements made rows: each variable typed against the catalog and named as a
// property.
class Reader {
public:
    Reader(ImportPlan& plan, const clsDataTypes& catalog)
        : m_plan(plan), m_catalog(catalog), m_naming(catalog) {}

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
        // A property as the page writes it comes back as it was, its procedures accounted for.
        for (const QString& name : WrittenProperties::restore(text, m_rows))
            m_module.properties.remove(name.toUpper());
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
        // The same variable to the language, whatever the letter case: the module would not compile.
        const QString upper = d.name.toUpper();
        if (const auto earlier = m_declared.constFind(upper); earlier != m_declared.constEnd()) {
            r.refusal =
                QStringLiteral("変数 %1 は %2 行目で宣言されています。").arg(d.name).arg(earlier.value());
        } else {
            m_declared.insert(upper, s.firstLine);
        }
        if (s.scope.isEmpty())
            r.notes << QStringLiteral("宣言のキーワードがないため Private として読みました。");
        if (s.scope == u"Global" && m_module.classLike && r.refusal.isEmpty())
            r.refusal = QStringLiteral("Global は標準モジュールでしか使えません。");
        if (s.scope == u"Public" || s.scope == u"Global")
            r.notes << QStringLiteral("%1 の変数を Private として宣言行に書きます "
                                      "(ほかのモジュールから使われていないか確かめてください)。")
                           .arg(s.scope);

        if (!r.refusal.isEmpty()) {
        } else if (d.array) {
            r.refusal = QStringLiteral("配列は取り込めません。");
        } else if (d.withEvents && d.isNew) {
            r.refusal = QStringLiteral("WithEvents と New は一緒に使えません。");
        } else if (!d.typeChar.isNull() && d.hasAs) {
            r.refusal = QStringLiteral("型宣言文字と As は一緒に使えません。");
        } else if (d.initialiser) {
            r.refusal = QStringLiteral("初期値は指定できません。");
        }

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
            // A keyword in the place of a type (As WithEvents, As Len) is no type at all.
            if (r.refusal.isEmpty() && DeclarationGrammar::isReservedWord(written))
                r.refusal = QStringLiteral("データ型に予約語は使えません。");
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

        const PropertyNaming::Name name = m_naming.nameOf(d.name, prefix);
        r.propertyName = name.propertyName;
        if (!name.otherPrefix.isEmpty())
            r.notes << QStringLiteral("接頭語 %1 はデータ型 %2 のものではありません。")
                           .arg(name.otherPrefix, r.dataType);
        if (!name.strippedWord.isEmpty())
            r.notes << QStringLiteral("%1 を型の接頭語と見て除きました。").arg(name.strippedWord);

        // An object type takes Set and Get, any other Let and Get.
        r.let = r.isObject == 1 ? 0 : 1;
        r.set = r.isObject == 1 ? 1 : 0;
        r.get = 1;
        // The member keeps its name; with no property name that differs from it, the user gives one.
        r.nameWanted = r.propertyName.isEmpty();
        r.ticked = !r.nameWanted;
        if (!known)
            m_unknownTypes.push_back(m_rows.size());
        m_rows.push_back(std::move(r));
    }

    // What the whole paste tells about the rows: its types and enumerations, its properties.
    void finish() {
        for (const std::size_t index : m_unknownTypes) {
            Row& r = m_rows[index];
            const QString upper = r.dataType.toUpper();
            const auto isEnum = m_module.enums.constFind(upper);
            const auto isType = m_module.types.constFind(upper);
            // A public property of a private type does not compile.
            if (isEnum != m_module.enums.constEnd()) {
                if (isEnum.value() && r.refusal.isEmpty())
                    r.refusal = QStringLiteral("Private の列挙型はプロパティの型にできません。");
            } else if (isType != m_module.types.constEnd()) {
                if (isType.value() && r.refusal.isEmpty())
                    r.refusal = QStringLiteral("Private のユーザー定義型はプロパティの型にできません。");
            } else {
                r.notes << QStringLiteral("データ型 %1 はデータ型一覧にありません。").arg(r.dataType);
            }
        }
        for (Row& r : m_rows) {
            if (r.declaration && !r.propertyName.isEmpty())
                offerWhatIsMissing(r, m_module.properties.value(r.propertyName.toUpper(), 0));
        }
        for (Row& r : m_rows)
            m_plan.appendRow(std::move(r));
        m_plan.recheck();
    }

    // The module has some of the property's procedures already: only the others are offered. With
    // none missing the row stays as it is, unticked.
    static void offerWhatIsMissing(Row& r, int existing) {
        if (existing == 0)
            return;
        const bool let = r.let && !(existing & DeclarationGrammar::PropertyLet);
        const bool set = r.set && !(existing & DeclarationGrammar::PropertySet);
        const bool get = r.get && !(existing & DeclarationGrammar::PropertyGet);
        if (!let && !set && !get) {
            r.notes << QStringLiteral("同じ名前の Property プロシージャがあります。");
            r.ticked = false;
            return;
        }
        const auto drop = [&](std::int16_t& box, bool missing, const char16_t* word) {
            if (box && !missing) {
                box = 0;
                r.notes << QString::fromUtf16(word) + QStringLiteral(" は既にあります。");
            }
        };
        drop(r.let, let, u"Let");
        drop(r.set, set, u"Set");
        drop(r.get, get, u"Get");
    }

    ImportPlan& m_plan;
    const clsDataTypes& m_catalog;
    const PropertyNaming m_naming;
    DeclarationGrammar::Module m_module;
    // Upper-case variable names → the line each was first declared on.
    QHash<QString, int> m_declared;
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
    // A byte order mark of UTF-16 says how the rest is written; read as code page 932 its zero bytes
    // would stand between every letter.
    for (const auto& [mark, encoding] : {std::pair{QByteArrayView("\xff\xfe"), QStringDecoder::Utf16LE},
                                         std::pair{QByteArrayView("\xfe\xff"), QStringDecoder::Utf16BE}}) {
        if (!bytes.startsWith(mark))
            continue;
        QStringDecoder utf16(encoding, QStringDecoder::Flag::Stateless);
        QString text = utf16.decode(QByteArrayView(bytes).sliced(2));
        if (utf16.hasError() || !text.isValidUtf16())
            throw VbError(13, QStringLiteral("UTF-16 として読めない文字があります。"));
        return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return CodePage::decode(bytes);
}

QByteArray DeclarationReader::readModuleBytes(const QString& fileName) {
    // Regular files only, never blocking, and the import's own limit applied before a byte is read.
    std::optional<QByteArray> bytes = FileIo::readRegularFile(fileName, MaxFileSize);
    if (!bytes)
        throw VbError::fileNotFound();
    return *std::move(bytes);
}

QString DeclarationReader::readModuleFile(const QString& fileName) {
    return textOfModule(readModuleBytes(fileName));
}
