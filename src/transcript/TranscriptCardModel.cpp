/*
 * Turns a session record into transcript rows, filters them by search text and speaker, and keeps
 * the list on the row being played. Data runs from rebuild() through buildRows(), here or on a
 * worker, to applyBuilt(), refilter() and applyListRows(), which gives the list model light
 * records pointing into m_rows. Search, playback, jumps and drags switch auto-follow, and
 * syncFollowOverlayState() then decides whether the return button shows. m_activeIndex and
 * m_visible hold indexes into m_rows, so both must be worked out again whenever m_rows is
 * replaced.
 */
#include "transcript/TranscriptCardModel.h"

#include "backend/AccountSession.h"
#include "backend/sessions/SessionsClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Tasks.h"
#include "transcript/SessionPlaybackCoordinator.h"

#include <QFutureWatcher>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

namespace {

// In a viewport 600 high, a row whose bottom is at 28 or less is off the top, and one whose top is
// at 572 or more is off the bottom.
constexpr double returnMargin = 28;

} // namespace

TranscriptCardModel::TranscriptCardModel(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_playback(m_deps.playback)
{
    // Made before rebuild() runs, because applyListRows() writes into it.
    m_list = std::make_unique<KeyedListModel<TranscriptListRow>>([](const TranscriptListRow &r) { return r.id; },
                                                                 listRoles());
    if (!m_deps.saveSpeakerNames)
        m_deps.saveSpeakerNames = [client = SessionsClient(m_deps.account)](NativeSessionRecord record,
                                                                           QMap<QString, QString> names) {
            return client.saveSpeakerNames(record, names);
        };
    if (m_playback) {
        connect(m_playback, &SessionPlaybackCoordinator::currentTimeChanged, this,
                &TranscriptCardModel::onCurrentTimeChanged);
        connect(m_playback, &SessionPlaybackCoordinator::isPlayingChanged, this, &TranscriptCardModel::onPlayingChanged);
    }
    if (m_deps.account)
        connect(m_deps.account, &AccountSession::changed, this, &TranscriptCardModel::contentChanged);
    // Without buildOffThread the rows are in place when the constructor returns; with it the list
    // stays empty until the worker's result is applied.
    rebuild();
}

namespace {

// Freeing thousands of rows and their texts takes milliseconds of the frame a screen opens or
// changes in; a worker does it instead. The values are the last references to what they hold.
template <typename... T>
void freeOnWorker(T &&...values)
{
    // The lists are moved into the tuple, and the shared pointer lets the task be copied without
    // copying them.
    auto held = std::make_shared<std::tuple<std::decay_t<T>...>>(std::forward<T>(values)...);
    // None once the process's statics are going: freed here then.
    if (QThreadPool *pool = QThreadPool::globalInstance())
        pool->start([held]() mutable { held.reset(); });
}

} // namespace

TranscriptCardModel::~TranscriptCardModel()
{
    // Leaves the members empty, so their own destruction has no rows left to free.
    freeOnWorker(std::exchange(m_rows, {}), std::exchange(m_foldedHaystacks, {}),
                 std::exchange(m_visiblePosition, {}));
}

QList<KeyedListModel<TranscriptListRow>::Role> TranscriptCardModel::listRoles()
{
    using R = TranscriptListRow;
    // A listed row reads its row from the current build; one of an older build (only seen while
    // a new list is being applied) shows nothing until it is replaced.
    const auto rowOf = [this](const R &r) -> const TranscriptRow * {
        // The index alone is not enough: after a rebuild the same index may belong to a different
        // row, and only the generation tells the two apart.
        if (r.generation != m_generation || r.index < 0 || r.index >= m_rows.size())
            return nullptr;
        return &m_rows.at(r.index);
    };
    const auto text = [rowOf](std::function<QVariant(const TranscriptRow &)> value) {
        return [rowOf, value](const R &r) {
            const TranscriptRow *row = rowOf(r);
            return row ? value(*row) : QVariant();
        };
    };
    return {
        {"rowId", [](const R &r) { return QVariant(r.id); }},
        {"name", text([](const TranscriptRow &row) { return QVariant(row.name); })},
        {"showsName", text([](const TranscriptRow &row) {
             // These two names are placeholders rather than people, so the view is told to leave
             // them out.
             return QVariant(row.name != QLatin1String("Speaker") && row.name != QLatin1String("Transcript"));
         })},
        {"badge", text([](const TranscriptRow &row) { return QVariant(row.badge); })},
        {"tint", text([](const TranscriptRow &row) { return QVariant(TranscriptRules::tintIndex(row.speakerNumber)); })},
        {"showsTime", [](const R &r) { return QVariant(r.showsTime); }},
        {"timeText", text([](const TranscriptRow &row) { return QVariant(TranscriptRules::formatTimestamp(row.start)); })},
        {"timeLabel", text([](const TranscriptRow &row) {
             return QVariant(QStringLiteral("At ") + TranscriptRules::formatTimestamp(row.start) + QStringLiteral(", ")
                             + row.name);
         })},
        {"text", text([](const TranscriptRow &row) { return QVariant(TranscriptSearch::baseText(row)); })},
        {"isActive", [](const R &r) { return QVariant(r.isActive); }},
        {"isFound", [](const R &r) { return QVariant(r.isFound); }},
        // Marked only for the rows a view asks about, which are the rows it shows.
        {"marks", [rowOf](const R &r) {
             const TranscriptRow *row = rowOf(r);
             // Spares the token work for a row that is neither searched nor playing. Query and
             // word time come from the record, so the marks agree with the list as it was last
             // applied.
             if (!row || (r.query.isEmpty() && !r.isActive))
                 return QVariant(QVariantList());
             QVariantList out;
             for (const TranscriptMark &mark :
                  TranscriptSearch::marks(*row, TranscriptSearch::tokens(r.query), r.isActive, r.wordTime)) {
                 out.append(QVariantMap{{QStringLiteral("start"), mark.start},
                                        {QStringLiteral("length"), mark.length},
                                        {QStringLiteral("word"), mark.kind == TranscriptMark::Kind::CurrentWord}});
             }
             return QVariant(out);
         }},
    };
}

QAbstractItemModel *TranscriptCardModel::rowsModel() const
{
    return m_list.get();
}

bool TranscriptCardModel::playing() const
{
    return m_playback && m_playback->isPlaying();
}

double TranscriptCardModel::currentTime() const
{
    return m_playback ? m_playback->currentTime() : 0;
}

// ---- Rows ----------------------------------------------------------------------------------------

TranscriptRules::Names TranscriptCardModel::namesInForce() const
{
    return TranscriptRules::namesInForce(m_savedNames, m_deps.record ? m_deps.record() : std::nullopt);
}

void TranscriptCardModel::refresh()
{
    rebuild();
}

// Runs on a worker when buildOffThread is set, so it works from its arguments alone and must not
// reach for the model's members.
TranscriptCardModel::BuiltRows TranscriptCardModel::buildRows(const std::optional<NativeSessionRecord> &record,
                                                              const TranscriptRules::Names &names,
                                                              const QList<TranscriptRow> &current,
                                                              bool currentHasSegments)
{
    BuiltRows built;
    built.rows = TranscriptRules::rows(record, names);
    built.hasSegments = TranscriptRules::hasSegments(record);
    built.speakers = TranscriptSpeakerNames::speakersToName(record);
    // Equal rows skip the folding and let applyBuilt() leave the list, its generation and the
    // scroll position alone. The speakers are filled in before this, since they are taken over
    // either way.
    if (built.hasSegments == currentHasSegments && built.rows == current) {
        built.unchanged = true;
        return built;
    }
    // Each row's haystack is folded once per row list; a keystroke only folds the query.
    built.folded.reserve(built.rows.size());
    for (const TranscriptRow &row : std::as_const(built.rows))
        built.folded.append(TranscriptSearch::fold(TranscriptSearch::haystack(row)));
    built.filterNames = filterNamesOf(built.rows);
    return built;
}

void TranscriptCardModel::rebuild()
{
    const std::optional<NativeSessionRecord> record = m_deps.record ? m_deps.record() : std::nullopt;
    const TranscriptRules::Names names = TranscriptRules::namesInForce(m_savedNames, record);
    if (!m_deps.buildOffThread) {
        applyBuilt(buildRows(record, names, m_rows, m_hasSegments));
        return;
    }
    // The last build asked for is the one that lands; the rows shown stay until then.
    const quint64 serial = ++m_buildSerial;
    // Only the first of several overlapping builds changes m_building, which emptyText() reads, so
    // only that one is announced.
    const bool wasBuilding = m_building;
    m_building = true;
    auto *watcher = new QFutureWatcher<BuiltRows>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        // With builds 1 and 2 under way, the result of 1 is thrown away whichever finishes first.
        // As only the latest result is applied, m_rows is still the list that build was compared
        // with, and its "unchanged" verdict holds.
        if (serial == m_buildSerial)
            applyBuilt(watcher->result());
    });
    // The arguments are copied for the worker; for m_rows that is a cheap shared copy, not a copy
    // of each row.
    watcher->setFuture(QtConcurrent::run(&TranscriptCardModel::buildRows, record, names, m_rows, m_hasSegments));
    if (!wasBuilding)
        emit contentChanged();
}

void TranscriptCardModel::applyBuilt(BuiltRows built)
{
    // Has to be read before the flag is cleared and the rows replaced. It is true only when a
    // worker's result lands on an empty list, so a direct build does not scroll to a match by
    // itself.
    const bool firstRows = m_building && m_rows.isEmpty();
    m_building = false;
    m_speakers = std::move(built.speakers);
    if (built.unchanged) {
        emit contentChanged(); // ownership or names may differ
        return;
    }
    freeOnWorker(std::exchange(m_rows, std::move(built.rows)),
                 std::exchange(m_foldedHaystacks, std::move(built.folded)));
    // From here until refilter() hands over new records, the listed ones are out of date and their
    // row texts read as empty.
    ++m_generation;
    m_hasSegments = built.hasSegments;
    m_filterNames = std::move(built.filterNames);
    // Must come before refilter(), which marks the active row: the old index could point at
    // another row or past the end of the new list.
    m_activeIndex = TranscriptRules::activeRow(m_rows, m_hasSegments, currentTime(), playing());
    refilter();
    const QString active = activeId();
    // Compared by id, since a rebuild can move the same row to another index without the active
    // row having changed.
    if (active != m_lastActiveId) {
        m_lastActiveId = active;
        onActiveRowChanged();
    }
    // What was asked for before there were rows to find.
    if (m_revealWhenBuilt && m_jump) {
        m_revealWhenBuilt = false;
        // Takes the place of the search scroll, because reveal() clears the search.
        reveal(*m_jump);
    } else if (firstRows) {
        requestScrollToFirstSearchMatch();
    }
}

// Rebuilds two mappings: m_visible from list position to row index, and m_visiblePosition from row
// id to list position. With rows by Ann, Ben and Ann and the filter on Ann, m_visible is {0, 2}
// and the third row has position 1.
void TranscriptCardModel::refilter()
{
    const QString query = m_searchText.trimmed();
    const QString folded = TranscriptSearch::fold(query);
    const QStringList tokens = TranscriptSearch::tokens(query);
    m_visible.clear();
    m_visiblePosition.clear();
    m_visiblePosition.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const TranscriptRow &row = m_rows.at(i);
        if (!m_selectedSpeaker.isEmpty() && row.name != m_selectedSpeaker)
            continue;
        // The speaker and the search must both match. The haystacks run parallel to m_rows, so the
        // two lists must be replaced together.
        if (!query.isEmpty() && !TranscriptSearch::matches(m_foldedHaystacks.at(i), folded, tokens))
            continue;
        m_visiblePosition.insert(row.id, int(m_visible.size()));
        m_visible.append(int(i));
    }
    applyListRows();
    emit contentChanged();
}

void TranscriptCardModel::applyListRows()
{
    const QString query = m_searchText.trimmed();
    // Paused at 12 seconds, the active row stays highlighted; stopped at 0, none is.
    const bool activeShown = playing() || currentTime() > 0;
    QList<TranscriptListRow> list;
    list.reserve(m_visible.size());
    for (const int i : std::as_const(m_visible)) {
        TranscriptListRow r;
        r.id = m_rows.at(i).id;
        r.index = i;
        r.generation = m_generation;
        r.query = query;
        r.isActive = activeShown && i == m_activeIndex;
        // Stays 0 for the other rows, so a tick of the clock alters the record of the active row
        // only.
        r.wordTime = r.isActive ? currentTime() : 0;
        // The mark follows the row id, so it survives filtering and a rebuild that keeps the id.
        r.isFound = m_foundRowId && *m_foundRowId == r.id;
        r.showsTime = m_hasSegments;
        list.append(std::move(r));
    }
    m_list->setRecords(std::move(list));
}

QList<TranscriptRow> TranscriptCardModel::visibleRows() const
{
    QList<TranscriptRow> out;
    out.reserve(m_visible.size());
    for (const int i : m_visible)
        out.append(m_rows.at(i));
    return out;
}

QString TranscriptCardModel::emptyText() const
{
    // Says nothing while the first build runs, or the "No transcript" text would show before the
    // rows arrive.
    if (m_rows.isEmpty() && m_building)
        return {};
    if (m_rows.isEmpty())
        return QStringLiteral("No transcript has been saved for this session yet.");
    if (m_visible.isEmpty())
        return QStringLiteral("No transcript matches \"") + m_searchText.trimmed() + QStringLiteral("\".");
    return {};
}

QString TranscriptCardModel::matchCountText() const
{
    if (!searching())
        return {};
    // Counts rows, not occurrences: a row with the word twice adds one. Rows hidden by the speaker
    // filter are not counted.
    const qsizetype n = m_visible.size();
    if (n == 0)
        return QStringLiteral("No matches");
    return QString::number(n) + (n == 1 ? QStringLiteral(" match") : QStringLiteral(" matches"));
}

QStringList TranscriptCardModel::speakerFilterNames() const
{
    return m_filterNames;
}

QStringList TranscriptCardModel::filterNamesOf(const QList<TranscriptRow> &rows)
{
    QSet<QString> seen;
    QStringList names;
    for (const TranscriptRow &row : rows) {
        if (!seen.contains(row.name)) {
            seen.insert(row.name);
            names.append(row.name);
        }
    }
    // With fewer than two names a filter would have nothing to choose between.
    if (names.size() < 2)
        return {};
    // Plain code-point order: upper-case ASCII before lower-case.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // QString's own order compares UTF-16 units, which puts U+1F600 (first unit D83D) before
        // U+FF21; whole code points put it after.
        const QList<uint> x = a.toUcs4();
        const QList<uint> y = b.toUcs4();
        return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
    });
    return names;
}

std::optional<TranscriptRow> TranscriptCardModel::activeRow() const
{
    if (m_activeIndex < 0)
        return std::nullopt;
    return m_rows.at(m_activeIndex);
}

QString TranscriptCardModel::activeId() const
{
    return m_activeIndex < 0 ? QString() : m_rows.at(m_activeIndex).id;
}

int TranscriptCardModel::visiblePosition(const QString &rowId) const
{
    // Returns -1 for a row that the search or the speaker filter hides, and for an unknown id.
    return m_visiblePosition.value(rowId, -1);
}

// ---- Inputs and their change handlers -----------------------------------------------------------

void TranscriptCardModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    // Filters before the signal, so a listener already sees the new rows and match count.
    refilter();
    emit searchTextChanged();
    if (searching()) {
        // Following goes off first, or playback would pull the list away from the match it is
        // about to show.
        setAutoFollow(false);
        requestScrollToFirstSearchMatch();
    } else if (playing() && m_selectedSpeaker.isEmpty()) {
        setAutoFollow(true);
    }
    syncFollowOverlayState();
}

void TranscriptCardModel::setSelectedSpeaker(const QString &name)
{
    if (m_selectedSpeaker == name)
        return;
    m_selectedSpeaker = name;
    refilter();
    emit selectedSpeakerChanged();
    // Picking a speaker stops following and goes to that speaker's first row; going back to
    // everyone while playing, with no search, resumes it.
    setAutoFollow(noSearchNoFilter() && playing());
    // Asked for explicitly because setAutoFollow() returns early when following was already on.
    if (m_autoFollow && m_activeIndex >= 0)
        requestScroll(activeId());
    else if (!m_visible.isEmpty())
        requestScroll(m_rows.at(m_visible.first()).id);
    syncFollowOverlayState();
}

void TranscriptCardModel::setAutoFollow(bool follow)
{
    if (m_autoFollow == follow)
        return;
    m_autoFollow = follow;
    emit autoFollowChanged();
    // Turning following on moves to the active row at once instead of waiting for the next row to
    // start.
    if (follow && noSearchNoFilter() && m_activeIndex >= 0)
        scrollTo(activeId());
    syncFollowOverlayState();
}

void TranscriptCardModel::onActiveRowChanged()
{
    if (m_activeIndex >= 0 && m_autoFollow && noSearchNoFilter())
        scrollTo(activeId());
    syncFollowOverlayState();
}

void TranscriptCardModel::onCurrentTimeChanged()
{
    const int before = m_activeIndex;
    m_activeIndex = TranscriptRules::activeRow(m_rows, m_hasSegments, currentTime(), playing());
    // Only the active row's highlighting depends on the time.
    if (before != m_activeIndex || m_activeIndex >= 0)
        applyListRows();
    const QString active = activeId();
    if (active != m_lastActiveId) {
        m_lastActiveId = active;
        onActiveRowChanged();
    }
    // The same row can stay active and still be out of view, for instance after a resize, so it is
    // brought back without waiting for a change of row. While it is in view no scroll is sent on
    // each tick.
    if (m_autoFollow && noSearchNoFilter() && m_activeIndex >= 0 && returnDirection())
        scrollTo(active);
    syncFollowOverlayState();
}

void TranscriptCardModel::onPlayingChanged()
{
    // The active row depends on the playing state as well as the time, so it is worked out again
    // even though the time has not moved.
    m_activeIndex = TranscriptRules::activeRow(m_rows, m_hasSegments, currentTime(), playing());
    applyListRows();
    const QString active = activeId();
    if (active != m_lastActiveId) {
        m_lastActiveId = active;
        onActiveRowChanged();
    }
    if (playing()) {
        if (noSearchNoFilter()) {
            setAutoFollow(true);
            // setAutoFollow() scrolls only when its value changes, so this covers playback
            // starting with following already on.
            if (m_activeIndex >= 0)
                scrollTo(activeId());
        }
    } else {
        setOverlay({});
    }
}

void TranscriptCardModel::setJump(const std::optional<TranscriptJump> &jump)
{
    // The same jump set twice reveals once. Setting none only forgets the stored jump; the found
    // row keeps its mark.
    if (m_jump == jump)
        return;
    m_jump = jump;
    if (jump)
        reveal(*jump);
}

void TranscriptCardModel::setSourceQuery(const std::optional<QString> &query)
{
    if (m_sourceQuery == query)
        return;
    m_sourceQuery = query;
    if (query) {
        setSearchText(*query);
        // Needed besides the search call, which returns early if the text is the same and turns
        // following on if the text is empty during playback.
        setAutoFollow(false);
    }
}

void TranscriptCardModel::appeared()
{
    if (m_sourceQuery) {
        setSearchText(*m_sourceQuery);
        setAutoFollow(false);
    }
    // Comes after the source query, so with both set the jump wins: reveal() clears the search and
    // shows the row among all the others.
    if (m_jump)
        reveal(*m_jump);
    syncFollowOverlayState();
}

void TranscriptCardModel::disappeared()
{
    setOverlay({});
}

// ---- Scrolling, jumps and returns ---------------------------------------------------------------

void TranscriptCardModel::scrollTo(const QString &rowId)
{
    const int position = visiblePosition(rowId);
    // A row hidden by a filter has no position to scroll to, so the request is dropped silently.
    if (position >= 0)
        emit scrollRequested(position, rowId);
}

void TranscriptCardModel::requestScroll(const QString &rowId)
{
    // The target is remembered even when the row is not listed and no scroll goes out.
    m_scrollTargetId = rowId;
    scrollTo(rowId);
    syncFollowOverlayState();
}

void TranscriptCardModel::requestScrollToFirstSearchMatch()
{
    if (searching() && !m_visible.isEmpty())
        requestScroll(m_rows.at(m_visible.first()).id);
}

void TranscriptCardModel::submitSearch()
{
    requestScrollToFirstSearchMatch();
}

void TranscriptCardModel::clearSearch()
{
    setSearchText(QString());
    // Needed when the search was already empty, since setSearchText() then returns before it would
    // resume following.
    if (playing() && m_selectedSpeaker.isEmpty())
        setAutoFollow(true);
}

void TranscriptCardModel::reveal(const TranscriptJump &jump)
{
    // Search and speaker are cleared so that no filter can hide the target, and following is
    // turned off so that playback does not scroll away from it.
    setSearchText(QString());
    setSelectedSpeaker(QString());
    setAutoFollow(false);
    // With no rows yet but a build under way, applyBuilt() repeats the jump; with no rows and no
    // build, only the filters are cleared.
    m_revealWhenBuilt = m_rows.isEmpty() && m_building;
    if (m_rows.isEmpty())
        return;
    // Takes the last row that starts no later than half a second after the jump, or the first row
    // if none does. With rows at 0, 10 and 20, a jump to 19.6 gives the row at 20 (20 <= 20.1) and
    // a jump to 19.4 the row at 10.
    const TranscriptRow *target = &m_rows.first();
    for (const TranscriptRow &row : std::as_const(m_rows)) {
        if (row.start <= jump.seconds + 0.5)
            target = &row;
    }
    const QString id = target->id;
    if (m_foundRowId != id) {
        m_foundRowId = id;
        applyListRows();
        emit foundRowIdChanged();
    }
    // Carries the id rather than a position, so the row is looked up again when the timer fires
    // and a list changed in between does no harm.
    QTimer::singleShot(150, this, [this, id] { requestScroll(id); });
}

void TranscriptCardModel::requestReturn()
{
    returnToCurrentTranscript();
}

void TranscriptCardModel::returnToCurrentTranscript()
{
    if (m_activeIndex < 0)
        return;
    // Fixed now, so both scrolls below go to the same row even if playback moves on to the next
    // one meanwhile.
    const QString id = activeId();
    setSearchText(QString());
    setSelectedSpeaker(QString());
    setAutoFollow(true);
    setOverlay({});
    // Once the list has the rows back, and once more after it settled.
    const quint64 serial = ++m_returnSerial;
    QTimer::singleShot(0, this, [this, id, serial] {
        requestScroll(id);
        QTimer::singleShot(50, this, [this, id, serial] {
            // A second press within the 50 ms raises the serial, and the earlier press's late
            // scroll is then skipped.
            if (serial == m_returnSerial)
                requestScroll(id);
        });
    });
}

void TranscriptCardModel::userDragged()
{
    // While paused there is no playback position to move away from, so a drag changes nothing.
    if (!playing())
        return;
    setAutoFollow(false);
    syncFollowOverlayState();
}

// ---- The return button --------------------------------------------------------------------------

void TranscriptCardModel::setViewportHeight(double height)
{
    if (m_viewportHeight == height)
        return;
    m_viewportHeight = height;
    // Left to the next turn of the event loop, so row frames reported in the meantime are judged
    // together with the new height.
    QTimer::singleShot(0, this, [this] { syncFollowOverlayState(); });
}

void TranscriptCardModel::setRowFrames(const QVariantList &frames)
{
    Frames next;
    for (const QVariant &value : frames) {
        const QVariantMap frame = value.toMap();
        next.insert(frame.value(QStringLiteral("id")).toString(),
                    {frame.value(QStringLiteral("top")).toDouble(), frame.value(QStringLiteral("bottom")).toDouble()});
    }
    if (next == m_rowFrames)
        return;
    m_rowFrames = std::move(next);
    syncFollowOverlayState();
}

// Tells which way the active row lies from what is on screen, or nothing when it is in view or
// cannot be judged. It uses the row's own frame if there is one, and otherwise compares list
// positions with the rows in view.
std::optional<TranscriptReturnDirection> TranscriptCardModel::returnDirection(
    const QString &activeId, const std::function<int(const QString &)> &position, double height, const Frames &frames,
    const TranscriptFollowOverlayState &overlay)
{
    // While there is nothing to measure, a button already showing keeps its direction, so it does
    // not flicker off as the frames are replaced.
    const auto fallBack = [&]() -> std::optional<TranscriptReturnDirection> {
        if (overlay.isVisible)
            return overlay.direction;
        return std::nullopt;
    };
    if (activeId.isEmpty())
        return std::nullopt;
    const int activePosition = position(activeId);
    // A row hidden by the search or the filter lies in neither direction; down is given so that
    // the button is still offered.
    if (activePosition < 0)
        return TranscriptReturnDirection::down;
    if (height <= 0)
        return fallBack();
    const auto own = frames.constFind(activeId);
    if (own != frames.cend()) {
        const auto [top, bottom] = own.value();
        if (bottom <= returnMargin)
            return TranscriptReturnDirection::up;
        if (top >= height - returnMargin)
            return TranscriptReturnDirection::down;
        return std::nullopt;
    }
    // Without a frame of its own the row is placed by order: if positions 3 to 8 are in view, an
    // active row at 12 is down, one at 1 is up, and one at 5 gives nothing.
    int earliest = -1;
    int latest = -1;
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        const auto [top, bottom] = it.value();
        if (!(bottom > returnMargin && top < height - returnMargin))
            continue;
        const int p = position(it.key());
        // Frames can still include rows that a new filter has removed; they have no position and
        // are skipped.
        if (p < 0)
            continue;
        earliest = earliest < 0 ? p : std::min(earliest, p);
        latest = std::max(latest, p);
    }
    if (earliest < 0)
        return fallBack();
    if (activePosition < earliest)
        return TranscriptReturnDirection::up;
    if (activePosition > latest)
        return TranscriptReturnDirection::down;
    return std::nullopt;
}

std::optional<TranscriptReturnDirection> TranscriptCardModel::returnDirection() const
{
    return returnDirection(activeId(), [this](const QString &id) { return visiblePosition(id); }, m_viewportHeight,
                           m_rowFrames, m_overlay);
}

bool TranscriptCardModel::shouldShowReturnOverlay() const
{
    // The button shows only when playback runs, following is off and the active row is out of
    // view; following itself brings the row back otherwise.
    return playing() && m_activeIndex >= 0 && !m_autoFollow && returnDirection().has_value();
}

void TranscriptCardModel::syncFollowOverlayState()
{
    TranscriptFollowOverlayState wanted;
    if (shouldShowReturnOverlay()) {
        if (const auto direction = returnDirection())
            wanted = {true, *direction};
    }
    // Called from many handlers, often several times for one input; setOverlay() signals only when
    // the state differs.
    setOverlay(wanted);
}

void TranscriptCardModel::setOverlay(const TranscriptFollowOverlayState &state)
{
    if (m_overlay == state)
        return;
    m_overlay = state;
    emit followOverlayChanged();
}

// ---- Naming -------------------------------------------------------------------------------------

// The last build's, read from the same record; the record's own before any build.
QList<TranscriptSpeakerToName> TranscriptCardModel::speakersToName(const std::optional<NativeSessionRecord> &record) const
{
    return m_speakers ? *m_speakers : TranscriptSpeakerNames::speakersToName(record);
}

bool TranscriptCardModel::canNameSpeakers() const
{
    const std::optional<NativeSessionRecord> record = m_deps.record ? m_deps.record() : std::nullopt;
    const bool signedIn = m_deps.account && m_deps.account->isSignedIn();
    const QString profileId = m_deps.account ? m_deps.account->userId() : QString();
    // Speakers come from the last build, but the record and the account are read afresh, so a
    // change of account counts without a rebuild.
    return TranscriptSpeakerNames::canNameSpeakers(signedIn, record, profileId, speakersToName(record));
}

QString TranscriptCardModel::namingButtonTitle() const
{
    const std::optional<NativeSessionRecord> record = m_deps.record ? m_deps.record() : std::nullopt;
    const auto names = TranscriptSpeakerNames::namesForSheet(speakersToName(record), namesInForce());
    return names.isEmpty() ? QStringLiteral("Add speaker names") : QStringLiteral("Edit speaker names");
}

void TranscriptCardModel::openSpeakerNames()
{
    // One sheet at a time: a second request while one is open keeps what has been typed there.
    if (m_sheet)
        return;
    const std::optional<NativeSessionRecord> record = m_deps.record ? m_deps.record() : std::nullopt;
    // Read from the record itself, as the last build may be older than the record while a worker
    // is still running.
    const QList<TranscriptSpeakerToName> speakers = TranscriptSpeakerNames::speakersToName(record);
    m_sheet = new TranscriptSpeakerNamesSheetModel(
        speakers, TranscriptSpeakerNames::namesForSheet(speakers, namesInForce()),
        [this](TranscriptRules::Names names) { return saveSpeakerNames(std::move(names)); }, this);
    connect(m_sheet, &TranscriptSpeakerNamesSheetModel::dismissed, this, [this] {
        if (!m_sheet)
            return;
        // Deleted later because the sheet is still emitting this signal; the pointer is cleared at
        // once, so a repeated signal does nothing and a new sheet can open.
        m_sheet->deleteLater();
        m_sheet = nullptr;
        emit namesSheetChanged();
    });
    emit namesSheetChanged();
}

QCoro::Task<> TranscriptCardModel::saveSpeakerNames(TranscriptRules::Names names)
{
    Tasks::Guard guard(this);
    const std::optional<NativeSessionRecord> record = m_deps.record ? m_deps.record() : std::nullopt;
    if (!record)
        co_return;
    QSet<QString> labels;
    for (const TranscriptSpeakerToName &speaker : TranscriptSpeakerNames::speakersToName(record))
        labels.insert(speaker.label);
    // Starts from the names in force, so the request carries the merged set and not just what the
    // sheet returned.
    const TranscriptRules::Names kept = namesInForce();
    const TranscriptRules::Names all = TranscriptSpeakerNames::merged(kept, labels, names);
    // The client renews a due token first; a failed renewal leaves the stored one.
    const TranscriptRules::Names saved = co_await guard(m_deps.saveSpeakerNames(*record, all));
    // Stored before rebuild(), which reads it to name the rows.
    m_savedNames = saved;
    rebuild();
    // Sent here as well because a rebuild that joins one already running on a worker announces
    // nothing until its result lands.
    emit contentChanged();
    // Comes last, so the new names are taken up here without waiting for the session list to
    // reload.
    if (m_deps.sessions)
        co_await guard(m_deps.sessions->reloadForAccount(true));
}
