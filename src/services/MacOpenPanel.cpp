#include "services/MacOpenPanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QJSEngine>
#include <QPointer>
#include <QTimer>

void MacOpenPanel::chooseFiles(const QStringList &nameFilters, const QString &prompt,
                               std::function<void(QList<QUrl>)> chosen, const QString &directory)
{
    QTimer::singleShot(0, qApp, [nameFilters, prompt, chosen = std::move(chosen), directory] {
        auto *dialog = new QFileDialog(QApplication::activeWindow());
        if (!directory.isEmpty())
            dialog->setDirectory(directory);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setNameFilters(nameFilters.isEmpty() ? QStringList{QStringLiteral("*")} : nameFilters);
        dialog->setLabelText(QFileDialog::Accept, prompt);
        dialog->setWindowModality(Qt::ApplicationModal);
        QObject::connect(dialog, &QFileDialog::accepted, dialog, [dialog, chosen] {
            const QList<QUrl> urls = dialog->selectedUrls();
            if (!urls.isEmpty() && chosen)
                QTimer::singleShot(0, qApp, [chosen, urls] { chosen(urls); });
        });
        dialog->open();
    });
}

void MacOpenPanel::choose(const QStringList &nameFilters, const QString &prompt, const QJSValue &chosen)
{
    QPointer<QJSEngine> engine = qjsEngine(this);
    chooseFiles(nameFilters, prompt, [chosen, engine](QList<QUrl> urls) mutable {
        if (!engine)
            return;
        QJSValue list = engine->newArray(urls.size());
        for (int i = 0; i < urls.size(); ++i)
            list.setProperty(i, urls[i].toString());
        chosen.call({list});
    });
}
