#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class UpcomingMeetingsViewModel;

// Builds the calendar page's view model from the running application's services, for the
// window's navigation stack.
class MeetingScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("meetings/UpcomingMeetingsViewModel.h")

public:
    using QObject::QObject;

    // The calendar page over the account's upcoming meetings; `owner` (the page) owns it.
    Q_INVOKABLE UpcomingMeetingsViewModel *calendar(QObject *owner) const;
};
