/*
 * Turns a request to open files into a FileChooserRequest for FilePicker and passes the answer on
 * only when it holds a file, so a cancelled pick calls nobody. The script form goes through the
 * C++ form.
 */
#include "services/MacOpenPanel.h"

#include "services/FilePicker.h"

#include <QJSEngine>
#include <QPointer>

void MacOpenPanel::chooseFiles(const QStringList &nameFilters, const QString &prompt,
                               std::function<void(QList<QUrl>)> chosen, const QString &directory)
{
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::OpenFiles;
    request.acceptLabel = prompt;
    request.nameFilters = nameFilters;
    request.folder = directory;
    FilePicker::choose(request, [chosen = std::move(chosen)](QList<QUrl> urls) {
        if (!urls.isEmpty() && chosen)
            chosen(std::move(urls));
    });
}

void MacOpenPanel::choose(const QStringList &nameFilters, const QString &prompt, const QJSValue &chosen)
{
    // The answer may arrive after the engine is gone, so the engine is checked again before an
    // array is built in it.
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
