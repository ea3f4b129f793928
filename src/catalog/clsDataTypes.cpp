#include "clsDataTypes.h"

#include "common/Guard.h"

clsDataTypes::clsDataTypes(QObject* parent) : QObject(parent) {}

clsDataTypes::~clsDataTypes() {
    guarded(QStringLiteral("clsDataTypes Class_Terminate"), [this] { releaseAll(); });
}

void clsDataTypes::releaseAll() {
    m_dataTypes.clear();
}

std::shared_ptr<clsDataType> clsDataTypes::DataType(std::int32_t position) const {
    return guarded(QStringLiteral("clsDataTypes Get DataType"), std::shared_ptr<clsDataType>(), [&] {
        if (position < 0 || position >= DataTypeCount())
            throw VbError::indexOutOfRange();
        return m_dataTypes[static_cast<std::size_t>(position)];
    });
}

std::shared_ptr<clsDataType> clsDataTypes::DataType(const QString& typeName) const {
    return guarded(QStringLiteral("clsDataTypes Get DataType"), std::shared_ptr<clsDataType>(),
                   [&] { return findByName(typeName); });
}

std::shared_ptr<clsDataType> clsDataTypes::findByName(const QString& typeName) const {
    const QString upper = typeName.toUpper();
    for (const auto& record : m_dataTypes) {
        if (record->DeleteFlg() != -1 && record->TypeName().toUpper() == upper)
            return record;
    }
    return nullptr;
}

void clsDataTypes::appendRecord() {
    if (m_dataTypes.size() >= static_cast<std::size_t>(MaxCount))
        throw VbError::overflow();
    m_dataTypes.push_back(std::make_shared<clsDataType>());
}

bool clsDataTypes::AddDataType() {
    return guarded(QStringLiteral("clsDataTypes AddDataType"), false, [this] {
        appendRecord();
        return true;
    });
}

bool clsDataTypes::DeleteDataType(std::int32_t position) {
    return guarded(QStringLiteral("clsDataTypes DeleteDataType"), false, [&] {
        if (const auto record = DataType(position))
            record->setDeleteFlg(-1);
        return true;
    });
}

bool clsDataTypes::DeleteDataType(const QString& typeName) {
    return guarded(QStringLiteral("clsDataTypes DeleteDataType"), false, [&] {
        if (const auto record = findByName(typeName))
            record->setDeleteFlg(-1);
        return true;
    });
}

void clsDataTypes::setParameter(const QString& value) {
    m_parameter = value;
    emit ParameterChanged();
}

void clsDataTypes::setDataFilePath(const QString& directory) {
    m_dataFileName = directory + QStringLiteral("datatype.dat");
}

// --- the file members below are placeholders until the INI layer lands ---
bool clsDataTypes::LoadDataType() {
    releaseAll();
    setParameter(QString());
    return true;
}

bool clsDataTypes::WriteDataType(std::int32_t, const QString&) {
    return false;
}

bool clsDataTypes::WriteDataType(const QString&, const QString&) {
    return false;
}

bool clsDataTypes::WriteParameter() {
    return false;
}

bool clsDataTypes::KillDataFile() {
    return false;
}
