#include "services/MacSavePanel.h"

#include "services/FilePicker.h"

#include <QCoroSignal>
#include <QObject>
#include <QPointer>

namespace {
// Carries the picker's answer to the awaiting coroutine.
class SaveAnswer : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void answered(QString path);
};
} // namespace

QCoro::Task<QString> MacSavePanel::chooseDestination(QString baseName, QStringList nameFilters)
{
    SaveAnswer answer;
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::SaveFile;
    request.nameFilters = nameFilters;
    request.suggestedName = baseName;
    QPointer<SaveAnswer> guard = &answer;
    // The picker answers from the event loop, after the await below has begun.
    FilePicker::choose(request, [guard](QList<QUrl> urls) {
        if (guard)
            emit guard->answered(urls.isEmpty() ? QString() : urls.first().toLocalFile());
    });
    co_return co_await qCoro(&answer, &SaveAnswer::answered);
}

#include "MacSavePanel.moc"
