#pragma once

#include "classes/ClassSeriesWorkspaceModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ClassLectureTranscriptModel;
class ProjectDetailViewModel;
class ProjectMembersViewModel;
class SessionAskViewModel;

// The screen of one class: the class page (lectures or the exam sheet) and its header (back,
// the class title, the member button, the "Class options" menu), the class tutor beside it,
// and the class's texts for the delete confirmation. What every project row's screen has (the
// live row, the sheets, the refresh on each showing, the delete) is the project screen's view
// model it builds on. Main thread only.
class ClassDetailViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The class screens make it for their page.")
    // The row (its id, title and members), the sheets and the refresh, as the project screen
    // keeps them.
    Q_PROPERTY(ProjectDetailViewModel *projectScreen READ projectScreen CONSTANT)
    // The class page's model (whether it shows the exam hints is its focus's).
    Q_PROPERTY(ClassSeriesWorkspaceModel *page READ page CONSTANT)
    Q_PROPERTY(QString backLabel READ backLabel NOTIFY classPageChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle CONSTANT)
    Q_PROPERTY(QString deleteMessage READ deleteMessage CONSTANT)
    Q_PROPERTY(QString deleteButton READ deleteButton CONSTANT)
    Q_MOC_INCLUDE("projects/ProjectDetailViewModel.h")
    Q_MOC_INCLUDE("projects/ProjectMembersViewModel.h")
    Q_MOC_INCLUDE("classes/ClassLectureTranscriptModel.h")
    Q_MOC_INCLUDE("chat/SessionAskViewModel.h")

public:
    struct Dependencies
    {
        // What the class page is built from (its clients, stores, recorder and file chooser).
        ClassSeriesWorkspaceModel::Dependencies page;
        // Whether the class can take lectures now (loaded, with the right to edit).
        std::function<bool(const QString &projectId)> canAddLectures;
    };

    // Builds on `screen` (made for the class's row, taken over). `tab` is the destination's:
    // "exams" opens the exam sheet.
    ClassDetailViewModel(ProjectDetailViewModel *screen, Dependencies deps, const QString &tab,
                         QObject *parent = nullptr);

    ProjectDetailViewModel *projectScreen() const { return m_screen; }
    ClassSeriesWorkspaceModel *page() const { return m_page; }
    QString backLabel() const;
    static QString deleteTitle() { return QStringLiteral("Delete this class?"); }
    static QString deleteMessage();
    static QString deleteButton() { return QStringLiteral("Delete class"); }

    // The "Class options" menu as it is at this moment, in the project screen's entry form.
    Q_INVOKABLE QVariantList optionsItems() const;
    // A menu entry, or the member button's "members": the sheets are the project screen's, the
    // class commands the page's.
    Q_INVOKABLE void runOption(const QString &action);
    // The header's back button: the lectures page from the exam hints, else leaves the screen.
    Q_INVOKABLE void back();
    // The class tutor's chat about one lecture of the class `classProjectId` (a plain chat about
    // the lecture without a class id), starting with `draft`. An owner has one: asking again
    // returns the chat it holds (a new lecture gets a new panel, and with it a new chat).
    Q_INVOKABLE SessionAskViewModel *tutorChat(QObject *owner, const QString &classProjectId, const QString &lectureId,
                                               const QString &lectureTitle, const QString &draft) const;
    // The transcript of the lecture chosen on the page, with its playback. `owner` owns it.
    Q_INVOKABLE ClassLectureTranscriptModel *transcript(QObject *owner) const;

signals:
    // The page follows the row.
    void projectChanged();
    void classPageChanged();

private:
    ProjectDetailViewModel *m_screen = nullptr;
    ClassSeriesWorkspaceModel *m_page = nullptr;
    std::function<bool(const QString &projectId)> m_canAddLectures;
};
