/*
 * Opens a file panel for either kind of pick and passes the chosen URLs to the model that was set
 * when the panel opened. The callbacks hold a QPointer to that model, so a later setModel() does
 * not redirect a pick and a destroyed model is skipped.
 */
#include "projects/ProjectAskAttachFlow.h"

#include "projects/ProjectAskViewModel.h"
#include "chat/ChatAttachmentReader.h"
#include "services/MacOpenPanel.h"

#include <QDir>
#include <QStandardPaths>

void ProjectAskAttachFlow::setModel(ProjectAskViewModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
}

void ProjectAskAttachFlow::chooseFiles()
{
    QPointer<ProjectAskViewModel> model = m_model;
    MacOpenPanel::chooseFiles(ChatAttachmentReader::nameFilters(), QStringLiteral("Attach"), [model](QList<QUrl> urls) {
        if (model)
            model->attachFiles(urls);
    });
}

void ProjectAskAttachFlow::choosePhotos()
{
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The empty path is tested first because QDir of an empty string means the current directory,
    // which would pass exists().
    if (pictures.isEmpty() || !QDir(pictures).exists())
        pictures = QDir::homePath();
    QPointer<ProjectAskViewModel> model = m_model;
    MacOpenPanel::chooseFiles(
        ChatAttachmentReader::imageNameFilters(), QStringLiteral("Attach"),
        [model](QList<QUrl> urls) {
            if (model)
                model->attachPhotos(urls);
        },
        pictures);
}
