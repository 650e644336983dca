#include "services/FilePicker.h"
#include "backend/api/TovrinNativeCaptureAPIImport.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

namespace {

FilePicker::Fake &fake()
{
    static FilePicker::Fake f;
    return f;
}

QList<FileChooserRequest> &recorded()
{
    static QList<FileChooserRequest> calls;
    return calls;
}

void widgetDialog(const FileChooserRequest &request, FileChooser::Chosen chosen)
{
    QTimer::singleShot(0, qApp, [request, chosen = std::move(chosen)] {
        auto *dialog = new QFileDialog(QApplication::activeWindow(), request.title);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (request.mode == FileChooserRequest::Mode::SaveFile) {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
        } else {
            dialog->setFileMode(request.mode == FileChooserRequest::Mode::OpenFiles ? QFileDialog::ExistingFiles
                                                                                    : QFileDialog::ExistingFile);
        }
        if (!request.folder.isEmpty())
            dialog->setDirectory(request.folder);
        dialog->setNameFilters(request.nameFilters.isEmpty() ? QStringList{QStringLiteral("*")} : request.nameFilters);
        if (!request.suggestedName.isEmpty())
            dialog->selectFile(request.suggestedName);
        if (!request.acceptLabel.isEmpty())
            dialog->setLabelText(QFileDialog::Accept, request.acceptLabel);
        dialog->setWindowModality(Qt::ApplicationModal);
        // finished comes for accept, cancel and close alike; the caller hears once.
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int result) {
            chosen(result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>{});
        });
        dialog->open();
    });
}

void desktop(const FileChooserRequest &request, FileChooser::Chosen chosen)
{
    if (!FileChooserPortal::available()) {
        widgetDialog(request, std::move(chosen));
        return;
    }
    // A portal without a file chooser behind it fails the call: the widget dialog then.
    FileChooserPortal::open(request, chosen, [request, chosen] { widgetDialog(request, chosen); });
}

void faked(const FileChooserRequest &request, FileChooser::Chosen chosen)
{
    recorded().append(request);
    chosen(fake() ? fake()(request) : QList<QUrl>{});
}

} // namespace

void FilePicker::install()
{
    FileChooser::setChooser(fake() ? FileChooser::Chooser(&faked) : FileChooser::Chooser(&desktop));
}

void FilePicker::choose(FileChooserRequest request, FileChooser::Chosen chosen)
{
    if (!FileChooser::hasChooser())
        install();
    FileChooser::choose(std::move(request), std::move(chosen));
}

void FilePicker::setFake(Fake f)
{
    fake() = std::move(f);
    install();
}

QList<FileChooserRequest> FilePicker::calls()
{
    return recorded();
}

void FilePicker::clearCalls()
{
    recorded().clear();
}

void FilePicker::chooseImport(QObject *context, std::function<void(std::optional<QUrl>)> chosen)
{
    FileChooserRequest request;
    request.title = QStringLiteral("Choose an audio or video file");
    request.nameFilters = TovrinNativeCaptureAPI::importNameFilters();
    QPointer<QObject> alive(context);
    choose(std::move(request), [alive, chosen = std::move(chosen)](QList<QUrl> urls) {
        if (!alive)
            return;
        chosen(urls.isEmpty() ? std::nullopt : std::optional<QUrl>(urls.first()));
    });
}
