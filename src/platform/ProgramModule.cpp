/*
 * Finds a function in a shared library located relative to the executable, not the working
 * directory.
 */
#include "platform/ProgramModule.h"

#include <QCoreApplication>
#include <QLibrary>

QFunctionPointer ProgramModule::resolve(const QString &module, const char *symbol, QString *problem)
{
    // Destroying this object does not unload the library, so the returned pointer stays valid.
    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/tovrin/modules/") + module);
    const QFunctionPointer function = library.load() ? library.resolve(symbol) : nullptr;
    if (!function && problem)
        *problem = library.errorString();
    return function;
}
