/*
 * Shows file dialogs and reports the picked files through a callback. choose() goes through the
 * process-wide FileChooser, whose installed function works out the start folder, wraps the
 * callback so that the folder of the pick is remembered, and passes the request to a fake, the
 * desktop portal or a Qt widget dialog. The fake and the recorded requests are statics shared by
 * the whole process, so they last until setFake() or clearCalls() replaces them.
 */
#include "services/FilePicker.h"
#include "backend/api/TovrinNativeCaptureAPIImport.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

namespace {

// Returned by reference so that setFake() can assign through it. It starts out null, which
// placed() reads as "use the desktop".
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
    // Deferred to the event loop, so the callback never runs inside the caller's own call. The
    // request is captured by copy because the caller's reference may be gone by then.
    QTimer::singleShot(0, qApp, [request, chosen = std::move(chosen)] {
        auto *dialog = new QFileDialog(QApplication::activeWindow(), request.title);
        // Nothing here keeps the dialog: open() returns at once, and closing it deletes it.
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
    // The request arrives with its folder already resolved, so calls() shows where the dialog
    // would have opened.
    recorded().append(request);
    chosen(fake() ? fake()(request) : QList<QUrl>{});
}

QString lastFolderKey(FileChooserRequest::Kind kind)
{
    return kind == FileChooserRequest::Kind::Audio ? QStringLiteral("filePicker/lastFolder/audio")
                                                   : QStringLiteral("filePicker/lastFolder/files");
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Opens the request in the user's folder for its kind, and remembers where the user picked from.
void placed(const FileChooserRequest &request, FileChooser::Chosen chosen)
{
    // A copy, because the folder is filled in here while the empty folder of the original still
    // decides whether to remember the pick.
    FileChooserRequest opened = request;
    opened.folder = FilePicker::startFolder(request);
    // A folder the caller chose (the pictures folder for photos) is not the kind's last folder.
    const bool remember = request.folder.isEmpty();
    const auto answer = [kind = request.kind, remember, chosen = std::move(chosen)](QList<QUrl> urls) {
        // A cancelled dialog or a URL that is not a local file leaves the stored folder alone.
        // Picking /data/talks/a.wav stores /data/talks.
        if (remember && !urls.isEmpty() && urls.first().isLocalFile())
            Defaults::shared().setValue(lastFolderKey(kind), QFileInfo(urls.first().toLocalFile()).absolutePath());
        chosen(std::move(urls));
    };
    if (fake())
        faked(opened, answer);
    else
        desktop(opened, answer);
}

} // namespace

void FilePicker::install()
{
    FileChooser::setChooser(&placed);
}

QString FilePicker::startFolder(const FileChooserRequest &request)
{
    // The caller's folder is taken as given, without a check that it exists.
    if (!request.folder.isEmpty())
        return request.folder;
    const QString last = Defaults::shared().value(lastFolderKey(request.kind)).toString();
    if (isFolder(last))
        return last;
    const QString own = QStandardPaths::writableLocation(
        request.kind == FileChooserRequest::Kind::Audio ? QStandardPaths::MusicLocation : QStandardPaths::DocumentsLocation);
    // writableLocation() may name a folder that was never created, hence the check before home is
    // used.
    return isFolder(own) ? own : QDir::homePath();
}

void FilePicker::choose(FileChooserRequest request, FileChooser::Chosen chosen)
{
    // A chooser that is already set stays in place; only an empty slot is filled.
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
    request.kind = FileChooserRequest::Kind::Audio;
    request.nameFilters = TovrinNativeCaptureAPI::importNameFilters();
    QPointer<QObject> alive(context);
    choose(std::move(request), [alive, chosen = std::move(chosen)](QList<QUrl> urls) {
        // A null context counts as gone too, so the callback would never run for one.
        if (!alive)
            return;
        chosen(urls.isEmpty() ? std::nullopt : std::optional<QUrl>(urls.first()));
    });
}
