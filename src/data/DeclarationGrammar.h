#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <vector>

// The statements of a module as the language reads them, before any catalog is asked: the
// exported module's header, the blocks (procedures, types, enumerations), DefType letters, and
// each declared variable with its declarator taken apart. What a variable becomes as a property is
// the reader's business (DeclarationReader).
class DeclarationGrammar {
public:
    // One variable of a declaration, as written.
    struct Declarator {
        bool withEvents = false;
        QString name;
        QChar typeChar; // %, &, !, #, @, $ or ^ right after the name
        bool array = false;
        bool hasAs = false;
        bool isNew = false;
        QString typeName; // after As, dotted parts joined
        QString fixedLength;
        bool initialiser = false;
        bool malformed = false;
    };

    struct Statement {
        enum class Kind { Ignored, Refused, Variable };
        Kind kind = Kind::Ignored;
        // The physical lines it stands on, counted from 1.
        int firstLine = 0;
        int lastLine = 0;
        // Why it is ignored or refused.
        QString reason;

        // For a variable: its declarator, the scope word (empty for a bare "name As Type") and the
        // type its declaration gives (As, type character or DefType letter), empty when none does.
        Declarator declarator;
        QString scope;
        QString writtenType;
    };

    // Procedures of a Property the module declares, by kind.
    enum ProcedureKind { PropertyGet = 1, PropertyLet = 2, PropertySet = 4 };

    struct Module {
        std::vector<Statement> statements;
        // Upper-case names of the module's user-defined types and enumerations → declared Private.
        QHash<QString, bool> types;
        QHash<QString, bool> enums;
        // Upper-case property name → the ProcedureKind bits of its Property procedures.
        QHash<QString, int> properties;
        // Its header or attributes say it is a class, a form or a control, not a standard module.
        bool classLike = false;
    };

    static Module read(const QString& text);

    // The language's own types, in their own spelling; empty when the name is none.
    static QString builtInType(const QString& name);

    // The names the language reserves (statement and marker keywords, operators, special forms,
    // reserved types, literals and function names), letter case ignored: no property, and no type
    // but the language's own, may be named so.
    static bool isReservedWord(const QString& name);
};
