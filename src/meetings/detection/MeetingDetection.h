#pragma once

#include "backend/meetings/CalendarMeeting.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// How a meeting application shows up on this desktop: the process binaries of its recording
// streams, its Flatpak ids and its X11 window classes (instance or class name). Empty for an
// application without a Linux client; such a row never matches.
struct MeetingAppMatch
{
    QStringList binaries;
    QStringList flatpakIds;
    QStringList windowClasses;
    bool operator==(const MeetingAppMatch &) const = default;
};

// A known meeting application or browser. `id` is the key stored in the settings and passed
// between the probes, the detector and the recorder.
struct MeetingApp
{
    QString id;
    QString name;
    bool isBrowser = false;
    MeetingAppMatch onLinux;
    bool operator==(const MeetingApp &other) const
    {
        return id == other.id && name == other.name && isBrowser == other.isBrowser;
    }
};

// A process seen on the desktop, as the probes describe it.
struct MeetingProcess
{
    QString binary;      // executable name, without its folder
    QString flatpakId;   // empty outside a Flatpak sandbox
    QString windowInstance; // WM_CLASS instance name (windows only)
    QString windowClass;    // WM_CLASS class name (windows only)
};

namespace MeetingApps {
// The 12 known applications, in the order the detector considers them and settings list them.
const QList<MeetingApp> &all();
std::optional<MeetingApp> app(const QString &id);
// The row a process with this application identifier belongs to: the identifier itself, or an
// auxiliary process whose identifier extends it with "."; the longest match wins.
std::optional<MeetingApp> appForBundleID(const QString &bundleId);
// The row a process seen on this desktop belongs to (binary, Flatpak id or window class).
std::optional<MeetingApp> appForProcess(const MeetingProcess &process);
// One of the application's window titles shows a call.
bool showsMeeting(const MeetingApp &app, const QStringList &windowTitles);
} // namespace MeetingApps

enum class AutoRecordSetting { ask, calendarMeetings, always };

namespace AutoRecordSettings {
QString rawValue(AutoRecordSetting setting);
std::optional<AutoRecordSetting> fromRawValue(const QString &raw);
QList<AutoRecordSetting> allCases();
} // namespace AutoRecordSettings

// One sample of the desktop, gathered once per detection step.
struct MeetingObservation
{
    QDateTime now;
    QSet<QString> microphoneApps;
    QSet<QString> meetingWindowApps;
    bool windowTitlesReadable = false;
    std::optional<CalendarMeeting> calendarMeeting;
    bool isRecording = false;
    std::optional<QString> recordingForApp;
};

struct MeetingCandidate
{
    MeetingApp app;
    QString title;
    bool startsAutomatically = false;
    bool operator==(const MeetingCandidate &) const = default;
};

struct MeetingSignal
{
    enum class Kind { propose, callEnded, none, withdraw };
    Kind kind = Kind::none;
    std::optional<MeetingCandidate> candidate; // propose
    std::optional<MeetingApp> app;             // callEnded

    static MeetingSignal propose(MeetingCandidate c) { return {Kind::propose, std::move(c), std::nullopt}; }
    static MeetingSignal callEnded(MeetingApp a) { return {Kind::callEnded, std::nullopt, std::move(a)}; }
    static MeetingSignal none() { return {}; }
    static MeetingSignal withdraw() { return {Kind::withdraw, std::nullopt, std::nullopt}; }
    bool operator==(const MeetingSignal &) const = default;
};

// What the floating notice shows.
struct MeetingNotice
{
    enum class Kind { ask, startingIn, endingIn };
    Kind kind = Kind::ask;
    MeetingCandidate candidate; // ask, startingIn
    QString appName;            // endingIn
    int seconds = 0;            // startingIn, endingIn

    static MeetingNotice ask(MeetingCandidate c) { return {Kind::ask, std::move(c), {}, 0}; }
    static MeetingNotice startingIn(MeetingCandidate c, int s) { return {Kind::startingIn, std::move(c), {}, s}; }
    static MeetingNotice endingIn(QString name, int s) { return {Kind::endingIn, {}, std::move(name), s}; }
    bool operator==(const MeetingNotice &) const = default;
};

// The decision core of call detection: one observation in, one signal out. No clock of its own.
class MeetingDetector
{
public:
    static constexpr qint64 startAfterMs = 3000;
    static constexpr qint64 endAfterMs = 20000;
    static constexpr qint64 withdrawAfterMs = 6000;

    MeetingDetector(AutoRecordSetting setting, QSet<QString> ignoredApps)
        : setting(setting), ignoredApps(std::move(ignoredApps))
    {
    }

    AutoRecordSetting setting;
    QSet<QString> ignoredApps;

    void proposalResolved() { m_proposed.reset(); }
    MeetingSignal observe(const MeetingObservation &observation);

    std::optional<QString> proposed() const { return m_proposed; }
    bool isHandled(const QString &id) const { return m_handled.contains(id); }

private:
    qint64 msSinceLastSeen(const QString &id, const QDateTime &now) const;
    void forget(const QString &id);

    QHash<QString, QDateTime> m_firstSeen;
    QHash<QString, QDateTime> m_lastSeen;
    QSet<QString> m_handled;
    std::optional<QString> m_proposed;
};
