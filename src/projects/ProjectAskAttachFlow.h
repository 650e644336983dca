#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ProjectAskViewModel;

// The project chat's two ways of bringing files in: "Files" (the file panel with the attachment
// types, several at once, accept label "Attach") and "Photo library" (an image dialog opened in
// the Pictures folder). What is picked goes to the model, which reads and limits it.
class ProjectAskAttachFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("projects/ProjectAskViewModel.h")
    Q_PROPERTY(ProjectAskViewModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit ProjectAskAttachFlow(QObject *parent = nullptr) : QObject(parent) {}

    ProjectAskViewModel *model() const { return m_model; }
    void setModel(ProjectAskViewModel *model);

    Q_INVOKABLE void chooseFiles();
    Q_INVOKABLE void choosePhotos();

signals:
    void modelChanged();

private:
    QPointer<ProjectAskViewModel> m_model;
};
