/*
 * Recognises meeting applications and decides, from a series of observations, when to offer a
 * recording, take the offer back or report the end of a call. The lookups scan one fixed table,
 * whose order also sets which application is offered first. The detector keeps its state between
 * steps, so observations must come in time order. proposalResolved() must be called once a
 * proposal is answered, since no other is made while one is open.
 */
#include "MeetingDetection.h"

#include <QTimeZone>

namespace {

const QDateTime &distantPast()
{
    static const QDateTime past = QDateTime::fromSecsSinceEpoch(-62135596800LL, QTimeZone::utc());
    return past;
}

// The ids are also the keys in ignoredApps and in the observations, so renaming one breaks the
// match with stored values. Window classes are compared with case, which is why both "slack" and
// "Slack" are listed.
QList<MeetingApp> makeTable()
{
    const auto row = [](const char *id, const char *name, bool browser, MeetingAppMatch match) {
        return MeetingApp{QString::fromLatin1(id), QString::fromLatin1(name), browser, std::move(match)};
    };
    // Rows without a Linux client (the new and the classic Teams, the Webex Meetings app, Safari,
    // Arc) carry no match: Teams on Linux is a page in a browser, which the browser rows see.
    return {
        row("us.zoom.xos", "Zoom", false, {{"zoom", "zoom.real"}, {"us.zoom.Zoom"}, {"zoom"}}),
        row("com.microsoft.teams2", "Microsoft Teams", false, {}),
        row("com.microsoft.teams", "Microsoft Teams (classic)", false, {}),
        row("com.cisco.webexmeetingsapp", "Webex", false, {}),
        row("Cisco-Systems.Spark", "Webex App", false, {{"CiscoCollabHost"}, {}, {"CiscoCollabHost"}}),
        row("com.tinyspeck.slackmacgap", "Slack", false, {{"slack"}, {"com.slack.Slack"}, {"slack", "Slack"}}),
        row("com.google.Chrome", "Google Chrome", true,
            {{"chrome", "google-chrome", "google-chrome-stable"}, {"com.google.Chrome"}, {"google-chrome", "Google-chrome"}}),
        row("com.apple.Safari", "Safari", true, {}),
        row("com.microsoft.edgemac", "Microsoft Edge", true,
            {{"msedge", "microsoft-edge", "microsoft-edge-stable"}, {"com.microsoft.Edge"}, {"microsoft-edge", "Microsoft-edge"}}),
        row("company.thebrowser.Browser", "Arc", true, {}),
        row("com.brave.Browser", "Brave", true,
            {{"brave", "brave-browser"}, {"com.brave.Browser"}, {"brave-browser", "Brave-browser"}}),
        row("org.mozilla.firefox", "Firefox", true,
            {{"firefox", "firefox-esr", "firefox-bin"}, {"org.mozilla.firefox"}, {"firefox", "Firefox", "firefox-esr", "Firefox-esr"}}),
    };
}

} // namespace

const QList<MeetingApp> &MeetingApps::all()
{
    static const QList<MeetingApp> table = makeTable();
    return table;
}

std::optional<MeetingApp> MeetingApps::app(const QString &id)
{
    for (const MeetingApp &app : all()) {
        if (app.id == id)
            return app;
    }
    return std::nullopt;
}

std::optional<MeetingApp> MeetingApps::appForBundleID(const QString &bundleId)
{
    if (bundleId == QLatin1String("com.apple.WebKit.GPU"))
        return app(QStringLiteral("com.apple.Safari"));
    std::optional<MeetingApp> best;
    for (const MeetingApp &app : all()) {
        // The character after the prefix must be a dot: "com.google.Chrome.helper" belongs to
        // Chrome, while "com.microsoft.teams2" does not fall under "com.microsoft.teams". The size
        // test keeps at() within the string.
        const bool matches = bundleId == app.id
            || (bundleId.startsWith(app.id) && bundleId.size() > app.id.size() && bundleId.at(app.id.size()) == u'.');
        if (matches && (!best || app.id.size() > best->id.size()))
            best = app;
    }
    return best;
}

std::optional<MeetingApp> MeetingApps::appForProcess(const MeetingProcess &process)
{
    // A sandboxed process is known by its Flatpak id, whatever its binary is called inside.
    if (!process.flatpakId.isEmpty()) {
        for (const MeetingApp &app : all()) {
            if (app.onLinux.flatpakIds.contains(process.flatpakId))
                return app;
        }
        // An unknown Flatpak id ends the search, so a sandboxed binary that happens to be called
        // "zoom" is not taken for Zoom.
        return std::nullopt;
    }
    for (const MeetingApp &app : all()) {
        if (!process.binary.isEmpty() && app.onLinux.binaries.contains(process.binary))
            return app;
        if (!process.windowClass.isEmpty() && app.onLinux.windowClasses.contains(process.windowClass))
            return app;
        if (!process.windowInstance.isEmpty() && app.onLinux.windowClasses.contains(process.windowInstance))
            return app;
    }
    return std::nullopt;
}

bool MeetingApps::showsMeeting(const MeetingApp &app, const QStringList &windowTitles)
{
    if (app.isBrowser) {
        // Compared with lower-cased titles, so every marker must itself be lower case. "Meet -
        // Standup" becomes "meet - standup" and contains the first marker.
        static const QStringList markers = {
            QStringLiteral("meet - "), QStringLiteral("meet \u2013 "), QStringLiteral("google meet"),
            QStringLiteral("microsoft teams"), QStringLiteral("zoom"), QStringLiteral("webex"),
            QStringLiteral("whereby"), QStringLiteral("jitsi meet"),
        };
        for (const QString &title : windowTitles) {
            const QString lower = title.toLower();
            for (const QString &marker : markers) {
                if (lower.contains(marker))
                    return true;
            }
        }
        return false;
    }
    if (app.id == QLatin1String("us.zoom.xos")) {
        for (const QString &title : windowTitles) {
            if (title == QLatin1String("Zoom Meeting") || title.startsWith(QLatin1String("Zoom Webinar")))
                return true;
        }
    }
    return false;
}

QString AutoRecordSettings::rawValue(AutoRecordSetting setting)
{
    switch (setting) {
    case AutoRecordSetting::ask:
        return QStringLiteral("ask");
    case AutoRecordSetting::calendarMeetings:
        return QStringLiteral("calendarMeetings");
    case AutoRecordSetting::always:
        return QStringLiteral("always");
    }
    return QStringLiteral("ask");
}

std::optional<AutoRecordSetting> AutoRecordSettings::fromRawValue(const QString &raw)
{
    // Reverses rawValue() by trying each listed case, so a new setting missing from allCases()
    // could be stored but not read back.
    for (AutoRecordSetting setting : allCases()) {
        if (rawValue(setting) == raw)
            return setting;
    }
    return std::nullopt;
}

QList<AutoRecordSetting> AutoRecordSettings::allCases()
{
    return {AutoRecordSetting::ask, AutoRecordSetting::calendarMeetings, AutoRecordSetting::always};
}

qint64 MeetingDetector::msSinceLastSeen(const QString &id, const QDateTime &now) const
{
    // An id with no entry is measured from distantPast(), so it counts as gone for longer than any
    // limit used here.
    return m_lastSeen.value(id, distantPast()).msecsTo(now);
}

// After this the application counts as new and must be present for startAfterMs again before it is
// proposed. m_proposed is left alone, so a withdrawal clears it separately.
void MeetingDetector::forget(const QString &id)
{
    m_handled.remove(id);
    m_firstSeen.remove(id);
    m_lastSeen.remove(id);
}

// Returns at the first signal found, so the order sets priority: an ended recording call, then a
// withdrawal, then a proposal.
MeetingSignal MeetingDetector::observe(const MeetingObservation &o)
{
    QSet<QString> browsers;
    for (const MeetingApp &app : MeetingApps::all()) {
        if (app.isBrowser)
            browsers.insert(app.id);
    }

    // Meeting windows of native applications keep a known call present while its microphone is
    // released; they never make a new application present.
    QSet<QString> active = o.microphoneApps;
    for (const QString &id : o.meetingWindowApps) {
        if (!browsers.contains(id) && (m_handled.contains(id) || o.recordingForApp == id))
            active.insert(id);
    }

    for (const QString &id : std::as_const(active)) {
        if (!m_firstSeen.contains(id))
            m_firstSeen.insert(id, o.now);
        m_lastSeen.insert(id, o.now);
    }

    if (o.recordingForApp) {
        const QString r = *o.recordingForApp;
        // Seen last at 10:00:00, the call is still held at 10:00:19 and ends at 10:00:20. As the
        // entry is then forgotten, the signal repeats on each step while recordingForApp names the
        // absent application.
        if (!active.contains(r) && msSinceLastSeen(r, o.now) >= endAfterMs) {
            forget(r);
            if (auto app = MeetingApps::app(r))
                return MeetingSignal::callEnded(*app);
        }
    }

    if (m_proposed) {
        const QString p = *m_proposed;
        // An open proposal goes after 6 seconds of absence, sooner than the 20 a recording gets.
        // Forgetting the application lets it be proposed afresh if it returns.
        if (!active.contains(p) && msSinceLastSeen(p, o.now) >= withdrawAfterMs) {
            m_proposed.reset();
            forget(p);
            return MeetingSignal::withdraw();
        }
    }

    // Works on a copy because forget() changes m_handled during the loop. A call whose proposal
    // was already answered stays handled until it has been gone for 20 seconds, so a short break
    // does not bring a second proposal.
    const QSet<QString> handled = m_handled;
    for (const QString &h : handled) {
        if (h == m_proposed || h == o.recordingForApp || active.contains(h))
            continue;
        if (msSinceLastSeen(h, o.now) >= endAfterMs)
            forget(h);
    }

    // An application not yet handled must be present in consecutive steps.
    const QList<QString> counting = m_firstSeen.keys();
    // One missed step restarts the count: present at 0 and 2 seconds, missing at 3 and back at 4,
    // an application is ready at 7 at the earliest.
    for (const QString &f : counting) {
        if (!m_handled.contains(f) && !active.contains(f))
            m_firstSeen.remove(f);
    }

    QList<MeetingApp> ready;
    for (const MeetingApp &app : MeetingApps::all()) {
        if (!o.microphoneApps.contains(app.id) || m_handled.contains(app.id) || ignoredApps.contains(app.id))
            continue;
        if (m_firstSeen.value(app.id, o.now).msecsTo(o.now) >= startAfterMs)
            ready.append(app);
    }

    // Marked as handled without a proposal, so a call already running when the recording stops is
    // not offered afterwards.
    if (o.isRecording) {
        for (const MeetingApp &app : std::as_const(ready))
            m_handled.insert(app.id);
        return MeetingSignal::none();
    }
    if (m_proposed)
        return MeetingSignal::none();

    for (const MeetingApp &app : std::as_const(ready)) {
        // A browser on the microphone needs a calendar meeting or a call title to be confirmed; a
        // native application does not. With titles unreadable an unconfirmed browser is still
        // proposed, but with startsByItself false even under always.
        const bool confirmed = !(app.isBrowser && !o.calendarMeeting && !o.meetingWindowApps.contains(app.id));
        if (!confirmed && o.windowTitlesReadable)
            continue; // stays ready; looked at again next step
        bool startsByItself = false;
        switch (setting) {
        case AutoRecordSetting::ask:
            startsByItself = false;
            break;
        case AutoRecordSetting::calendarMeetings:
            startsByItself = o.calendarMeeting.has_value();
            break;
        case AutoRecordSetting::always:
            startsByItself = confirmed;
            break;
        }
        m_handled.insert(app.id);
        m_proposed = app.id;
        return MeetingSignal::propose(
            MeetingCandidate{app, o.calendarMeeting ? o.calendarMeeting->title : QString(), startsByItself});
    }
    return MeetingSignal::none();
}
