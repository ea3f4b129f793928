#pragma once

#include <QRegularExpression>
#include <QString>

// The naming rule for identifiers the user types: one ASCII letter, then ASCII letters, digits or
// underscores, tested case-sensitively on the whole text. An engine lives for one run of a check.
class NamingRule {
public:
    NamingRule();
    bool Test(const QString& text) const;

private:
    QRegularExpression m_expression;
};
