#pragma once

#include <QString>

// An unexpected failure, numbered as the Visual Basic runtime numbers its errors, with its Japanese text.
// Thrown by failing operations and caught by guarded procedures, which report it.
class VbError {
public:
    VbError(int number, QString description);

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    // The same error with a line on what was refused and why.
    VbError explained(const QString& why) const;

    static VbError invalidCall();      // 5
    static VbError overflow();         // 6
    static VbError outOfMemory();      // 7
    static VbError indexOutOfRange();  // 9
    static VbError typeMismatch();     // 13
    static VbError fileNotFound();     // 53
    static VbError deviceIoError();    // 57
    static VbError diskFull();         // 61
    static VbError permissionDenied(); // 70
    static VbError pathFileAccess();   // 75
    static VbError pathNotFound();     // 76

private:
    int m_number;
    QString m_description;
};
