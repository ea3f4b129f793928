#pragma once

#include "ImportPlan.h"

#include <QString>
#include <QStringList>
#include <vector>

// Properties as the property page writes them, found again in a module: a member declared on a line
// of its own as the page declares it ("Private " + member + " As " + type), and property procedures
// that are exactly what the page generates for that member. Such a member comes back as the page's
// property: its property name and its Let, Set and Get from the procedures, its member name as
// declared. So a class module the program wrote reads back into the properties it was written from.
namespace WrittenProperties {

// Rewrites the declaration rows of the module's text that such procedures belong to, and gives the
// property names they took (the module's Property procedures of those names are accounted for).
QStringList restore(const QString& text, std::vector<ImportPlan::Row>& rows);

} // namespace WrittenProperties
