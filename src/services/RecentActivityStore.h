#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Clock;
class Defaults;

// When this computer last opened each session and each project, so the home screen can offer
// what the user was just working on. The keys carry no account: sign-out forgets every visit.
// Main thread only.
class RecentActivityStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the composition root")

public:
    static inline const QString sessionKey = QStringLiteral("tovrin.native.recent.session.visits");
    static inline const QString projectKey = QStringLiteral("tovrin.native.recent.project.visits");

    // Loads both maps now and never again. zone: where a bare stored date begins.
    RecentActivityStore(Defaults &defaults, Clock &clock, QTimeZone zone = QTimeZone::systemTimeZone(),
                        QObject *parent = nullptr);

    // The registered store (the composition root's), else one over the shared defaults and
    // clock. For src/app and QML constructors only; below them the store is handed in.

    const QHash<QString, QDateTime> &sessionVisits() const { return m_sessionVisits; }
    const QHash<QString, QDateTime> &projectVisits() const { return m_projectVisits; }
    std::optional<QDateTime> sessionVisit(const QString &id) const;
    std::optional<QDateTime> projectVisit(const QString &id) const;

    void markSession(const QString &sessionId, const QDateTime &at);
    void markProject(const QString &projectId, const QDateTime &at);
    // The same at the clock's present time, for screens.
    Q_INVOKABLE void markSessionNow(const QString &sessionId);
    Q_INVOKABLE void markProjectNow(const QString &projectId);
    // Sign-out: both maps emptied and both keys removed.
    void forgetAccount();

    // A backend date-time (with or without a fraction), else a bare "yyyy-MM-dd" as midnight in
    // `zone`; surrounding white space is ignored.
    static std::optional<QDateTime> parseDate(const QString &text, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The time of day of a row, "9:41 AM" in `zone`: US English whatever the user's language.
    static QString timeText(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // How a visit is stored: UTC with milliseconds, "2025-03-04T09:41:07.123Z".
    static QString storedText(const QDateTime &date);

signals:
    void visitsChanged();

private:
    QHash<QString, QDateTime> load(const QString &key) const;
    void persist(const QHash<QString, QDateTime> &visits, const QString &key);

    Defaults &m_defaults;
    Clock &m_clock;
    QTimeZone m_zone;
    QHash<QString, QDateTime> m_sessionVisits;
    QHash<QString, QDateTime> m_projectVisits;
};
