#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ScreenContext;
class SessionDetailViewModel;
class SessionsViewModel;
class UnsavedRecordingsCardModel;

// Builds the session screens' view models from the screen context, for the window's
// navigation stack.
class SessionScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's services make it.")
    Q_MOC_INCLUDE("sessions/SessionDetailViewModel.h")
    Q_MOC_INCLUDE("sessions/SessionsViewModel.h")
    Q_MOC_INCLUDE("uploads/UnsavedRecordingsCardModel.h")

public:
    explicit SessionScreens(ScreenContext *context, QObject *parent = nullptr);

    // The screen of one session; `tab` is a tab's title ("Transcript"), empty for the first tab
    // of its kind; `timeOffset` seconds to open the transcript at, undefined for none.
    // `owner` (the page that shows it) owns the result.
    Q_INVOKABLE SessionDetailViewModel *open(const QString &sessionId, const QString &tab, const QString &title,
                                             const QVariant &timeOffset, QObject *owner) const;
    // The sessions page: the home screen's tab (isRootTab) or a pushed page. `owner` owns it.
    Q_INVOKABLE SessionsViewModel *sessionsList(bool isRootTab, QObject *owner) const;
    // The sessions page's card of recordings not yet saved; a save from it reaches `page`.
    Q_INVOKABLE UnsavedRecordingsCardModel *unsavedRecordings(SessionsViewModel *page, QObject *owner) const;

private:
    QPointer<ScreenContext> m_context;
};
