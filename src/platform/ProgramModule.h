#pragma once

#include <QString>
#include <QtGlobal>

// The program's own modules, beside the executable's folder as ../lib/tovrin/modules (in the
// build folder as when installed), loaded on first use so that what they link stays out of the
// start. A module stays loaded for the rest of the process.
namespace ProgramModule {

// The module's function `symbol`; null when the module or the function is missing, with the
// loader's reason in `problem` when one is given.
QFunctionPointer resolve(const QString &module, const char *symbol, QString *problem = nullptr);

} // namespace ProgramModule
