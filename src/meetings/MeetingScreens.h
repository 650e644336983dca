#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ScreenContext;
class UpcomingMeetingsViewModel;

// Builds the calendar page's view model from the screen context, for the window's navigation
// stack.
class MeetingScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's services make it.")
    Q_MOC_INCLUDE("meetings/UpcomingMeetingsViewModel.h")

public:
    explicit MeetingScreens(ScreenContext *context, QObject *parent = nullptr);

    // The calendar page over the account's upcoming meetings; `owner` (the page) owns it.
    Q_INVOKABLE UpcomingMeetingsViewModel *calendar(QObject *owner) const;

private:
    QPointer<ScreenContext> m_context;
};
