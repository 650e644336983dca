#pragma once

#include "platform/FileChooser.h"
#include "services/CaptureEntry.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/sessions/SessionsClient.h"
#include "backend/stores/SessionRowData.h"
#include "recorder/NativeCaptureAction.h"
#include "sessions/SessionSectionRowsModel.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AccountSession;
class Clock;
class MacSessionDelete;
class NativeSessionStore;
class RecentActivityStore;

// The sessions page: the account's sessions under "Today" and "Earlier", narrowed by type and
// by a search, with counts over the whole list; the action sheet of one session (rename, share,
// delete, remove from my list) and its confirmation; adding a session by recording or by
// importing a file. Rows are kept per session and rebuilt only when the list, the account or
// the day changes, so a keystroke or a filter change only filters. Main thread only.
class SessionsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for the page by the application's screens.")
    Q_PROPERTY(bool isRootTab READ isRootTab CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(TypeFilter typeFilter READ typeFilter WRITE setTypeFilter NOTIFY searchChanged)
    // Both sections' rows as one list; empty unless the page shows its sections.
    Q_PROPERTY(SessionSectionRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(int todayCount READ todayCount NOTIFY listChanged)
    Q_PROPERTY(int lectureCount READ lectureCount NOTIFY listChanged)
    Q_PROPERTY(int meetingCount READ meetingCount NOTIFY listChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY listChanged)
    Q_PROPERTY(bool isLoadingList READ isLoadingList NOTIFY listChanged)
    Q_PROPERTY(ContentState contentState READ contentState NOTIFY listChanged)
    Q_PROPERTY(bool showsTodaySection READ showsTodaySection NOTIFY listChanged)
    Q_PROPERTY(bool showsEarlierSection READ showsEarlierSection NOTIFY listChanged)
    // The shared capture entry (purpose sheet, file import, status line); a confirmed "record"
    // starts the desktop recorder.
    Q_PROPERTY(CaptureEntry *capture READ capture CONSTANT)
    // The action sheet, shown while hasActionSession.
    Q_PROPERTY(bool hasActionSession READ hasActionSession NOTIFY actionChanged)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY actionChanged)
    Q_PROPERTY(QString actionMetaText READ actionMetaText NOTIFY actionChanged)
    Q_PROPERTY(bool actionIsShared READ actionIsShared NOTIFY actionChanged)
    Q_PROPERTY(SessionActionMode actionMode READ actionMode NOTIFY actionChanged)
    Q_PROPERTY(QString renameTitle READ renameTitle WRITE setRenameTitle NOTIFY actionChanged)
    Q_PROPERTY(QString shareEmail READ shareEmail WRITE setShareEmail NOTIFY actionChanged)
    Q_PROPERTY(QString actionMessage READ actionMessage NOTIFY actionChanged)
    Q_PROPERTY(bool isSessionActionBusy READ isSessionActionBusy NOTIFY actionChanged)
    Q_PROPERTY(bool canManageAction READ canManageAction NOTIFY actionChanged)
    Q_PROPERTY(bool canRemoveAction READ canRemoveAction NOTIFY actionChanged)
    // The delete or removal confirmation, shown while hasPendingDelete.
    Q_PROPERTY(bool hasPendingDelete READ hasPendingDelete NOTIFY actionChanged)
    Q_PROPERTY(QString pendingDeleteTitle READ pendingDeleteTitle NOTIFY actionChanged)
    Q_PROPERTY(QString pendingDeleteMessage READ pendingDeleteMessage NOTIFY actionChanged)
    Q_PROPERTY(QString pendingDeleteButton READ pendingDeleteButton NOTIFY actionChanged)
public:
    // The type filter of the page.
    enum class TypeFilter { All, Lectures, Meetings };
    Q_ENUM(TypeFilter)
    // What the page shows under its header.
    enum class ContentState { Loading, SignedOut, NoMatch, Sections };
    Q_ENUM(ContentState)
    // The action sheet's face.
    enum class SessionActionMode { Menu, Rename, Share };
    Q_ENUM(SessionActionMode)

    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeSessionStore *sessions = nullptr;
        MacSessionDelete *sessionDelete = nullptr;
        RecentActivityStore *recent = nullptr;
        Clock *clock = nullptr; // the shared clock when none
        // The desktop recorder's start; it starts or refuses by itself.
        std::function<void(NativeCapturePurpose)> startRecording;
        // The account's sessions client; one over `account` when none is given.
        SessionsClient *client = nullptr;
        // The client's calls unless replaced.
        std::function<QCoro::Task<NativeSessionRecord>(QString id, QString title)> renameSession;
        std::function<QCoro::Task<QString>(NativeSessionRecord record, QString email)> shareSession;
        TovrinNativeCaptureAPI::BeginCapture beginCapture;
        TovrinNativeCaptureAPI::MediaDuration mediaDurationMs;
    };

    static constexpr const char *sharedNotice =
        "Shared sessions can be opened here, but only the owner can rename, share, or delete them.";

    SessionsViewModel(bool isRootTab, Dependencies deps, QObject *parent = nullptr);
    ~SessionsViewModel() override;

    // ---- List rules ------------------------------------------------------------------------
    // Compatibility-decomposed, marks dropped, lower-cased in the user's locale, trimmed.
    static QString searchKey(const QString &text);
    // The thirteen searchable parts of a record joined by single spaces (not yet folded).
    static QString searchableText(const NativeSessionRecord &record);
    // The query's pieces: split at the space character only, empty pieces dropped, as UTF-8
    // (a piece occurs in a text exactly when its UTF-8 bytes occur in the text's).
    static QList<QByteArray> queryPieces(const QString &query);
    // Every piece occurs in the folded text (UTF-8).
    static bool matchesQuery(const QByteArray &foldedText, const QList<QByteArray> &pieces);
    bool matchesSearch(const NativeSessionRecord &record) const;
    QList<SessionRowData> visibleRows(bool isToday) const;
    SessionRowData sessionRowData(const NativeSessionRecord &record) const;
    int lectureCount() const { return m_lectureCount; }
    int meetingCount() const { return m_meetingCount; }
    // Owner tests.
    std::optional<NativeSessionRecord> record(const std::optional<SessionRowData> &row) const;
    bool canManage(const std::optional<SessionRowData> &row) const;
    bool canManage(const NativeSessionRecord &record) const;
    bool canRemove(const std::optional<SessionRowData> &row) const;

    // ---- Page state ------------------------------------------------------------------------
    bool isRootTab() const { return m_isRootTab; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    TypeFilter typeFilter() const { return m_typeFilter; }
    void setTypeFilter(TypeFilter filter);
    // The filter's raw value ("all", "lectures", "meetings"); an unknown one changes nothing.
    QString typeFilterText() const;
    void setTypeFilterText(const QString &raw);
    SessionSectionRowsModel *rows() { return &m_rows; }
    // The rows the search and the filter leave in each section.
    int todayCount() const { return int(m_listedToday.size()); }
    int earlierCount() const { return int(m_listedEarlier.size()); }
    bool signedIn() const;
    bool isLoadingList() const;
    ContentState contentState() const;
    bool showsTodaySection() const;
    bool showsEarlierSection() const { return !m_listedEarlier.isEmpty(); }

    // Restores the cached list at once, then synchronises (each time the page is shown).
    Q_INVOKABLE void appear();
    // Restore, renewal when due, restore, unforced reload.
    QCoro::Task<> syncSessionsFromAccount();
    // The user opened a row: the visit is recorded and sessionOpened asks for its screen.
    Q_INVOKABLE void openSession(const QString &id);

    // ---- Session actions -------------------------------------------------------------------
    Q_INVOKABLE void presentSessionActions(const QString &id);
    void presentSessionActions(const SessionRowData &row);
    Q_INVOKABLE void closeSessionActions();
    Q_INVOKABLE void showRename();
    Q_INVOKABLE void showShare();
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void submitRename();
    Q_INVOKABLE void submitShare();
    QCoro::Task<> renameActionSession();
    QCoro::Task<> shareActionSession();
    QCoro::Task<> deleteSession(std::optional<SessionRowData> row);
    void closeSessionActionsAfterMutation();

    const std::optional<SessionRowData> &actionSession() const { return m_actionSession; }
    bool hasActionSession() const { return m_actionSession.has_value(); }
    QString actionTitle() const { return m_actionSession ? m_actionSession->title : QString(); }
    QString actionMetaText() const;
    bool actionIsShared() const { return m_actionSession && m_actionSession->isShared; }
    SessionActionMode actionMode() const { return m_actionMode; }
    QString renameTitle() const { return m_renameTitle; }
    void setRenameTitle(const QString &title);
    QString shareEmail() const { return m_shareEmail; }
    void setShareEmail(const QString &email);
    QString actionMessage() const { return m_actionMessage; }
    bool isSessionActionBusy() const { return m_isSessionActionBusy; }
    bool canManageAction() const { return canManage(m_actionSession); }
    bool canRemoveAction() const { return canRemove(m_actionSession); }
    bool hasPendingDelete() const { return m_pendingDeleteSession.has_value(); }
    QString pendingDeleteTitle() const;
    QString pendingDeleteMessage() const;
    QString pendingDeleteButton() const;

    // ---- Adding a session ------------------------------------------------------------------
    CaptureEntry *capture() const { return m_entry; }

signals:
    void searchChanged();
    void listChanged();
    void actionChanged();
    // Open the session screen of this session.
    void sessionOpened(const QString &id, const QString &title);
    // Bring the home screen's home tab forward (the home tab variant only).
    void homeTabRequested();

private:
    // The searchable parts as a record held them when they were folded.
    struct SearchSource
    {
        QString title, preview;
        CompactText transcript;
        QString startHere, followUp, audioName, source;
        QStringList summary, deadlines, decisions, unresolvedQuestions, topics;
        QList<NativeInsightAction> actions;
        static SearchSource of(const NativeSessionRecord &record);
        bool sameAs(const SearchSource &other) const;
    };
    struct Entry
    {
        QByteArray folded; // searchKey of searchableText in UTF-8, folded once per text
        SessionListedRow row; // made again only when its record, the day or the account changes
        bool today = false;
        bool lecture = false;
    };

    void rebuildEntries();
    void refreshRows();
    // Which entries the query matches, searching again only what the last query leaves open.
    void updateMatches();
    QList<SessionListedRow> listedRows(bool isToday) const;
    // The rows model lists the sections while the page shows them.
    void showRows();
    void openCompletedCapture(const NativeCaptureResult &result);
    void setActionMessage(const QString &message);
    void setBusy(bool busy);
    QDateTime now() const;
    const NativeSessionRecord *storeRecord(const QString &id) const;

    bool m_isRootTab;
    Dependencies m_deps;
    std::unique_ptr<SessionsClient> m_ownClient;
    SessionSectionRowsModel m_rows;
    QList<SessionListedRow> m_listedToday;
    QList<SessionListedRow> m_listedEarlier;
    QList<Entry> m_entries;
    QHash<QString, std::pair<SearchSource, QByteArray>> m_folds; // id -> (parts, folded)
    bool m_entriesDirty = true;
    bool m_rowsReusable = false; // only the list changed: unchanged sessions keep their rows
    QDate m_entriesDay;
    int m_lectureCount = 0;
    int m_meetingCount = 0;

    QString m_searchText;
    QString m_query;
    QList<QByteArray> m_queryPieces;
    QList<bool> m_matches; // per entry: the query's pieces all occur in its folded text
    std::optional<QList<QByteArray>> m_matchedPieces; // the pieces m_matches was made for
    TypeFilter m_typeFilter = TypeFilter::All;
    bool m_didRequestInitialSync = false;

    std::optional<SessionRowData> m_actionSession;
    SessionActionMode m_actionMode = SessionActionMode::Menu;
    QString m_renameTitle;
    QString m_shareEmail;
    QString m_actionMessage;
    bool m_isSessionActionBusy = false;
    std::optional<SessionRowData> m_pendingDeleteSession;

    CaptureEntry *m_entry = nullptr;
};

using SessionTypeFilter = SessionsViewModel::TypeFilter;
QString sessionTypeFilterRawValue(SessionTypeFilter filter);
std::optional<SessionTypeFilter> sessionTypeFilterFromRawValue(const QString &raw);

