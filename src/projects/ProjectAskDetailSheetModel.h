#pragma once

#include "projects/ProjectAskResultModel.h"
#include "projects/TeammateAskViewBase.h"

// One ask in full with its answer, read-only: the ask as it was when the sheet opened.
class ProjectAskDetailSheetModel : public TeammateAskViewBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString askId READ askId WRITE setAskId NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    // "You asked Teo Brand", "Mara Quill asked you".
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY viewChanged)
    Q_PROPERTY(QString request READ request NOTIFY viewChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY viewChanged)
    Q_PROPERTY(QString replyHeading READ replyHeading NOTIFY viewChanged)
    Q_PROPERTY(ProjectAskResultModel *result READ result CONSTANT)

public:
    explicit ProjectAskDetailSheetModel(QObject *parent = nullptr);

    QString askId() const { return m_askId; }
    void setAskId(const QString &id);
    void setAsk(const ProjectAsk &ask);
    QString title() const;
    QString headerLine() const;
    QString request() const;
    bool hasResult() const;
    QString replyHeading() const;
    ProjectAskResultModel *result() { return &m_result; }

protected:
    void refresh() override;

private:
    QString m_askId;
    std::optional<ProjectAsk> m_ask;
    ProjectAskResultModel m_result;
};
