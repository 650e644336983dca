#pragma once

#include "projects/ProjectScreenContext.h"

#include "backend/AccountSession.h"
#include "design/NotificationCenter.h"
#include "platform/KeyedListModel.h"
#include "backend/projects/ProjectRecords.h"
#include "projects/WeeklyProgressSection.h"
#include "backend/projects/WeeklyWorkspaceRecords.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class NativeCancellation;

// One week of the Overview tab as its section draws it (texts and rows made by
// WeeklyProgressSection); `week` holds the section's values for QML.
struct WeeklyWeekRow
{
    QString key;
    QVariantMap week;

    bool operator==(const WeeklyWeekRow &) const = default;
};

class WeeklyWeekListModel : public KeyedListModel<WeeklyWeekRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Overview tab's view model makes it.")
public:
    explicit WeeklyWeekListModel(QObject *parent = nullptr);
};

// The Overview tab of a project: its weekly workspace, read from "api/project-workspace" and
// from the saved copy of the last plain read, polled while the server still reads a week's
// meetings, and the tab's own marks (open weeks, fully shown progress, the evidence shown).
// The polling loop is keyed by the session ids of the project's timeline: a change of them
// cancels the loop and starts a new one. Main thread only.
class ProjectWeeklyWorkspaceViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project screen makes it.")
    // Made by the project screen from its context (see ProjectDetailViewModel::weeklyWorkspace()).
    // The project's live row; a new row with other timeline sessions restarts the loop.
    Q_PROPERTY(ProjectRowData project READ project WRITE setProject NOTIFY projectChanged)
    Q_PROPERTY(QString taskKey READ taskKey NOTIFY projectChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    // What stands under the header: "weeks", "empty", "loading", "unavailable" or "".
    Q_PROPERTY(QString content READ content NOTIFY stateChanged)
    // The unavailable card asks the user to sign in rather than saying the server is away.
    Q_PROPERTY(bool unavailableSignIn READ unavailableSignIn NOTIFY stateChanged)
    Q_PROPERTY(WeeklyWeekListModel *weeks READ weeks CONSTANT)
    // The evidence sheet: shown while a group is held.
    Q_PROPERTY(bool hasEvidence READ hasEvidence NOTIFY evidenceChanged)
    Q_PROPERTY(QString evidenceTitle READ evidenceTitle NOTIFY evidenceChanged)
    Q_PROPERTY(QString evidenceDate READ evidenceDate NOTIFY evidenceChanged)
    // The passages with a quote: {details, quote}.
    Q_PROPERTY(QVariantList evidencePassages READ evidencePassages NOTIFY evidenceChanged)

public:
    // Takes the account and the stores from the project screen's context.
    ProjectScreenContext *context() const { return m_context; }
    void setContext(ProjectScreenContext *context);

    // Waits the given milliseconds, or less once the cancellation fires.
    using Sleeper = std::function<QCoro::Task<>(qint64 ms, std::shared_ptr<NativeCancellation> cancel)>;

    struct Dependencies
    {
        AccountSession *account = nullptr;
        NotificationCenter *notices = nullptr;
        // Timer-based when empty.
        Sleeper sleep;
        // The computer's time-zone id; QTimeZone::systemTimeZoneId() when empty.
        std::function<QString()> timeZoneId;
    };

    static constexpr qint64 pollPauseMs = 15'000;
    static constexpr int maxPolls = 12;
    static constexpr double readTimeoutSeconds = 15;
    static constexpr double actionTimeoutSeconds = 45;
    static inline const QString savedCopyPrefix = QStringLiteral("Showing the last saved copy. ");
    static inline const QString loadFailedText = QStringLiteral("Could not load weekly progress.");
    static inline const QString signedOutText = QStringLiteral("Sign in to sync your workspace.");

    explicit ProjectWeeklyWorkspaceViewModel(QObject *parent = nullptr);
    explicit ProjectWeeklyWorkspaceViewModel(Dependencies deps, QObject *parent = nullptr);
    // Cancels the keyed loop; a reload or retry already sent ends quietly.
    ~ProjectWeeklyWorkspaceViewModel() override;

    AccountSession *account() const { return m_account; }
    void setAccount(AccountSession *account);
    NotificationCenter *notices() const { return m_notices; }
    void setNotices(NotificationCenter *notices);
    ProjectRowData project() const { return m_project; }
    void setProject(const ProjectRowData &project);

    const std::optional<WeeklyWorkspaceResponse> &response() const { return m_response; }
    bool busy() const { return m_busy; }
    bool retrying() const { return m_retrying; }
    QString message() const { return m_message; }
    QString content() const;
    bool unavailableSignIn() const;
    WeeklyWeekListModel *weeks() { return &m_weeks; }

    // "project-workspace:<owner>:<project id>" (owner empty without a snapshot).
    QString weeklyCacheKey() const;
    // The session ids of the project's timeline rows joined with ",".
    QString taskKey() const { return taskKeyOf(m_project); }
    static QString taskKeyOf(const ProjectRowData &project);

    // ---- Operations ----
    // One read (no action) or one action; the reply, or a typed error with the sentence.
    QCoro::Task<WeeklyWorkspaceResponse> request(std::optional<QJsonObject> action = std::nullopt);
    // The saved copy first while nothing is shown, then a read; never throws.
    QCoro::Task<> reload();
    // Asks the server to read the failed meetings again; one at a time; never throws.
    QCoro::Task<> retry();
    // A reload, then up to 12 more 15 s apart while a week is still read without failures.
    // readFirst false: the reply on show is fresh, so the loop starts with its pause.
    QCoro::Task<> reloadWhileUpdating(std::shared_ptr<NativeCancellation> cancel, bool readFirst = true);

    // The tab came on screen: the keyed loop starts, unless one runs for the same key.
    Q_INVOKABLE void appear();
    // The tab left the screen: the keyed loop stops.
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void startReload();
    Q_INVOKABLE void startRetry();

    // ---- The tab's marks ----
    bool isWeekOpen(const QString &key) const;
    Q_INVOKABLE void setWeekOpen(const QString &key, bool open);
    Q_INVOKABLE void showAllProgress(const QString &key);
    // A tapped row: section "progress", "changes" or "next" and the row's position.
    Q_INVOKABLE void openEvidence(const QString &weekKey, const QString &section, int index);
    Q_INVOKABLE void closeEvidence();
    // "Open meeting": the sheet closes, then the meeting opens.
    Q_INVOKABLE void openEvidenceMeeting();
    const std::optional<WeeklyEvidenceGroup> &evidence() const { return m_evidence; }
    bool hasEvidence() const { return m_evidence.has_value(); }
    QString evidenceTitle() const { return m_evidence ? m_evidence->title : QString(); }
    QString evidenceDate() const { return m_evidence ? m_evidence->date : QString(); }
    QVariantList evidencePassages() const;

    // How many keyed loops have started (tests watch restarts).
    int loopsStarted() const { return m_loopsStarted; }

signals:
    void dependenciesChanged();
    void projectChanged();
    void stateChanged();
    void evidenceChanged();
    // A meeting of the project to open; seconds < 0: no place in its transcript.
    void openMeeting(const QString &sessionId, double seconds);

private:
    void startLoop(bool readFirst = true);
    void stopLoop();
    void setResponse(WeeklyWorkspaceResponse response);
    void publish();
    QString timeZone() const;
    bool hasUpdatingWeek() const;
    QVariantMap weekValues(const WeeklyProgressWeek &week, int offset) const;

    Dependencies m_deps;
    QPointer<AccountSession> m_account;
    QPointer<NotificationCenter> m_notices;
    ProjectRowData m_project;
    std::optional<WeeklyWorkspaceResponse> m_response;
    QString m_message;
    bool m_busy = false;
    bool m_retrying = false;
    QSet<QString> m_openWeeks;
    QSet<QString> m_allProgress;
    std::optional<WeeklyEvidenceGroup> m_evidence;
    WeeklyWeekListModel m_weeks;

    bool m_shown = false;
    QString m_loopKey;
    std::shared_ptr<NativeCancellation> m_loopCancel;
    int m_loopsStarted = 0;
    QPointer<ProjectScreenContext> m_context;
};
