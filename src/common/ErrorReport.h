#pragma once

#include "VbError.h"

#include <QString>
#include <functional>

// The error report. The window shell installs the modal dialog at start-up; tests install recorders.
// Until something is installed, reports go to standard error so that nothing is lost silently.
namespace ErrorReport {

using Reporter = std::function<void(const VbError& error, const QString& place)>;

// Installs a reporter and gives back the one it replaces.
Reporter install(Reporter replacement);
// The installed reporter; empty until something is installed.
Reporter& reporter();

// "警告 [place]"
QString title(const QString& place);
// number + " : " + CR LF + description
QString text(const VbError& error);

} // namespace ErrorReport

// Shows the error report for an error caught at the named place. Never throws, never ends the program.
void gfn_ShowErrorMessage(const VbError& error, const QString& place);
