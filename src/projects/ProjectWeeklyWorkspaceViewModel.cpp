/*
 * Loads a project's weekly progress, keeps it fresh while the server is still reading a week, and
 * turns it into rows and evidence for the tab. Reads and retries go through request(); their
 * outcome lands in m_response and m_message, and publish() rebuilds the rows from those and the
 * user's marks. Showing the tab starts a polling loop tied to a cancellation token, and hiding it
 * or destroying the object cancels that token. setResponse() announces nothing itself, so the view
 * learns of a new response from the publish() that follows.
 */
#include "projects/ProjectWeeklyWorkspaceViewModel.h"
#include "projects/ProjectScreenContext.h"

#include "backend/AccountSession.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/projects/ProjectsClient.h"
#include "design/NotificationCenter.h"
#include "platform/Tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <qcorotimer.h>
#include <qcorosignal.h>

namespace {

// Waits on a timer local to the coroutine. The token is taken by value, so it stays alive for the
// whole wait even after the view model has dropped its own pointer.
QCoro::Task<> timerSleep(qint64 ms, std::shared_ptr<NativeCancellation> cancel)
{
    // A token cancelled earlier will not signal again for this wait, so it is checked before the
    // timer is set up.
    if (cancel->isCancelled())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    // A cancellation ends the wait at once.
    QObject::connect(cancel.get(), &NativeCancellation::cancelled, &timer, [&timer] { timer.start(0); });
    // QTimer takes an int here, so the pause is clamped: a negative one becomes 0 and one beyond
    // the int range becomes the largest int.
    timer.start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    co_await qCoro(&timer, &QTimer::timeout);
}

QJsonObject retryAction()
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("progress-retry")}};
}

// The reply's "error" as the failure's sentence: an object's "message", blank counts as none.
QString errorText(const QJsonValue &value)
{
    // One call unwraps the object and the next reads its text: {"message": " Busy "} gives "Busy".
    // A number or a list gives no text, and request() then uses its general sentence.
    if (value.isObject())
        return errorText(value.toObject().value(QStringLiteral("message")));
    if (value.isString())
        return value.toString().trimmed();
    return {};
}

QVariantMap sourceValues(const WeeklyProgressSection::Source &source)
{
    using WeeklyProgressSection::SourceKind;
    // The kind crosses to the view as a word, and whatever is neither a date nor a quote is sent
    // as "none".
    const QString kind = source.kind == SourceKind::date ? QStringLiteral("date")
        : source.kind == SourceKind::quote             ? QStringLiteral("quote")
                                                       : QStringLiteral("none");
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("date"), source.date}};
}

} // namespace

// Rows are identified by their week's key, which must be unique in the list; publish() drops
// repeats before handing the rows over.
WeeklyWeekListModel::WeeklyWeekListModel(QObject *parent)
    : KeyedListModel<WeeklyWeekRow>([](const WeeklyWeekRow &row) { return row.key; },
                                    {{"key", [](const WeeklyWeekRow &row) { return QVariant(row.key); }},
                                     {"week", [](const WeeklyWeekRow &row) { return QVariant(row.week); }}},
                                    parent)
{
}

ProjectWeeklyWorkspaceViewModel::ProjectWeeklyWorkspaceViewModel(QObject *parent)
    : ProjectWeeklyWorkspaceViewModel(Dependencies{}, parent)
{
}

ProjectWeeklyWorkspaceViewModel::ProjectWeeklyWorkspaceViewModel(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_weeks(this)
{
    // The pause and the time zone can be supplied from outside; only those left empty get the real
    // timer and the system's zone.
    if (!m_deps.sleep)
        m_deps.sleep = timerSleep;
    if (!m_deps.timeZoneId)
        m_deps.timeZoneId = [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); };
    setAccount(m_deps.account);
    setNotices(m_deps.notices);
}

ProjectWeeklyWorkspaceViewModel::~ProjectWeeklyWorkspaceViewModel()
{
    // The loop's coroutine shares the token, so cancelling ends a wait in progress even though the
    // pointer held here goes away.
    stopLoop();
}

void ProjectWeeklyWorkspaceViewModel::setAccount(AccountSession *account)
{
    if (m_account == account)
        return;
    m_account = account;
    emit dependenciesChanged();
}

void ProjectWeeklyWorkspaceViewModel::setNotices(NotificationCenter *notices)
{
    if (m_notices == notices)
        return;
    // The old centre is disconnected first; otherwise its changes would go on starting reloads
    // here after it was replaced.
    if (m_notices)
        disconnect(m_notices, nullptr, this, nullptr);
    m_notices = notices;
    // Any change of the account's shared data reloads once, without polling.
    if (m_notices)
        connect(m_notices, &NotificationCenter::tovrinAccountChanged, this, &ProjectWeeklyWorkspaceViewModel::startReload);
    emit dependenciesChanged();
}

void ProjectWeeklyWorkspaceViewModel::setProject(const ProjectRowData &project)
{
    // An equal project is ignored, so handing over the same data again neither signals nor
    // restarts the loop.
    if (m_project == project)
        return;
    m_project = project;
    emit projectChanged();
    // Only a change in the timeline's session ids restarts the loop; a new name alone does not.
    // While the tab is hidden nothing starts, and appear() compares the keys later.
    if (m_shown && taskKey() != m_loopKey)
        startLoop();
}

// Joins the session ids in timeline order. A row without a session still leaves its empty place,
// so ids "s1", "" and "s2" give "s1,,s2", and adding, removing or moving such a row among the
// others changes the key too.
QString ProjectWeeklyWorkspaceViewModel::taskKeyOf(const ProjectRowData &project)
{
    if (!project.cloud)
        return {};
    const QList<ProjectCloudTimelineItem> rows =
        project.cloud->fileTimelineData.isEmpty() ? project.cloud->timelineItems() : project.cloud->fileTimelineData;
    QStringList ids;
    ids.reserve(rows.size());
    for (const ProjectCloudTimelineItem &row : rows)
        ids.append(row.sessionId);
    return ids.join(QLatin1Char(','));
}

// Owner "u1" and project "p1" give "project-workspace:u1:p1"; without a snapshot the owner's place
// stays empty, as in "project-workspace::p1".
QString ProjectWeeklyWorkspaceViewModel::weeklyCacheKey() const
{
    const QString owner = m_project.cloud ? m_project.cloud->ownerUserId : QString();
    return QStringLiteral("project-workspace:") + owner + QLatin1Char(':') + m_project.id;
}

QString ProjectWeeklyWorkspaceViewModel::content() const
{
    // Progress already held outranks both the busy mark and the message, so a reload or a failed
    // read leaves the weeks on screen. Weeks are shown only if the reply also says there are
    // meetings; otherwise the answer is "empty".
    if (m_response && m_response->progress) {
        const WeeklyProgressData &progress = *m_response->progress;
        const bool hasWeeks = progress.weeks && !progress.weeks->isEmpty();
        return progress.hasMeetings.value_or(false) && hasWeeks ? QStringLiteral("weeks") : QStringLiteral("empty");
    }
    if (m_busy)
        return QStringLiteral("loading");
    if (!m_message.isEmpty())
        return QStringLiteral("unavailable");
    return {};
}

bool ProjectWeeklyWorkspaceViewModel::unavailableSignIn() const
{
    // The test is on the wording of the message, so any sentence containing "sign in" counts,
    // whether it was written here or sent by the server. Rewording such a sentence can change the
    // result.
    return m_message.contains(QStringLiteral("sign in"), Qt::CaseInsensitive);
}

QString ProjectWeeklyWorkspaceViewModel::timeZone() const
{
    // This is the zone named in the reply, not the device's zone that request() sends; it is empty
    // until progress has arrived.
    return m_response && m_response->progress ? m_response->progress->timeZone.value_or(QString()) : QString();
}

// ---- Operations ----

QCoro::Task<WeeklyWorkspaceResponse> ProjectWeeklyWorkspaceViewModel::request(std::optional<QJsonObject> action)
{
    // Everything the request needs is taken now: the tab may go while it waits.
    const QPointer<AccountSession> account = m_account;
    const ProjectsClient client = m_context ? m_context->client() : ProjectsClient(account);
    const QString projectId = m_project.id;
    const QString owner = m_project.cloud ? m_project.cloud->ownerUserId : QString();
    const QString cacheKey = weeklyCacheKey();
    // The revision of the response now held goes with the request, or 0 when there is none yet.
    const qint64 revision = m_response ? m_response->workspace.revision.value_or(0) : 0;
    const QString zone = m_deps.timeZoneId();

    if (!account)
        throw NativeAccountError::server(signedOutText);
    co_await account->requireSession();
    // Waiting for the session may outlast the account, so the pointer is tested again before the
    // request goes out.
    if (!account)
        throw NativeAccountError::server(signedOutText);

    const int timeout = action ? actionTimeoutSeconds : readTimeoutSeconds;
    const HTTPReply reply = co_await client.weeklyWorkspace(projectId, owner, zone, action, revision, timeout);

    if (reply.isSuccess()) {
        // Parsing comes before saving: a body that cannot be read throws here and never replaces
        // the saved copy.
        WeeklyWorkspaceResponse response = WeeklyWorkspaceResponse::read(reply.body);
        // Only plain reads are saved, exactly as the server sent them.
        if (!action)
            NativeResponseCache::write(reply.body, cacheKey);
        co_return response;
    }
    // A failure body that is not a JSON object, or has no usable "error", ends in the general
    // sentence instead of a parse error.
    const QJsonDocument body = QJsonDocument::fromJson(reply.body);
    QString text = body.isObject() ? errorText(body.object().value(QStringLiteral("error"))) : QString();
    if (text.isEmpty())
        text = loadFailedText;
    throw NativeAccountError::server(text);
}

QCoro::Task<> ProjectWeeklyWorkspaceViewModel::reload()
{
    Tasks::Guard guard(this);
    // The saved copy is used only while nothing is held, so it can never replace a response that
    // is already there.
    if (!m_response) {
        // The saved copy shows at once; one that is missing or no longer reads is passed over.
        if (const auto saved = NativeResponseCache::read(weeklyCacheKey())) {
            try {
                setResponse(WeeklyWorkspaceResponse::read(*saved));
            } catch (const WeeklyReadError &) {
            }
        }
    }
    m_busy = true;
    // This one publish shows the saved copy, if there was one, together with the busy mark, before
    // the network is waited for.
    publish();
    const auto result = co_await guard(Tasks::attempt(request()));
    if (result) {
        setResponse(*result.value);
        m_message.clear();
    } else {
        const QString description = TovrinNativeCaptureAPI::sentenceFor(result.error);
        // With a response on hand the weeks stay and the message is marked as concerning a saved
        // copy; with none, the bare sentence is kept and content() becomes "unavailable".
        m_message = m_response ? savedCopyPrefix + description : description;
    }
    m_busy = false;
    publish();
}

QCoro::Task<> ProjectWeeklyWorkspaceViewModel::retry()
{
    // A second retry while one is under way returns at once, so only one action request from here
    // is open at a time.
    if (m_retrying)
        co_return;
    Tasks::Guard guard(this);
    m_retrying = true;
    publish();
    const auto result = co_await guard(Tasks::attempt(request(retryAction())));
    // A successful retry without progress, or with no earlier response to put it into, changes no
    // weeks but still clears the message.
    if (result) {
        // Only the progress is replaced: the revision stays that of the last read.
        if (result.value->progress && m_response) {
            WeeklyWorkspaceResponse next = *m_response;
            next.progress = result.value->progress;
            setResponse(std::move(next));
        }
        m_message.clear();
    } else {
        m_message = TovrinNativeCaptureAPI::sentenceFor(result.error);
    }
    m_retrying = false;
    publish();
}

// Decides whether polling goes on. An updating week with no failures gives true; if the only
// updating week also lists a failed meeting, the result is false and the loop ends.
bool ProjectWeeklyWorkspaceViewModel::hasUpdatingWeek() const
{
    if (!m_response || !m_response->progress || !m_response->progress->weeks)
        return false;
    // A week with failed meetings keeps nothing alive, even while it is updating.
    return std::any_of(m_response->progress->weeks->cbegin(), m_response->progress->weeks->cend(),
                       [](const WeeklyProgressWeek &week) {
                           return week.updating.value_or(false) && (!week.failed || week.failed->isEmpty());
                       });
}

// Reads once if asked, then pauses and reads again while a week is updating, for at most maxPolls
// rounds. It ends early when the token is cancelled or no week needs following.
QCoro::Task<> ProjectWeeklyWorkspaceViewModel::reloadWhileUpdating(std::shared_ptr<NativeCancellation> cancel,
                                                                   bool readFirst)
{
    Tasks::Guard guard(this);
    // The loop that ends is no longer running: a later reload that finds a week still being
    // read starts another one (startReload).
    const auto ended = [this, &cancel] {
        // The pointer is cleared only if it still holds this loop's token. When a restart has
        // already put a new token there, the old loop finishing late must not make the new one
        // look ended.
        if (m_loopCancel == cancel)
            m_loopCancel.reset();
    };
    if (readFirst)
        co_await guard(reload());
    for (int poll = 0; poll < maxPolls; ++poll) {
        if (cancel->isCancelled() || !hasUpdatingWeek())
            break;
        co_await guard(m_deps.sleep(pollPauseMs, cancel));
        // A cancelled pause returns early just like a finished one, so without this second check a
        // stopped loop would read once more.
        if (cancel->isCancelled())
            break;
        co_await guard(reload());
    }
    ended();
}

void ProjectWeeklyWorkspaceViewModel::appear()
{
    m_shown = true;
    // A loop still running for the same rows is left alone; one that has ended has cleared its
    // token, so showing the tab again starts another.
    if (!m_loopCancel || taskKey() != m_loopKey)
        startLoop();
}

void ProjectWeeklyWorkspaceViewModel::disappear()
{
    m_shown = false;
    stopLoop();
}

// The previous loop is cancelled before the new token and key are stored, so at most one
// uncancelled loop exists. The key records which rows this loop was started for.
void ProjectWeeklyWorkspaceViewModel::startLoop(bool readFirst)
{
    stopLoop();
    m_loopKey = taskKey();
    m_loopCancel = std::make_shared<NativeCancellation>();
    ++m_loopsStarted;
    Tasks::launch(reloadWhileUpdating(m_loopCancel, readFirst), this);
}

void ProjectWeeklyWorkspaceViewModel::stopLoop()
{
    if (m_loopCancel)
        m_loopCancel->cancel();
    m_loopCancel.reset();
}

void ProjectWeeklyWorkspaceViewModel::startReload()
{
    // A reload of its own (the account's data changed, the unavailable card's retry) may find
    // a week the server is reading again, for instance after a meeting joined the project.
    // Without a loop the tab would say "Updating…" until it is shown anew, so while the tab is
    // shown and no loop runs, one follows that week from here.
    Tasks::launch([](ProjectWeeklyWorkspaceViewModel *self) -> QCoro::Task<> {
        // The object arrives as a parameter because a coroutine keeps its parameters in its frame;
        // a capture would live in the temporary lambda object, which is gone once the coroutine is
        // first suspended.
        Tasks::Guard guard(self);
        co_await guard(self->reload());
        // The state is tested after the reload, since the tab may have been hidden or a loop
        // started meanwhile. The new loop skips its first read because this reload has just done
        // it.
        if (self->m_shown && !self->m_loopCancel && self->hasUpdatingWeek())
            self->startLoop(false);
    }(this), this);
}

void ProjectWeeklyWorkspaceViewModel::startRetry()
{
    Tasks::launch(retry(), this);
}

// ---- The tab's marks ----

bool ProjectWeeklyWorkspaceViewModel::isWeekOpen(const QString &key) const
{
    // An empty set of marks stands for the first week alone being open; with marks present, only
    // the marked weeks are.
    if (m_openWeeks.isEmpty()) {
        const auto &weeks = m_response && m_response->progress ? m_response->progress->weeks : std::nullopt;
        return weeks && !weeks->isEmpty() && weeks->constFirst().key == key;
    }
    return m_openWeeks.contains(key);
}

void ProjectWeeklyWorkspaceViewModel::setWeekOpen(const QString &key, bool open)
{
    // Until the user opens or closes a week the first one counts as open: it is marked first.
    if (m_openWeeks.isEmpty() && m_response && m_response->progress && m_response->progress->weeks
        && !m_response->progress->weeks->isEmpty())
        m_openWeeks.insert(m_response->progress->weeks->constFirst().key);
    if (open)
        m_openWeeks.insert(key);
    else
        m_openWeeks.remove(key);
    publish();
}

void ProjectWeeklyWorkspaceViewModel::showAllProgress(const QString &key)
{
    m_allProgress.insert(key);
    publish();
}

void ProjectWeeklyWorkspaceViewModel::openEvidence(const QString &weekKey, const QString &section, int index)
{
    // Looks up the references behind one row and opens them as a group. An unknown week, a
    // negative index or one past the end leaves the evidence shown before as it is.
    if (!m_response || !m_response->progress || !m_response->progress->weeks || index < 0)
        return;
    for (const WeeklyProgressWeek &week : *m_response->progress->weeks) {
        if (week.key != weekKey)
            continue;
        QList<WeeklyProgressRef> refs;
        if (section == QLatin1String("progress")) {
            // The index counts in the week's full list. weekValues() shows the points from the
            // start and in order, so a row's position fits whether or not all of them are shown.
            const auto points = week.progress.value_or(QList<WeeklyProgressPoint>());
            if (index >= points.size())
                return;
            refs = points.at(index).refs.value_or(QList<WeeklyProgressRef>());
        } else if (section == QLatin1String("changes")) {
            const auto changes = week.changes.value_or(QList<WeeklyProgressChange>());
            if (index >= changes.size())
                return;
            if (changes.at(index).ref)
                refs = {*changes.at(index).ref};
        } else if (section == QLatin1String("next")) {
            const auto actions = week.next.value_or(QList<WeeklyProgressAction>());
            if (index >= actions.size())
                return;
            // Only an action's first reference is ever used.
            const auto all = actions.at(index).refs.value_or(QList<WeeklyProgressRef>());
            refs = all.mid(0, 1);
        }
        // The evidence is replaced and announced only when the references yield a group, so a row
        // without usable ones does not close what is open.
        if (auto group = WeeklyProgressSection::open(refs, timeZone())) {
            m_evidence = std::move(group);
            emit evidenceChanged();
        }
        return;
    }
}

void ProjectWeeklyWorkspaceViewModel::closeEvidence()
{
    if (!m_evidence)
        return;
    m_evidence.reset();
    emit evidenceChanged();
}

void ProjectWeeklyWorkspaceViewModel::openEvidenceMeeting()
{
    if (!m_evidence)
        return;
    // The id is copied first because closeEvidence() resets the group it is read from.
    const QString meetingId = m_evidence->meetingId;
    closeEvidence();
    emit openMeeting(meetingId, -1);
}

QVariantList ProjectWeeklyWorkspaceViewModel::evidencePassages() const
{
    QVariantList passages;
    if (!m_evidence)
        return passages;
    for (const WeeklyProgressRef &ref : m_evidence->passages) {
        // References without a quote are left out, so the list can be shorter than the group:
        // three references with one blank quote give two passages.
        if (!ref.quote || ref.quote->isEmpty())
            continue;
        passages.append(QVariantMap{{QStringLiteral("details"), WeeklyProgressSection::passageDetails(ref)},
                                    {QStringLiteral("quote"), *ref.quote}});
    }
    return passages;
}

// ---- Publishing ----

void ProjectWeeklyWorkspaceViewModel::setResponse(WeeklyWorkspaceResponse response)
{
    m_response = std::move(response);
}

// Builds the complete set of values the view draws for one week, filling absent optional fields
// with empty text or lists. It reads the open and show-all marks, which is why changing either
// mark must be followed by publish().
QVariantMap ProjectWeeklyWorkspaceViewModel::weekValues(const WeeklyProgressWeek &week, int offset) const
{
    namespace S = WeeklyProgressSection;
    Q_UNUSED(offset)
    const QString zone = timeZone();
    const bool showAll = m_allProgress.contains(week.key);
    const bool updating = week.updating.value_or(false);
    constexpr int shown = 6;

    QVariantList progress;
    const auto points = week.progress.value_or(QList<WeeklyProgressPoint>());
    // With nine points the first six are added, at positions 0 to 5; once the week is in
    // m_allProgress all nine are.
    for (int i = 0; i < points.size() && (showAll || i < shown); ++i) {
        const WeeklyProgressPoint &point = points.at(i);
        const auto refs = point.refs.value_or(QList<WeeklyProgressRef>());
        const QString kind = point.kind.value_or(QString());
        progress.append(QVariantMap{{QStringLiteral("tag"), S::tagLabel(point.kind)},
                                    {QStringLiteral("tagMember"), int(S::tagMember(kind))},
                                    {QStringLiteral("text"), S::pointText(point)},
                                    {QStringLiteral("muted"), kind == QLatin1String("none") && point.kind.has_value()},
                                    {QStringLiteral("hasRefs"), !refs.isEmpty()},
                                    {QStringLiteral("source"), sourceValues(S::source(refs, week, zone))}});
    }
    QVariantList changes;
    for (const WeeklyProgressChange &change : week.changes.value_or(QList<WeeklyProgressChange>())) {
        const QList<WeeklyProgressRef> refs = change.ref ? QList<WeeklyProgressRef>{*change.ref} : QList<WeeklyProgressRef>();
        const QString before = change.before.value_or(QString());
        // A change with no earlier value shows a dash in its place, while a missing later value or
        // reason stays empty.
        changes.append(QVariantMap{{QStringLiteral("before"), before.isEmpty() ? QStringLiteral("\u2014") : before},
                                   {QStringLiteral("after"), change.after.value_or(QString())},
                                   {QStringLiteral("why"), change.why.value_or(QString())},
                                   {QStringLiteral("source"), sourceValues(S::source(refs, week, zone))}});
    }
    QVariantList next;
    for (const WeeklyProgressAction &action : week.next.value_or(QList<WeeklyProgressAction>())) {
        // Only the first reference is used here, matching openEvidence(), so the source shown
        // belongs to the evidence that opens.
        const auto refs = action.refs.value_or(QList<WeeklyProgressRef>()).mid(0, 1);
        next.append(QVariantMap{{QStringLiteral("explore"), action.kind == QStringLiteral("explore")},
                                {QStringLiteral("exploreMember"), int(S::tagMember(QStringLiteral("explore")))},
                                {QStringLiteral("text"), action.text.value_or(QString())},
                                {QStringLiteral("detail"), S::actionDetail(action)},
                                {QStringLiteral("hasRefs"), !refs.isEmpty()},
                                {QStringLiteral("source"), sourceValues(S::source(refs, week, zone))}});
    }
    // A failure banner takes precedence: while it has text, the "updating" value below is false
    // even for a week still being read.
    const QString banner = S::failedBanner(week);
    return {
        {QStringLiteral("key"), week.key},
        {QStringLiteral("title"), week.title()},
        {QStringLiteral("meta"), S::meta(week)},
        {QStringLiteral("isOpen"), isWeekOpen(week.key)},
        {QStringLiteral("banner"), banner},
        {QStringLiteral("updating"), banner.isEmpty() && updating},
        {QStringLiteral("multiMeeting"), S::isMultiMeeting(week)},
        {QStringLiteral("progressCount"), S::progressCount(week)},
        {QStringLiteral("progress"), progress},
        {QStringLiteral("progressEmpty"), updating ? QStringLiteral("Reading this week\u2019s meetings\u2026")
                                                   : QStringLiteral("No progress recorded.")},
        {QStringLiteral("showAllCount"), !showAll && points.size() > shown ? int(points.size()) : 0},
        {QStringLiteral("changes"), changes},
        {QStringLiteral("next"), next},
    };
}

void ProjectWeeklyWorkspaceViewModel::publish()
{
    QList<WeeklyWeekRow> rows;
    if (content() == QLatin1String("weeks")) {
        // These dereferences rely on content() having answered "weeks", which it does only when
        // the response, its progress and a non-empty list of weeks are present.
        const QList<WeeklyProgressWeek> &weeks = *m_response->progress->weeks;
        QSet<QString> seen;
        for (int i = 0; i < weeks.size(); ++i) {
            // A repeated key would make two rows one; the first stands.
            if (seen.contains(weeks.at(i).key))
                continue;
            seen.insert(weeks.at(i).key);
            rows.append({weeks.at(i).key, weekValues(weeks.at(i), i)});
        }
    }
    // In the other states the empty list is set as well, which clears rows left from before.
    m_weeks.setRecords(std::move(rows));
    emit stateChanged();
}

void ProjectWeeklyWorkspaceViewModel::setContext(ProjectScreenContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    // Clearing the context leaves the account and notices as they were; request() then builds its
    // client from the account.
    if (!context)
        return;
    setAccount(context->account());
    setNotices(context->notices());
}
