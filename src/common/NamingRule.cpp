#include "NamingRule.h"

#include "VbError.h"

// "\w" of the original engine is ASCII only, and its "$" never matches before a final line break,
// so the classes are spelled out and the ends anchored with \A and \z.
NamingRule::NamingRule() : m_expression(QStringLiteral("\\A[A-Za-z][A-Za-z0-9_]*\\z")) {
    if (!m_expression.isValid())
        throw VbError::invalidCall();
}

bool NamingRule::Test(const QString& text) const {
    return m_expression.match(text).hasMatch();
}
