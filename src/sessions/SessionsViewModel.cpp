/*
 * Turns the session store's records into the rows of the sessions page, filtered by type and
 * search text, and carries out the actions on one session. A change of store, account, query or
 * filter goes through refreshRows(), which rebuilds the entries, marks the matches, picks the two
 * sections' rows and emits listChanged, on which showRows() fills the list model. That order
 * matters, because the matches are indexed by position in the entries. The action methods share
 * one sheet state, published by actionChanged, and do their slow work in coroutines that hold a
 * busy flag.
 */
#include "sessions/SessionsViewModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "services/RecentActivityStore.h"
#include "sessions/MacSessionDelete.h"

#include <algorithm>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

QString sessionTypeFilterRawValue(SessionTypeFilter filter)
{
    switch (filter) {
    case SessionTypeFilter::Lectures:
        return u"lectures"_s;
    case SessionTypeFilter::Meetings:
        return u"meetings"_s;
    // There is no default case, so a compiler can warn when a new filter is left out.
    case SessionTypeFilter::All:
        break;
    }
    return u"all"_s;
}

std::optional<SessionTypeFilter> sessionTypeFilterFromRawValue(const QString &raw)
{
    // The match is exact: "Lectures" or an empty text gives no filter, and setTypeFilterText()
    // then keeps the current one.
    if (raw == u"all"_s)
        return SessionTypeFilter::All;
    if (raw == u"lectures"_s)
        return SessionTypeFilter::Lectures;
    if (raw == u"meetings"_s)
        return SessionTypeFilter::Meetings;
    return std::nullopt;
}

SessionsViewModel::SessionsViewModel(bool isRootTab, Dependencies deps, QObject *parent)
    : QObject(parent), m_isRootTab(isRootTab), m_deps(std::move(deps))
{
    // First, so the rows are in place before anything else hears of the change.
    connect(this, &SessionsViewModel::listChanged, this, &SessionsViewModel::showRows);
    // Missing dependencies are filled in from here on. The client comes before the rename and
    // share calls, because their defaults capture its pointer.
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    if (!m_deps.client) {
        // m_ownClient owns the client made here; m_deps.client is a plain pointer in either case.
        m_ownClient = std::make_unique<SessionsClient>(m_deps.account);
        m_deps.client = m_ownClient.get();
    }
    if (!m_deps.renameSession)
        m_deps.renameSession = [client = m_deps.client](QString id, QString title) {
            return client->renameSession(id, title);
        };
    if (!m_deps.shareSession)
        m_deps.shareSession = [client = m_deps.client](NativeSessionRecord record, QString email) {
            return client->shareSession(record, email);
        };
    CaptureEntry::Dependencies entry;
    entry.account = m_deps.account;
    entry.sessions = m_deps.sessions;
    entry.record = [this](NativeCapturePurpose purpose) {
        if (m_deps.startRecording)
            m_deps.startRecording(purpose);
        // Only the root tab asks for the home tab; a pushed page just starts the recording.
        if (m_isRootTab)
            emit homeTabRequested();
    };
    entry.beginCapture = m_deps.beginCapture;
    entry.mediaDurationMs = m_deps.mediaDurationMs;
    m_entry = new CaptureEntry(std::move(entry), this);
    connect(m_entry, &CaptureEntry::captureCompleted, this, &SessionsViewModel::openCompletedCapture);
    if (m_deps.sessions) {
        connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, this, [this] {
            // Rows may be kept only if nothing else had made them stale already. After an account
            // change isShared can differ although the record is the same, and comparing records
            // would not show it.
            m_rowsReusable = !m_entriesDirty;
            m_entriesDirty = true;
            refreshRows();
        });
        connect(m_deps.sessions, &NativeSessionStore::isLoadingChanged, this, &SessionsViewModel::listChanged);
    }
    if (m_deps.account) {
        connect(m_deps.account, &AccountSession::changed, this, [this] {
            m_entriesDirty = true; // who owns what changed
            refreshRows();
            // Not tied to the page: the store hears the new account whatever the page does.
            Tasks::launch(syncSessionsFromAccount(), m_deps.sessions);
        });
    }
    // The connections above report later changes only, so the sessions already in the store are
    // listed here.
    refreshRows();
}

SessionsViewModel::~SessionsViewModel() = default;

// ---- List rules ----------------------------------------------------------------------------

QString SessionsViewModel::searchKey(const QString &text)
{
    // Plain ASCII has no accents or compatibility forms, so it skips the costly normalization.
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    }
    QString folded;
    if (plain) {
        folded = text;
    } else {
        // The decomposition splits a letter from its accent, and the loop drops the accent:
        // "Résumé" ends as "resume". Compatibility forms open up too, so the single character "ﬁ"
        // becomes "fi".
        const QString decomposed = text.normalized(QString::NormalizationForm_KD);
        folded.reserve(decomposed.size());
        for (const QChar c : decomposed) {
            const QChar::Category category = c.category();
            if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
                || category == QChar::Mark_Enclosing)
                continue;
            folded.append(c);
        }
    }
    // Texts and queries must both be folded here, or they would not compare. The lower case
    // follows the default locale.
    return QLocale().toLower(folded).trimmed();
}

QString SessionsViewModel::searchableText(const NativeSessionRecord &r)
{
    // The space between fields keeps a query piece, which holds no space itself, from matching
    // across two of them. A field added here must also go into SearchSource, or a change to it
    // would leave an old folded text in use.
    QStringList parts{r.title,     r.preview,  r.transcript.toString(), r.startHere,
                      r.followUp,  r.audioName, r.source,     r.summary.join(u' '),
                      r.deadlines.join(u' '), r.decisions.join(u' '), r.unresolvedQuestions.join(u' '),
                      r.topics.join(u' ')};
    QStringList actions;
    actions.reserve(r.actions.size());
    for (const NativeInsightAction &a : r.actions)
        actions.append(QStringList{a.title, a.summary, a.owner, a.priority, a.category, a.status, a.nextStep, a.why,
                                   a.evidence}
                           .join(u' '));
    parts.append(actions.join(u' '));
    return parts.join(u' ');
}

QList<QByteArray> SessionsViewModel::queryPieces(const QString &query)
{
    // "plan  q3" gives "plan" and "q3". An empty query gives no pieces, which matchesQuery() takes
    // as a match for everything.
    QList<QByteArray> pieces;
    // Only the space character separates pieces; other white space belongs to a piece.
    for (const QStringView piece : QStringView(query).split(u' ', Qt::SkipEmptyParts))
        pieces.append(piece.toUtf8());
    return pieces;
}

bool SessionsViewModel::matchesQuery(const QByteArray &foldedText, const QList<QByteArray> &pieces)
{
    // Every piece must occur, in any order and also inside words. Comparing bytes is enough, as a
    // UTF-8 character cannot match in the middle of another one.
    for (const QByteArray &piece : pieces) {
        if (!memmem(foldedText.constData(), size_t(foldedText.size()), piece.constData(), size_t(piece.size())))
            return false;
    }
    return true;
}

bool SessionsViewModel::matchesSearch(const NativeSessionRecord &record) const
{
    // Folds the record afresh on each call; the list itself uses the texts kept in the entries
    // through updateMatches().
    if (m_queryPieces.isEmpty())
        return true;
    return matchesQuery(searchKey(searchableText(record)).toUtf8(), m_queryPieces);
}

SessionsViewModel::SearchSource SessionsViewModel::SearchSource::of(const NativeSessionRecord &r)
{
    // The values are given by position, so their order must stay that of the struct's members.
    return {r.title,   r.preview,   r.transcript, r.startHere,           r.followUp, r.audioName, r.source,
            r.summary, r.deadlines, r.decisions,  r.unresolvedQuestions, r.topics,   r.actions};
}

bool SessionsViewModel::SearchSource::sameAs(const SearchSource &o) const
{
    // A transcript kept from the last list is the same text without reading it.
    const bool sameTranscript = transcript.isSharedWith(o.transcript) || transcript == o.transcript;
    // Each field that searchableText() reads must be compared, since rebuildEntries() reuses the
    // folded text on this answer alone.
    return sameTranscript && title == o.title && preview == o.preview && startHere == o.startHere
        && followUp == o.followUp && audioName == o.audioName && source == o.source && summary == o.summary
        && deadlines == o.deadlines && decisions == o.decisions && unresolvedQuestions == o.unresolvedQuestions
        && topics == o.topics && actions == o.actions;
}

SessionRowData SessionsViewModel::sessionRowData(const NativeSessionRecord &record) const
{
    SessionRowData row;
    row.id = record.id;
    // Only the shown title is trimmed or replaced; the record kept in the row still has the
    // original, which the rename field starts from.
    const QString title = record.title.trimmed();
    row.title = title.isEmpty() ? u"Untitled meeting"_s : title;
    const auto length = record.displayDurationMs();
    row.duration = length ? NativeSessionRecord::formatDuration(*length) : QString();
    const QString created = record.createdAt.trimmed();
    // The creation time is shown; the time of the event steps in only when that is blank.
    row.time = NativeSessionRecord::formatTime(created.isEmpty() ? record.occurredAt : created, now());
    row.status = record.status(now());
    row.isShared = !canManage(record);
    // With the whole record in the row, record() can answer without the store, and
    // rebuildEntries() can tell whether anything changed.
    row.nativeSession = record;
    return row;
}

QList<SessionRowData> SessionsViewModel::visibleRows(bool isToday) const
{
    QList<SessionRowData> rows;
    for (const SessionListedRow &row : listedRows(isToday))
        rows.append(*row);
    return rows;
}

QList<SessionListedRow> SessionsViewModel::listedRows(bool isToday) const
{
    QList<SessionListedRow> rows;
    for (const Entry &e : m_entries) {
        if (e.today != isToday)
            continue;
        // The filter "All" passes both type tests.
        if (m_typeFilter == SessionTypeFilter::Lectures && !e.lecture)
            continue;
        if (m_typeFilter == SessionTypeFilter::Meetings && e.lecture)
            continue;
        // The distance from the start of the list is the entry's position: 2 for the third entry.
        // This needs the loop to go by reference over the list itself, and m_matches to be as long
        // as m_entries.
        if (!m_matches.at(&e - m_entries.constData()))
            continue;
        rows.append(e.row);
    }
    return rows;
}

const NativeSessionRecord *SessionsViewModel::storeRecord(const QString &id) const
{
    return m_deps.sessions ? m_deps.sessions->session(id) : nullptr;
}

std::optional<NativeSessionRecord> SessionsViewModel::record(const std::optional<SessionRowData> &row) const
{
    if (!row)
        return std::nullopt;
    // The row's own copy comes first, so an action still works on a session that has left the
    // store since.
    if (row->nativeSession)
        return row->nativeSession;
    if (const NativeSessionRecord *found = storeRecord(row->id))
        return *found;
    return std::nullopt;
}

bool SessionsViewModel::canManage(const NativeSessionRecord &record) const
{
    // This one test stands for all the owner's rights on the page: renaming, sharing and deleting.
    return MacSessionDelete::canDelete(record, m_deps.account ? m_deps.account->userId() : QString());
}

bool SessionsViewModel::canManage(const std::optional<SessionRowData> &row) const
{
    const auto found = record(row);
    return found && canManage(*found);
}

bool SessionsViewModel::canRemove(const std::optional<SessionRowData> &row) const
{
    const auto found = record(row);
    return found && MacSessionDelete::canLeaveShare(*found, m_deps.account ? m_deps.account->userId() : QString());
}

void SessionsViewModel::rebuildEntries()
{
    // Midnight makes the entries stale as well, because their section and their time text depend
    // on the local day. It is noticed at the next refresh.
    const QDate today = now().toLocalTime().date();
    if (!m_entriesDirty && m_entriesDay == today)
        return;
    // Rows made for the same record, day and account stay as they are.
    QHash<QString, Entry> previous;
    // Entries are kept only after a store change on the same day; otherwise this map stays empty
    // and every row is made anew.
    if (m_rowsReusable && m_entriesDay == today) {
        previous.reserve(m_entries.size());
        for (Entry &e : m_entries)
            previous.insert(e.row->id, std::move(e));
    }
    m_rowsReusable = false;
    m_entriesDirty = false;
    m_entriesDay = today;
    // The matches belong to positions in the old list, so the next updateMatches() must search in
    // full.
    m_matchedPieces.reset();
    m_entries.clear();
    m_lectureCount = 0;
    m_meetingCount = 0;
    if (!m_deps.sessions)
        return;
    const QList<NativeSessionRecord> &sessions = m_deps.sessions->sessions();
    m_entries.reserve(sessions.size());
    // Filled from nothing instead of changing m_folds, so the texts of sessions that left the
    // store go with the old map.
    QHash<QString, std::pair<SearchSource, QByteArray>> folds;
    folds.reserve(sessions.size());
    for (const NativeSessionRecord &record : sessions) {
        const auto kept = previous.find(record.id);
        // A kept row is the same shared object, which lets the list model see by its pointer that
        // nothing changed.
        if (kept != previous.end() && kept->row->nativeSession && *kept->row->nativeSession == record) {
            (kept->lecture ? m_lectureCount : m_meetingCount) += 1;
            // Carried over by hand, as this branch skips the code below; otherwise the next
            // rebuild would fold the text again.
            folds.insert(record.id, m_folds.value(record.id));
            m_entries.append(std::move(*kept));
            // Its entry has just been moved away, so a repeated id must not find it.
            previous.erase(kept);
            continue;
        }
        Entry e;
        e.lecture = record.isLecture();
        (e.lecture ? m_lectureCount : m_meetingCount) += 1;
        const QString &dayText = record.createdAt.isEmpty() ? record.occurredAt : record.createdAt;
        // The days are compared in local time: at UTC+2, a session made at 22:30 UTC yesterday
        // began at 00:30 today and counts as today. A date that cannot be read leaves the entry's
        // default.
        if (const auto when = NativeSessionRecord::date(dayText))
            e.today = when->toLocalTime().date() == today;
        // A text folds again only when it changed since the last list.
        SearchSource source = SearchSource::of(record);
        const auto known = m_folds.constFind(record.id);
        if (known != m_folds.cend() && known->first.sameAs(source))
            e.folded = known->second;
        else
            e.folded = searchKey(searchableText(record)).toUtf8();
        // The source is moved only here, after the comparison above has read it.
        folds.insert(record.id, {std::move(source), e.folded});
        e.row = std::make_shared<const SessionRowData>(sessionRowData(record));
        m_entries.append(std::move(e));
    }
    m_folds = std::move(folds);
}

void SessionsViewModel::updateMatches()
{
    // A query that only narrows the last one (each piece of the last is part of a piece of the
    // new) can match only the sessions that matched it, and those need only the pieces they
    // were not searched for.
    QList<QByteArray> pieces = m_queryPieces;
    bool narrows = m_matchedPieces.has_value() && m_matches.size() == m_entries.size();
    if (narrows) {
        for (const QByteArray &old : std::as_const(*m_matchedPieces)) {
            // From "not" to "note" narrows, since "note" contains "not"; from "note" to "not" does
            // not, and all entries are searched again. After an empty query there is no old piece
            // to fail, so that narrows too.
            const bool within = std::any_of(m_queryPieces.cbegin(), m_queryPieces.cend(),
                                            [&](const QByteArray &piece) { return piece.contains(old); });
            if (!within) {
                narrows = false;
                break;
            }
        }
    }
    if (narrows) {
        // From "team" to "team pl" only "pl" is left to look for, and only in the entries still
        // marked. With an unchanged query, as after a new type filter, nothing is left and the
        // marks stay.
        pieces.removeIf([this](const QByteArray &piece) { return m_matchedPieces->contains(piece); });
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (m_matches.at(i))
                m_matches[i] = matchesQuery(m_entries.at(i).folded, pieces);
    } else {
        // The marks get the length of the new list first, as both the loop and listedRows() use
        // entry positions.
        m_matches.resize(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_matches[i] = matchesQuery(m_entries.at(i).folded, pieces);
    }
    m_matchedPieces = m_queryPieces;
}

void SessionsViewModel::refreshRows()
{
    rebuildEntries();
    updateMatches();
    // Kept as members so that the page state and the list model are worked out from the same rows.
    m_listedToday = listedRows(true);
    m_listedEarlier = listedRows(false);
    emit listChanged();
}

// ---- Page state ----------------------------------------------------------------------------

QDateTime SessionsViewModel::now() const
{
    return m_deps.clock->now();
}

bool SessionsViewModel::signedIn() const
{
    return m_deps.account && m_deps.account->isSignedIn();
}

bool SessionsViewModel::isLoadingList() const
{
    const bool empty = !m_deps.sessions || m_deps.sessions->sessions().isEmpty();
    const bool loading = m_deps.sessions && m_deps.sessions->isLoading();
    // Before the first sync is asked for, an empty list counts as loading, so the page does not
    // look empty too early. Once there are sessions, a reload goes on behind them.
    return signedIn() && empty && (!m_didRequestInitialSync || loading);
}

SessionsViewModel::ContentState SessionsViewModel::contentState() const
{
    if (isLoadingList())
        return ContentState::Loading;
    if (!signedIn())
        return ContentState::SignedOut;
    // Only a search can lead to this state. A type filter that hides every session still shows the
    // sections.
    if (!m_queryPieces.isEmpty() && m_listedToday.isEmpty() && m_listedEarlier.isEmpty())
        return ContentState::NoMatch;
    return ContentState::Sections;
}

void SessionsViewModel::showRows()
{
    // Also runs when only the loading state changes, with the rows as last listed. In the other
    // states the model is emptied, so no row stays behind after signing out.
    if (contentState() == ContentState::Sections)
        m_rows.setSections(m_listedToday, m_listedEarlier);
    else
        m_rows.clear();
}

bool SessionsViewModel::showsTodaySection() const
{
    if (!m_listedToday.isEmpty())
        return true;
    const bool loading = m_deps.sessions && m_deps.sessions->isLoading();
    // The section appears without rows only when nothing is listed below it, nothing is searched
    // for and no load is running.
    return m_query.isEmpty() && m_listedEarlier.isEmpty() && !loading;
}

void SessionsViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    // The field keeps the text as typed, while matching uses the folded form. searchChanged goes
    // out before the refresh, so its listeners still find the old rows; listChanged tells of the
    // new ones.
    m_query = searchKey(text);
    m_queryPieces = queryPieces(m_query);
    emit searchChanged();
    refreshRows();
}

QString SessionsViewModel::typeFilterText() const
{
    return sessionTypeFilterRawValue(m_typeFilter);
}

void SessionsViewModel::setTypeFilter(TypeFilter filter)
{
    if (m_typeFilter == filter)
        return;
    m_typeFilter = filter;
    emit searchChanged();
    refreshRows();
}

void SessionsViewModel::setTypeFilterText(const QString &raw)
{
    if (const auto filter = sessionTypeFilterFromRawValue(raw))
        setTypeFilter(*filter);
}

void SessionsViewModel::appear()
{
    // Shows the cached sessions at once, before the task below waits for the account.
    if (m_deps.sessions)
        m_deps.sessions->restoreCachedForAccount();
    Tasks::launch(syncSessionsFromAccount(), this);
}

QCoro::Task<> SessionsViewModel::syncSessionsFromAccount()
{
    // An account change starts this task on the store, so it can outlive the page. After the first
    // wait it therefore uses these guarded pointers and no member.
    QPointer<NativeSessionStore> store = m_deps.sessions;
    QPointer<AccountSession> account = m_deps.account;
    if (!m_didRequestInitialSync) {
        m_didRequestInitialSync = true;
        // The loading state depends on this flag, so the page must hear that it changed.
        emit listChanged();
    }
    if (store)
        store->restoreCachedForAccount();
    if (account && account->isSignedIn())
        co_await Tasks::attempt(account->requireSession()); // a failed renewal is ignored
    // Restored once more, as the account may have changed during the wait.
    if (store)
        store->restoreCachedForAccount();
    if (store)
        co_await store->reloadForAccount(false);
}

void SessionsViewModel::openSession(const QString &id)
{
    for (const Entry &e : std::as_const(m_entries)) {
        // Searches all entries, also those the filter hides. An id that is not among them opens
        // nothing.
        if (e.row->id != id)
            continue;
        if (m_deps.recent)
            m_deps.recent->markSession(id, now());
        emit sessionOpened(id, e.row->title);
        return;
    }
}

// ---- Session actions -----------------------------------------------------------------------

QString SessionsViewModel::actionMetaText() const
{
    if (!m_actionSession)
        return {};
    const QString meta = m_actionSession->metaText();
    // A session without meta text still gets a line under its title.
    return meta.isEmpty() ? u"Recent"_s : meta;
}

void SessionsViewModel::setRenameTitle(const QString &title)
{
    if (m_renameTitle == title)
        return;
    m_renameTitle = title;
    emit actionChanged();
}

void SessionsViewModel::setShareEmail(const QString &email)
{
    if (m_shareEmail == email)
        return;
    m_shareEmail = email;
    emit actionChanged();
}

void SessionsViewModel::setActionMessage(const QString &message)
{
    // There is deliberately no equality test: the signal also publishes fields that callers
    // changed just before.
    m_actionMessage = message;
    emit actionChanged();
}

void SessionsViewModel::setBusy(bool busy)
{
    m_isSessionActionBusy = busy;
    emit actionChanged();
}

void SessionsViewModel::presentSessionActions(const QString &id)
{
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.row->id == id) {
            presentSessionActions(*e.row);
            return;
        }
    }
}

void SessionsViewModel::presentSessionActions(const SessionRowData &row)
{
    // Each presentation starts over from the menu with this row's values, so nothing typed for
    // another session remains.
    m_actionSession = row;
    m_actionMode = SessionActionMode::Menu;
    // An untitled record's field starts empty, not with the row's stand-in title.
    m_renameTitle = row.nativeSession ? row.nativeSession->title : row.title;
    m_shareEmail.clear();
    // Someone who may not manage the session sees the notice as soon as the sheet opens.
    m_actionMessage = canManage(row) ? QString() : QString::fromLatin1(sharedNotice);
    m_isSessionActionBusy = false;
    emit actionChanged();
}

void SessionsViewModel::closeSessionActions()
{
    // Refused while an action runs, since its result is still to be shown on this sheet.
    if (m_isSessionActionBusy)
        return;
    closeSessionActionsAfterMutation();
}

void SessionsViewModel::closeSessionActionsAfterMutation()
{
    // The busy flag is left alone; deleteSession() clears it after calling this.
    m_actionSession.reset();
    m_actionMode = SessionActionMode::Menu;
    m_renameTitle.clear();
    m_shareEmail.clear();
    m_actionMessage.clear();
    emit actionChanged();
}

void SessionsViewModel::showRename()
{
    // Checked here as well as in the task, so the form does not open for someone who cannot use
    // it.
    if (m_isSessionActionBusy || !canManageAction())
        return;
    m_actionMode = SessionActionMode::Rename;
    m_actionMessage.clear();
    emit actionChanged();
}

void SessionsViewModel::showShare()
{
    if (m_isSessionActionBusy || !canManageAction())
        return;
    m_actionMode = SessionActionMode::Share;
    m_actionMessage.clear();
    emit actionChanged();
}

void SessionsViewModel::requestDelete()
{
    if (m_isSessionActionBusy || !m_actionSession || !(canManageAction() || canRemoveAction()))
        return;
    // A separate copy from the sheet's session, so the confirmation keeps its target if the sheet
    // moves on.
    m_pendingDeleteSession = m_actionSession;
    emit actionChanged();
}

void SessionsViewModel::cancelDelete()
{
    if (!m_pendingDeleteSession)
        return;
    m_pendingDeleteSession.reset();
    emit actionChanged();
}

void SessionsViewModel::confirmDelete()
{
    const std::optional<SessionRowData> row = m_pendingDeleteSession;
    if (!row)
        return;
    // Cleared before the task starts, so confirming twice launches one deletion.
    m_pendingDeleteSession.reset();
    emit actionChanged();
    Tasks::launch(deleteSession(row), this);
}

QString SessionsViewModel::pendingDeleteTitle() const
{
    // Worked out from the pending row at each call, so the wording follows the account signed in
    // at that time.
    return canManage(m_pendingDeleteSession) ? u"Delete session?"_s : u"Remove from my list?"_s;
}

QString SessionsViewModel::pendingDeleteMessage() const
{
    return canManage(m_pendingDeleteSession)
        ? u"This removes the session from your account and the web app. Shared copies will lose access."_s
        : u"It stays with its owner. It leaves your list on every device, and you would need a new share to see it again."_s;
}

QString SessionsViewModel::pendingDeleteButton() const
{
    return canManage(m_pendingDeleteSession) ? u"Delete"_s : u"Remove"_s;
}

void SessionsViewModel::submitRename()
{
    if (m_isSessionActionBusy)
        return;
    Tasks::launch(renameActionSession(), this);
}

void SessionsViewModel::submitShare()
{
    if (m_isSessionActionBusy)
        return;
    Tasks::launch(shareActionSession(), this);
}

QCoro::Task<> SessionsViewModel::renameActionSession()
{
    const std::optional<SessionRowData> row = m_actionSession;
    const std::optional<NativeSessionRecord> found = record(row);
    // The right is checked again at the time of the request, because the account may have changed
    // since the form opened.
    if (!row || !found || !canManage(row)) {
        setActionMessage(u"Only the owner can rename this session."_s);
        co_return;
    }
    static const QRegularExpression spaces(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    // Runs of white space, line breaks included, become one space before the ends are trimmed, so
    // a title of blanks alone is refused below.
    const QString title = QString(m_renameTitle).replace(spaces, u" "_s).trimmed();
    if (title.isEmpty()) {
        setActionMessage(u"Add a session title first."_s);
        co_return;
    }
    m_isSessionActionBusy = true;
    setActionMessage(u"Renaming session..."_s);
    Tasks::Guard guard(this);
    const auto renamed = co_await guard(Tasks::attempt(m_deps.renameSession(found->id, title)));
    if (!renamed) {
        // Written straight to the field, because setBusy() emits for both; the form stays open
        // with its text.
        m_actionMessage = TovrinNativeCaptureAPI::sentenceFor(renamed.error);
        setBusy(false);
        co_return;
    }
    const NativeSessionRecord &updated = *renamed.value;
    // Puts the new title into the list now, ahead of the reload below.
    if (signedIn() && m_deps.sessions)
        m_deps.sessions->upsert(updated);
    m_entry->setCaptureStatusText(u"Session renamed."_s);
    m_actionSession = updated.rowData(now());
    m_actionMode = SessionActionMode::Menu;
    m_renameTitle = updated.title;
    setActionMessage(u"Renamed. Web will show the same title after refresh."_s);
    if (m_deps.sessions)
        co_await guard(m_deps.sessions->reloadForAccount(true));
    setBusy(false);
}

QCoro::Task<> SessionsViewModel::shareActionSession()
{
    const std::optional<SessionRowData> row = m_actionSession;
    const std::optional<NativeSessionRecord> found = record(row);
    if (!row || !found || !canManage(row)) {
        setActionMessage(u"Only the owner can share this session."_s);
        co_return;
    }
    // The same address typed in capitals or with spaces around it is sent in one form.
    const QString email = m_shareEmail.trimmed().toLower();
    if (email.isEmpty()) {
        setActionMessage(u"Enter an email address."_s);
        co_return;
    }
    m_isSessionActionBusy = true;
    setActionMessage(u"Sharing..."_s);
    Tasks::Guard guard(this);
    const auto shared = co_await guard(Tasks::attempt(m_deps.shareSession(*found, email)));
    if (!shared) {
        m_actionMessage = TovrinNativeCaptureAPI::sentenceFor(shared.error);
        setBusy(false);
        co_return;
    }
    const QString notice = *shared.value;
    m_entry->setCaptureStatusText(notice);
    m_actionMode = SessionActionMode::Menu;
    // The address goes only after success; a failed share leaves it in the field for another try.
    m_shareEmail.clear();
    setActionMessage(notice);
    if (m_deps.sessions)
        co_await guard(m_deps.sessions->reloadForAccount(true));
    setBusy(false);
}

QCoro::Task<> SessionsViewModel::deleteSession(std::optional<SessionRowData> row)
{
    const std::optional<NativeSessionRecord> found = record(row);
    // Without a record or a delete service this ends silently, with the sheet unchanged.
    if (!row || !found || !m_deps.sessionDelete)
        co_return;
    Tasks::Guard guard(this);
    if (canManage(row)) {
        m_isSessionActionBusy = true;
        setActionMessage(u"Deleting session..."_s);
        const std::optional<QString> failure = co_await guard(m_deps.sessionDelete->perform(*found));
        // On failure the sheet stays open to show the reason; on success its session is gone, so
        // it closes.
        if (failure) {
            setActionMessage(*failure);
        } else {
            m_entry->setCaptureStatusText(u"Session deleted."_s);
            // closeSessionActions() would refuse here, as the busy flag is still set.
            closeSessionActionsAfterMutation();
        }
    } else {
        setBusy(true);
        const std::optional<QString> failure = co_await guard(m_deps.sessionDelete->leaveShare(*found));
        if (failure)
            setActionMessage(*failure);
        else
            closeSessionActionsAfterMutation();
    }
    setBusy(false);
}

// ---- Adding a session ----------------------------------------------------------------------

void SessionsViewModel::openCompletedCapture(const NativeCaptureResult &result)
{
    // The row is made from the result itself, not looked up as in openSession(), so it opens even
    // if the list does not hold the session yet.
    const SessionRowData row = result.session.rowData(now());
    if (m_deps.recent)
        m_deps.recent->markSession(row.id, now());
    emit sessionOpened(row.id, row.title);
}
