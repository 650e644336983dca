#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Where the signed-in window can go: a kind of screen and what it shows.
struct Destination
{
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString parentId MEMBER parentId)
    Q_PROPERTY(QString tab MEMBER tab)
    Q_PROPERTY(QVariant timeOffset READ timeOffsetVariant)
    Q_PROPERTY(QString title MEMBER title)

public:
    enum class Kind { Home, Sessions, Session, Project, Class, Lecture, Calendar, Tutor, SettingsPage, Projects };
    Q_ENUM(Kind)

    Kind kind = Kind::Home;
    // The session, project, class or lecture; the settings page's name.
    QString id;
    // The class a lecture belongs to.
    QString parentId;
    QString tab;
    // Seconds into a session's recording.
    std::optional<double> timeOffset;
    // What a page shows before its own data has loaded; it does not change where it leads.
    QString title;

    bool operator==(const Destination &) const = default;

    // The same screen of the same item: kind and ids. Tab, time and title may differ.
    bool isSamePlace(const Destination &other) const
    {
        return kind == other.kind && id == other.id && parentId == other.parentId;
    }
    // A root page of the window (home, the sessions or projects tab): opening one leaves it alone
    // on the stack.
    bool isRoot() const { return kind == Kind::Home || kind == Kind::Sessions || kind == Kind::Projects; }
    // Shown over the window rather than pushed (the settings).
    bool isPresented() const { return kind == Kind::SettingsPage; }

    QVariant timeOffsetVariant() const { return timeOffset ? QVariant(*timeOffset) : QVariant(); }

    static Destination of(Kind kind, const QString &id = {}, const QString &tab = {}, const QString &title = {})
    {
        Destination d;
        d.kind = kind;
        d.id = id;
        d.tab = tab;
        d.title = title;
        return d;
    }
    static Destination session(const QString &id, const QString &tab = {}, const QString &title = {})
    {
        return of(Kind::Session, id, tab, title);
    }
    static Destination project(const QString &id, const QString &tab = {}, const QString &title = {})
    {
        return of(Kind::Project, id, tab, title);
    }
    static Destination lecture(const QString &classId, const QString &lectureId, const QString &tab = {})
    {
        Destination d = of(Kind::Lecture, lectureId, tab);
        d.parentId = classId;
        return d;
    }
};

// The kinds as QML sees them: Destination.Session, ...
namespace DestinationForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Destination)
QML_NAMED_ELEMENT(Destination)
} // namespace DestinationForeign

Q_DECLARE_METATYPE(Destination)
