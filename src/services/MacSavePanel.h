#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

// Asks the user where to save a file.
namespace MacSavePanel {
// The dialog proposes `baseName` (a file name without any folder) and offers the name filters
// (e.g. "PDF documents (*.pdf)"); it asks before replacing a file. An empty path: cancelled.
QCoro::Task<QString> chooseDestination(QString baseName, QStringList nameFilters);
} // namespace MacSavePanel
