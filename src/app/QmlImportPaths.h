#pragma once

#include <QDir>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QStringList>

namespace QmlImportPaths {

// The engine looks for every import under every version's folder name in every folder of its
// import list, and reads all of them before it takes the first, so the list holds only the
// folders that hold modules: the compiled-in modules, the folder of those loaded on demand,
// QML_IMPORT_PATH and QML2_IMPORT_PATH, and Qt's QML folder once. Qt's default list adds the
// executable's folder (no modules) and a resource tree of copies of Qt's modules' qmldir files,
// whose plugins are then looked for in Qt's folder all the same.
inline void set(QQmlEngine &engine, const QString &onDemandFolder)
{
    QStringList paths{QStringLiteral("qrc:/"), onDemandFolder};
    for (const char *variable : {"QML_IMPORT_PATH", "QML2_IMPORT_PATH"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            paths += value.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    }
    paths << QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    paths.removeDuplicates();
    engine.setImportPathList(paths);
}

} // namespace QmlImportPaths
