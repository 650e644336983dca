#include "services/MacSavePanel.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

QCoro::Task<QString> MacSavePanel::chooseDestination(QString baseName, QStringList nameFilters)
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    dialog->selectFile(baseName);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    QString path;
    if (dialog) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            path = chosen.first();
        dialog->deleteLater();
    }
    co_return path;
}
