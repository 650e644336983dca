/*
 * Turns one session record into what the overview tab shows: a layout choice, recap text,
 * takeaways, changes, actions and titled sections. The free functions hold the rules and work only
 * on the record passed in; the model looks the record up, calls them and packs the results into
 * maps for QML. Speaker names are put into a line before it is split into topic and change, so the
 * split sees the final wording. Each getter reads the record afresh, and contentChanged tells QML
 * when to do so.
 */
#include "sessions/insights/SessionOverviewModel.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeTranscriptSegment.h"
#include "backend/stores/NativeSessionStore.h"

#include <QVariantMap>

namespace SessionOverview {

namespace {

// Also accepts a missing record, which passes on no speaker names, so recapText can send its
// placeholder through the same path.
QString named(const QString &text, const std::optional<NativeSessionRecord> &record)
{
    return nativeNamedSpeakers(text, record ? record->speakerNames : std::nullopt);
}

// Only spaces and tabs: a line break next to the colon stays part of the text.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Keeps only changes that point at an existing summary line, which lets split() call at() without
// a further check. With three summary lines, indexes 0 to 2 pass while -1 and 3 are dropped.
QList<NativeSummaryChange> keptChanges(const NativeSessionRecord &record)
{
    QList<NativeSummaryChange> kept;
    for (const NativeSummaryChange &change : record.summaryChanges.value_or(QList<NativeSummaryChange>{})) {
        if (change.index >= 0 && change.index < record.summary.size())
            kept.append(change);
    }
    return kept;
}

} // namespace

Layout layout(const std::optional<NativeSessionRecord> &record)
{
    if (!record)
        return Layout::recap;
    // Status needs two things: all four lists empty, and either insights pending or an error
    // stored. A single decision is enough to leave this layout, even while insights are pending.
    // Overview sections are not consulted here, so status wins over them.
    if (record->summary.isEmpty() && record->actions.isEmpty() && record->decisions.isEmpty()
        && record->unresolvedQuestions.isEmpty() && (record->pendingLiveInsights || !record->insightError.isEmpty()))
        return Layout::status;
    // The sections only have to be present; they may hold no lines and still select this layout.
    if (record->overviewSections)
        return Layout::sections;
    return Layout::recap;
}

bool statusIsError(const NativeSessionRecord &record)
{
    return !record.insightError.isEmpty();
}

QString recapText(const std::optional<NativeSessionRecord> &record)
{
    // The first text that is not empty wins: startHere, then preview, then this placeholder.
    QString text = QStringLiteral("No recap yet");
    if (record && !record->startHere.isEmpty())
        text = record->startHere;
    else if (record && !record->preview.isEmpty())
        text = record->preview;
    return named(text, record);
}

Split split(const std::optional<NativeSessionRecord> &record)
{
    Split out;
    if (!record)
        return out;
    const QList<NativeSummaryChange> kept = keptChanges(*record);
    // Summary positions claimed by a change. A set makes two changes on the same line harmless to
    // the takeaways loop.
    QSet<qint64> marked;
    for (const NativeSummaryChange &change : kept)
        marked.insert(change.index);
    for (qsizetype i = 0; i < record->summary.size(); ++i) {
        if (!marked.contains(i))
            out.takeaways.append(named(record->summary.at(i), record));
    }
    // Each line lands on one side only. With summary A, B, C and one change at index 1, takeaways
    // are A and C and the changes hold B. Two changes at index 1 would give two rows for B, each
    // with its own kind.
    for (const NativeSummaryChange &change : kept)
        out.changes.append({named(record->summary.at(change.index), record), change.kind});
    return out;
}

std::optional<QList<NativeInsightAction>> namedActions(const std::optional<NativeSessionRecord> &record)
{
    // No value means no record; a record without actions gives an empty list instead.
    if (!record)
        return std::nullopt;
    QList<NativeInsightAction> out;
    // Taken by value on purpose: the fields are overwritten below through pointers, and the record
    // must stay as it was.
    for (NativeInsightAction action : record->actions) {
        for (QString *field : {&action.title, &action.summary, &action.owner, &action.nextStep, &action.why,
                               &action.evidence})
            *field = named(*field, record);
        out.append(action);
    }
    return out;
}

// Splits at the first colon only: "Plan: A: B" gives topic "Plan" and change "A: B". When the
// split is refused, the whole line comes back as the change, so no text is lost.
Parts parts(const QString &line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {QString(), line};
    const QString topic = trimBlanks(line.left(colon));
    const QString change = trimBlanks(line.mid(colon + 1));
    static const QString marks = QStringLiteral(".!?");
    const bool hasMark = std::any_of(topic.begin(), topic.end(), [](QChar c) { return marks.contains(c); });
    // A topic must look like a short label: 60 graphemes still pass, 61 don't, and a full stop,
    // exclamation mark or question mark inside it refuses the split. "Done. Next: test" therefore
    // stays whole.
    if (topic.isEmpty() || nativeGraphemeCount(topic) > 60 || hasMark || change.isEmpty())
        return {QString(), line};
    return {topic, change};
}

QStringList resolvedBullets(const QStringList &bullets)
{
    QStringList out;
    for (const QString &line : bullets) {
        if (!line.trimmed().isEmpty())
            out.append(line);
    }
    return out;
}

QString actionDetail(const NativeInsightAction &action)
{
    for (const QString &text : {action.summary, action.nextStep, action.why}) {
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString changeLabel(const ChangeRow &row)
{
    const Parts split = parts(row.line);
    QStringList texts;
    // Empty parts are skipped so the joined label has no stray separators: topic "Launch", change
    // "moved to May" and an empty kind give "Launch. moved to May".
    for (const QString &text : {split.topic, split.change, row.kind}) {
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts.join(QStringLiteral(". "));
}

} // namespace SessionOverview

SessionOverviewModel::SessionOverviewModel(QObject *parent) : QObject(parent) {}

SessionOverviewModel::SessionOverviewModel(NativeSessionStore *store, QString sessionId, QObject *parent)
    : QObject(parent), m_sessionId(std::move(sessionId))
{
    setSessionStore(store);
}

void SessionOverviewModel::setSessionStore(NativeSessionStore *store)
{
    if (m_store == store)
        return;
    // Cuts the old store's links to this object before the pointer is replaced, since the old
    // store can't be reached afterwards.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &NativeSessionStore::sessionsChanged, this, &SessionOverviewModel::contentChanged);
    emit sessionStoreChanged();
    emit contentChanged();
}

void SessionOverviewModel::setSessionId(const QString &id)
{
    if (m_sessionId == id)
        return;
    m_sessionId = id;
    emit sessionIdChanged();
    emit contentChanged();
}

std::optional<NativeSessionRecord> SessionOverviewModel::record() const
{
    // An empty id counts as no session, so the store isn't asked.
    if (!m_store || m_sessionId.isEmpty())
        return std::nullopt;
    if (const NativeSessionRecord *record = m_store->session(m_sessionId))
        return *record;
    return std::nullopt;
}

SessionOverviewModel::Layout SessionOverviewModel::layoutKind() const
{
    // Maps the rules' enum to the one registered for QML. Recap leaves the switch and is also the
    // result for a value without a case.
    switch (SessionOverview::layout(record())) {
    case SessionOverview::Layout::status:
        return Layout::Status;
    case SessionOverview::Layout::sections:
        return Layout::Sections;
    case SessionOverview::Layout::recap:
        break;
    }
    return Layout::Recap;
}

bool SessionOverviewModel::statusIsError() const
{
    const auto current = record();
    return current && SessionOverview::statusIsError(*current);
}

QStringList SessionOverviewModel::takeaways() const
{
    // Lines moved to changes are already gone here; the blank ones are dropped last.
    return SessionOverview::resolvedBullets(SessionOverview::split(record()).takeaways);
}

QVariantList SessionOverviewModel::changes() const
{
    QVariantList out;
    for (const SessionOverview::ChangeRow &row : SessionOverview::split(record()).changes) {
        // Splits the line for the visible columns; changeLabel() applies the same split to the
        // same line, so label and columns agree.
        const SessionOverview::Parts parts = SessionOverview::parts(row.line);
        out.append(QVariantMap{{QStringLiteral("topic"), parts.topic},
                               {QStringLiteral("change"), parts.change},
                               {QStringLiteral("kind"), row.kind},
                               {QStringLiteral("label"), SessionOverview::changeLabel(row)}});
    }
    return out;
}

QVariantList SessionOverviewModel::actions() const
{
    QVariantList out;
    // A missing record and a record without actions look the same from here on: an empty list.
    for (const NativeInsightAction &action : SessionOverview::namedActions(record()).value_or(QList<NativeInsightAction>{}))
        out.append(QVariantMap{{QStringLiteral("title"), action.title},
                               {QStringLiteral("detail"), SessionOverview::actionDetail(action)},
                               {QStringLiteral("owner"), nativeActionOwner(action.owner)}});
    return out;
}

QVariantList SessionOverviewModel::sections() const
{
    const auto current = record();
    QVariantList out;
    if (!current || !current->overviewSections)
        return out;
    // Refers into the local copy held by current, which must outlive the loop below.
    const NativeOverviewSections &sections = *current->overviewSections;
    const QList<std::pair<QString, QStringList>> table{{QStringLiteral("Ideas to think about"), sections.ideas},
                                                       {QStringLiteral("Change of plan"), sections.planChanges},
                                                       {QStringLiteral("Updates"), sections.updates}};
    for (const auto &[title, lines] : table) {
        // A section without lines is left out entirely, title included.
        if (lines.isEmpty())
            continue;
        QVariantList shown;
        // Names are replaced before the split, so a long speaker name counts towards the topic's
        // length limit.
        for (const QString &line : lines)
            shown.append(lineParts(nativeNamedSpeakers(line, current->speakerNames)));
        out.append(QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("lines"), shown}});
    }
    return out;
}

QVariantMap SessionOverviewModel::lineParts(const QString &line)
{
    const SessionOverview::Parts parts = SessionOverview::parts(line);
    return {{QStringLiteral("topic"), parts.topic}, {QStringLiteral("change"), parts.change}};
}
