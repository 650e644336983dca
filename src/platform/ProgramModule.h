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

// The table of functions a module hands out through its one entry point `symbol` (a function
// that returns it); null, with a warning that begins with `cannot`, when the module or its entry
// is missing.
template <typename Table>
const Table *entryTable(const QString &module, const char *symbol, const char *cannot)
{
    QString problem;
    using Entry = const Table *(*)();
    const auto entry = reinterpret_cast<Entry>(resolve(module, symbol, &problem));
    if (!entry) {
        qWarning("%s: %s", cannot, qPrintable(problem));
        return nullptr;
    }
    return entry();
}

} // namespace ProgramModule
