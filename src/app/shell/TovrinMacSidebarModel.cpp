/*
 * Turns the account, session, project, class, recording and navigation stores into two keyed row
 * lists, and turns clicks on those rows back into navigation and store calls. Store signals lead
 * to one full rebuild of both lists; the clock alone only rewrites time labels. Row actions take a
 * row key and look the row up in the lists as they stand, so a key whose row has gone does
 * nothing. Long-running work such as polling is cancelled by raising a generation number that each
 * loop compares with its own. Dependencies may be missing one by one, so stores and optional
 * pieces are tested before use.
 */
#include "app/shell/TovrinMacSidebarModel.h"

#include "account/AccountRecords.h"
#include "app/FirstFrame.h"
#include "sessions/MacDeleteConfirmSheetModel.h"
#include "app/shell/SidebarCreateModel.h"
#include "app/shell/SidebarRowsBuilder.h"
#include "app/shell/SidebarRules.h"
#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionRowData.h"
#include "classes/MacClassLectures.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "recorder/RecorderController.h"
#include "uploads/AppModel.h"

#include <QCoroTimer>
#include <QGuiApplication>
#include <QTextBoundaryFinder>
#include <chrono>

namespace {

// A function-local static is built on first use, so the factory can be registered from any other
// initialiser without depending on the order of static initialisation.
std::function<TovrinMacSidebarModel::Dependencies()> &applicationDependencies()
{
    static std::function<TovrinMacSidebarModel::Dependencies()> make;
    return make;
}

using FullDate = std::function<QString(const QDateTime &)>;

// Falls back to the system locale's long format in local time when no formatter was given, so the
// tooltip role can call the result without testing it.
FullDate fullDateOr(const FullDate &given)
{
    if (given)
        return given;
    return [](const QDateTime &d) { return QLocale::system().toString(d.toLocalTime(), QLocale::LongFormat); };
}

// The getters run when a view asks for a role, not when a row is built. That puts off the cost of
// the time label and the session tooltip until they are shown. The model pointer is kept
// unguarded, which holds because the lists carrying these roles are members of that same model.
QList<KeyedListModel<SidebarRow>::Role> rowRoles(const FullDate &fullDate, const TovrinMacSidebarModel *model)
{
    using R = SidebarRow;
    return {
        {"key", [](const R &r) { return QVariant(r.key); }},
        {"kind", [](const R &r) { return QVariant(int(r.kind)); }},
        {"itemId", [](const R &r) { return QVariant(r.itemId); }},
        {"classId", [](const R &r) { return QVariant(r.classId); }},
        {"title", [](const R &r) { return QVariant(r.title); }},
        {"symbol", [](const R &r) { return QVariant(r.icon); }},
        {"leading", [](const R &r) { return QVariant(r.leading); }},
        {"detail", [model](const R &r) { return QVariant(model->detail(r)); }},
        {"tooltip",
         [fullDate](const R &r) {
             // A session row carries its tooltip as parts and is put into words here; a row
             // without parts uses its ready-made text.
             return QVariant(r.sessionTooltip ? SidebarRules::sessionTooltip(*r.sessionTooltip, fullDate) : r.tooltip);
         }},
        {"isItem", [](const R &r) { return QVariant(r.isItem); }},
        {"isChild", [](const R &r) { return QVariant(r.isChild); }},
        {"isNew", [](const R &r) { return QVariant(r.isNew); }},
        {"isLoading", [](const R &r) { return QVariant(r.isLoading); }},
        {"isSelected", [](const R &r) { return QVariant(r.isSelected); }},
        {"disclosure", [](const R &r) { return QVariant(r.disclosure); }},
        {"isPinned", [](const R &r) { return QVariant(r.isPinned); }},
        {"canPin", [](const R &r) { return QVariant(r.canPin); }},
        {"canDelete", [](const R &r) { return QVariant(r.canDelete); }},
        {"canDrag", [](const R &r) { return QVariant(r.canDrag); }},
        {"dragPayload", [](const R &r) { return QVariant(r.dragPayload); }},
        {"rowHeight", [](const R &r) { return QVariant(r.height()); }},
    };
}

// Cuts at a grapheme boundary, not after one QChar, so a letter followed by a combining accent, or
// an emoji made of a surrogate pair, stays whole. The finder returns -1 when it has no next
// boundary; left(1) then gives at most one QChar, and an empty string for empty text.
QString firstCharacter(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end <= 0 ? text.left(1) : text.left(end);
}

} // namespace

void TovrinMacSidebarModel::setApplicationDependencies(std::function<Dependencies()> make)
{
    applicationDependencies() = std::move(make);
}

// With no factory registered the model is built on empty dependencies: the stores are null, and
// both lists are still usable.
TovrinMacSidebarModel::TovrinMacSidebarModel(QObject *parent)
    : TovrinMacSidebarModel(applicationDependencies() ? applicationDependencies()() : Dependencies{}, parent)
{
}

// The row lists read fullDate out of m_deps while they are initialised, so m_deps has to be
// declared before them in the class. The body then runs in a fixed order: fill in defaults,
// connect the sources, attach, take the starting state, build once.
TovrinMacSidebarModel::TovrinMacSidebarModel(Dependencies dependencies, QObject *parent)
    : QObject(parent),
      m_deps(std::move(dependencies)),
      m_sessionRows([](const SidebarRow &r) { return r.key; }, rowRoles(fullDateOr(m_deps.pieces.fullDate), this)),
      m_projectRows([](const SidebarRow &r) { return r.key; }, rowRoles(fullDateOr(m_deps.pieces.fullDate), this))
{
    // A given wait replaces the real timer for both the loading poll and the minute tick.
    if (!m_deps.wait)
        m_deps.wait = [](qint64 ms) -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); };
    // The three readers go in together and only when visibleRecordings was not given; a caller
    // that supplies it keeps its own versions of the other two as well. Each closure tests its
    // QPointer and answers with an empty result once the app model is gone.
    if (!m_deps.visibleRecordings && m_deps.model) {
        QPointer<AppModel> model = m_deps.model;
        m_deps.visibleRecordings = [model] { return model ? model->visibleRecordings() : QList<RecordingManifest>(); };
        m_deps.uploadStatusTitles = [model] {
            QHash<QString, QString> titles;
            if (model) {
                for (auto it = model->uploadStatus().cbegin(); it != model->uploadStatus().cend(); ++it)
                    titles.insert(it.key(), it.value().title());
            }
            return titles;
        };
        m_deps.savedRecordingCount = [model] {
            int saved = 0;
            if (model) {
                for (const RecordingManifest &r : model->recordings())
                    saved += r.state == RecordingState::saved ? 1 : 0;
            }
            return saved;
        };
    }
    if (m_deps.account && m_deps.projects) {
        m_creator = new SidebarCreateModel(*m_deps.account, *m_deps.projects, {}, this);
        // The new project opens at once.
        connect(m_creator, &SidebarCreateModel::projectCreated, this, [this](const ProjectRowData &project) {
            openAtRoot(int(project.isClass() ? Destination::Kind::Class : Destination::Kind::Project), project.id, {}, {},
                       project.title);
        });
    }
    // Connecting comes before the starting state is taken, so a change set off by that work is
    // already heard.
    connectSources();
    if (m_deps.attach)
        m_deps.attach(*this);
    // First display: the account's seen and pins, the opened session, class preparation. What
    // they change while they start (the seen and pinned sessions the account had) is in the one
    // build of the rows that follows, not in a build of its own each.
    m_holdingRebuilds = true;
    followAccount();
    followOpenedSession();
    // This first call only records which session is on top. It asks for no scroll.
    followFirstSession();
    startClassPreparation();
    m_holdingRebuilds = false;
    rebuildLists();
    // Takes the starting count, so recordings already saved at launch are not later mistaken for
    // new ones.
    if (m_deps.savedRecordingCount)
        m_savedCount = m_deps.savedRecordingCount();
    scheduleMinuteRedraw();
}

// Passes an empty profile id to the live piece, so the channel, which is shared and outlives the
// model, does not go on following the account on its behalf.
TovrinMacSidebarModel::~TovrinMacSidebarModel()
{
    if (m_deps.pieces.followLive)
        m_deps.pieces.followLive(QString());
}

void TovrinMacSidebarModel::connectSources()
{
    // The rows are rebuilt before the first session is followed, because following may ask the
    // view to scroll to a session, and its row has to be in the list by then.
    if (m_deps.sessions) {
        connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, this, [this] {
            rebuildLists();
            followFirstSession();
        });
        connect(m_deps.sessions, &NativeSessionStore::isReadingDeviceCopyChanged, this,
                &TovrinMacSidebarModel::listsChanged);
    }
    if (m_deps.projects) {
        connect(m_deps.projects, &ProjectCloudStore::projectsChanged, this, [this] {
            rebuildLists();
            startClassPreparation();
        });
        connect(m_deps.projects, &ProjectCloudStore::hasLoadedChanged, this, &TovrinMacSidebarModel::listsChanged);
    }
    if (m_deps.classes) {
        connect(m_deps.classes, &MacClassLectures::classesChanged, this, &TovrinMacSidebarModel::rebuildLists);
        connect(m_deps.classes, &MacClassLectures::openClassIDsChanged, this, [this] {
            rebuildLists();
            startClassPreparation();
        });
        connect(m_deps.classes, &MacClassLectures::openClassIDChanged, this, &TovrinMacSidebarModel::classToRevealChanged);
    }
    if (m_deps.navigator) {
        // Opening a session can mark it seen, and the seen store's signal then leads to a further
        // rebuild. The selection is announced first and does not wait for the rows.
        connect(m_deps.navigator, &Navigator::stackChanged, this, [this] {
            emit selectionChanged();
            rebuildLists();
            followOpenedSession();
        });
    }
    // A deletion asked about is the user's: its sheet goes when the user does.
    AccountSession::forgetOnUserChange(nullptr, m_deps.account, this, [this] {
        if (m_pendingDelete)
            setPendingDelete(std::nullopt);
    });
    if (m_deps.account) {
        // followAccount goes before the rebuild: it points the seen and pinned stores at the new
        // account, so the rows are not built with the marks of the previous one.
        connect(m_deps.account, &AccountSession::changed, this, [this] {
            emit accountChanged();
            followAccount();
            rebuildLists();
            startClassPreparation();
        });
    }
    if (m_deps.model) {
        connect(m_deps.model, &AppModel::recordingsChanged, this, &TovrinMacSidebarModel::localRecordingsChanged);
        connect(m_deps.model, &AppModel::uploadStatusChanged, this, &TovrinMacSidebarModel::rebuildLists);
    }
    if (m_deps.recorder) {
        // The loop works because the three signals share one signature, which gives the list a
        // single pointer-to-member type. A signal with other parameters can't be added to it.
        for (auto signal : {&RecorderController::phaseChanged, &RecorderController::isPausedChanged,
                            &RecorderController::elapsedSecondsChanged})
            connect(m_deps.recorder, signal, this, &TovrinMacSidebarModel::recordingLineChanged);
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationBecameActive();
        });
    }
}

// ---- Derived values

QDateTime TovrinMacSidebarModel::now() const
{
    return (m_deps.clock ? *m_deps.clock : Clock::shared()).now();
}

QString TovrinMacSidebarModel::profileId() const
{
    return m_deps.account ? m_deps.account->userId() : QString();
}

bool TovrinMacSidebarModel::isSignedIn() const
{
    return m_deps.account && m_deps.account->isSignedIn();
}

// Goes through NativeAccountProfile so the rule for choosing a name stays in one place. Without an
// account a blank profile supplies the name.
QString TovrinMacSidebarModel::resolvedName() const
{
    if (!m_deps.account)
        return NativeAccountProfile{}.resolvedName();
    NativeAccountProfile profile;
    profile.id = m_deps.account->userId();
    profile.email = m_deps.account->userEmail();
    profile.displayName = m_deps.account->userDisplayName();
    return profile.resolvedName().trimmed();
}

// Tries the resolved name, then the email address, then the letter A. A name such as "élodie"
// gives "É".
QString TovrinMacSidebarModel::avatarInitial() const
{
    QString name = resolvedName();
    if (name.isEmpty() && m_deps.account)
        name = m_deps.account->userEmail().trimmed();
    return name.isEmpty() ? QStringLiteral("A") : firstCharacter(name).toUpper();
}

bool TovrinMacSidebarModel::showsRecordingLine() const
{
    return m_deps.recorder && m_deps.recorder->phase() == RecorderController::Phase::Recording;
}

QString TovrinMacSidebarModel::recordingLine() const
{
    if (!m_deps.recorder)
        return {};
    return SidebarRules::recordingLine(m_deps.recorder->isPaused(), m_deps.recorder->elapsedSeconds());
}

// Content height is the row count times 31. Two rows need 62, below the minimum of 93, so both
// bounds are 62; five rows need 155 and give 93 to 155; twelve need 372 and give 93 to 310.
int TovrinMacSidebarModel::sessionsMinHeight() const
{
    return SidebarRules::heightBounds(sessionsCount() * SidebarRules::rowStep, SidebarRules::sessionsMin,
                                      SidebarRules::sessionsMax).first;
}

int TovrinMacSidebarModel::sessionsMaxHeight() const
{
    return SidebarRules::heightBounds(sessionsCount() * SidebarRules::rowStep, SidebarRules::sessionsMin,
                                      SidebarRules::sessionsMax).second;
}

// The -1 stands for no maximum, and only the lower bound is used. A content height of 100 gives
// 100, and one of 400 gives 124.
int TovrinMacSidebarModel::projectsMinHeight() const
{
    return SidebarRules::heightBounds(m_projectsHeight, SidebarRules::projectsMin, -1).first;
}

// Stays blank while the device copy is being read, because an empty list at that point doesn't yet
// mean the account has no sessions.
QString TovrinMacSidebarModel::sessionsEmptyText() const
{
    if (m_deps.sessions && m_deps.sessions->isReadingDeviceCopy())
        return QString();
    return QStringLiteral("No sessions yet");
}

// Tells whether the list can be taken as it stands. Having rows, no store or nobody signed in
// settles it at once. A signed-in account with an empty list is settled only when the device copy
// has been read and the store has an active cache key.
bool TovrinMacSidebarModel::sessionsSettled() const
{
    const NativeSessionStore *store = m_deps.sessions;
    if (!store || !store->sessions().isEmpty() || !isSignedIn())
        return true;
    return !store->isReadingDeviceCopy() && !store->activeCacheKey().isEmpty();
}

QString TovrinMacSidebarModel::projectsEmptyText() const
{
    return m_deps.projects && m_deps.projects->hasLoaded() ? QStringLiteral("No projects yet") : QString();
}

// The root page sits at depth 1, so a session counts as opened only when it lies above the root.
std::optional<QString> TovrinMacSidebarModel::openedSessionID() const
{
    if (!m_deps.navigator || m_deps.navigator->depth() <= 1)
        return std::nullopt;
    const Destination d = m_deps.navigator->current();
    return d.kind == Destination::Kind::Session ? std::optional<QString>(d.id) : std::nullopt;
}

// A lecture answers with its parent's id, so the class is still reported as open while one of its
// lectures is shown.
std::optional<QString> TovrinMacSidebarModel::openedProjectID() const
{
    if (!m_deps.navigator || m_deps.navigator->depth() <= 1)
        return std::nullopt;
    const Destination d = m_deps.navigator->current();
    if (d.kind == Destination::Kind::Project || d.kind == Destination::Kind::Class)
        return d.id;
    if (d.kind == Destination::Kind::Lecture)
        return d.parentId;
    return std::nullopt;
}

std::optional<QString> TovrinMacSidebarModel::openedClassExamsID() const
{
    if (!m_deps.navigator || m_deps.navigator->depth() <= 1)
        return std::nullopt;
    const Destination d = m_deps.navigator->current();
    return d.kind == Destination::Kind::Class && d.tab == QLatin1String("exams") ? std::optional<QString>(d.id)
                                                                                : std::nullopt;
}

std::optional<QString> TovrinMacSidebarModel::openedClassLectureID() const
{
    if (!m_deps.navigator || m_deps.navigator->depth() <= 1)
        return std::nullopt;
    const Destination d = m_deps.navigator->current();
    return d.kind == Destination::Kind::Lecture ? std::optional<QString>(d.id) : std::nullopt;
}

// Without a navigator home counts as selected. The entry list must not be empty here, because
// constFirst has no defined result on an empty list.
bool TovrinMacSidebarModel::homeSelected() const
{
    if (!m_deps.navigator)
        return true;
    const Destination d = m_deps.navigator->current();
    // The root page is the home tab's (the home screen's host may show another tab there).
    const bool homeTab = m_deps.navigator->entries().constFirst().destination.kind == Destination::Kind::Home;
    return SidebarRules::homeSelected(homeTab, openedSessionID(), openedProjectID(), calendarSelected(),
                                      m_deps.navigator->depth() > 1 && d.kind == Destination::Kind::Tutor);
}

bool TovrinMacSidebarModel::calendarSelected() const
{
    return m_deps.navigator && m_deps.navigator->depth() > 1
        && m_deps.navigator->current().kind == Destination::Kind::Calendar;
}

QString TovrinMacSidebarModel::classToReveal() const
{
    return m_deps.classes ? m_deps.classes->openClassID().value_or(QString()) : QString();
}

// ---- Row actions

void TovrinMacSidebarModel::openAtRoot(int kind, const QString &id, const QString &parentId, const QString &tab,
                                       const QString &title)
{
    // The kind arrives as an int and is cast straight back, so callers have to pass a
    // Destination::Kind value.
    if (!m_deps.navigator)
        return;
    Destination d = Destination::of(Destination::Kind(kind), id, tab, title);
    d.parentId = parentId;
    m_deps.navigator->openAtRoot(d);
}

void TovrinMacSidebarModel::goHome()
{
    openAtRoot(int(Destination::Kind::Home), {});
}

void TovrinMacSidebarModel::openCalendar()
{
    openAtRoot(int(Destination::Kind::Calendar), {});
}

void TovrinMacSidebarModel::openAllSessions()
{
    openAtRoot(int(Destination::Kind::Sessions), {}, {}, {}, QStringLiteral("Sessions"));
}

void TovrinMacSidebarModel::openAllProjects()
{
    openAtRoot(int(Destination::Kind::Projects), {}, {}, {}, QStringLiteral("Projects"));
}

// The row is a copy, and it has to be: expanding a class or navigating sends signals that rebuild
// the lists, and a reference into them would not survive the switch below.
void TovrinMacSidebarModel::activate(const QString &key)
{
    const std::optional<SidebarRow> row = rowForKey(key);
    if (!row)
        return;
    switch (row->kind) {
    case SidebarRow::Kind::Upload:
        goHome();
        return;
    case SidebarRow::Kind::Session:
        openAtRoot(int(Destination::Kind::Session), row->itemId, {}, {}, row->title);
        return;
    case SidebarRow::Kind::Project:
        // A disclosure of 0 or more marks a class row and a negative one a plain project. Clicking
        // a class expands it as well as opening it, and never collapses it; toggleDisclosure does
        // that.
        if (row->disclosure >= 0 && m_deps.classes)
            m_deps.classes->setExpanded(row->itemId, true);
        openAtRoot(int(row->disclosure >= 0 ? Destination::Kind::Class : Destination::Kind::Project), row->itemId, {},
                   {}, row->title);
        return;
    case SidebarRow::Kind::ExamSheet: {
        // The page carries its class's name, as the class row opens it.
        const std::optional<ProjectRowData> project = projectById(row->classId);
        openAtRoot(int(Destination::Kind::Class), row->classId, {}, QStringLiteral("exams"),
                   project ? project->title : QStringLiteral("Exam sheet"));
        return;
    }
    case SidebarRow::Kind::Lecture:
        openAtRoot(int(Destination::Kind::Lecture), row->itemId, row->classId, {}, row->title);
        return;
    // A click on the add row itself does nothing. Its choices arrive through addToClass.
    case SidebarRow::Kind::ClassAdd:
        return;
    }
}

void TovrinMacSidebarModel::toggleDisclosure(const QString &key)
{
    const std::optional<SidebarRow> row = rowForKey(key);
    // 0 means collapsed, so a row at 0 is expanded and one above 0 is collapsed. A negative value
    // has nothing to toggle.
    if (row && row->disclosure >= 0 && m_deps.classes)
        m_deps.classes->setExpanded(row->itemId, row->disclosure == 0);
}

void TovrinMacSidebarModel::togglePin(const QString &key)
{
    const std::optional<SidebarRow> row = rowForKey(key);
    if (row && row->canPin && m_deps.pieces.setPinned)
        m_deps.pieces.setPinned(row->itemId, !row->isPinned);
}

void TovrinMacSidebarModel::addToClass(const QString &classId, const QString &action)
{
    // The class page runs the add, record or upload it is opened for.
    const std::optional<ClassMenuAction> known = ClassMenuActions::fromName(action);
    // An action name that isn't known stops here, before any navigation, so it neither opens the
    // class page nor leaves a request behind.
    if (!known)
        return;
    const std::optional<ProjectRowData> project = projectById(classId);
    openAtRoot(int(Destination::Kind::Class), classId, {}, ClassMenuActions::name(*known),
               project ? project->title : QString());
    if (m_deps.classes)
        m_deps.classes->setAddRequest(MacClassLectures::AddRequest{classId, *known});
}

void TovrinMacSidebarModel::dragEntered(const QString &key)
{
    const std::optional<SidebarRow> row = rowForKey(key);
    if (!row || !row->canDrag)
        return;
    m_dropTarget = row->itemId;
    rebuildLists();
}

void TovrinMacSidebarModel::dragExited(const QString &key)
{
    const std::optional<SidebarRow> row = rowForKey(key);
    // A row entered in the meantime keeps its own mark.
    if (row && m_dropTarget == row->itemId) {
        m_dropTarget.reset();
        rebuildLists();
    }
}

// The result tells the view whether the drop was taken, not whether the move has finished: true
// comes back as soon as the move is launched. The drop mark is cleared first, so a refused drop
// leaves none behind.
bool TovrinMacSidebarModel::drop(const QString &key, const QStringList &texts)
{
    const bool hadTarget = m_dropTarget.has_value();
    m_dropTarget.reset();
    if (hadTarget)
        rebuildLists();
    const std::optional<SidebarRow> row = rowForKey(key);
    // Only a lecture row that can itself be dragged takes a drop; class rows, exam sheets and add
    // rows refuse it.
    if (!row || row->kind != SidebarRow::Kind::Lecture || !row->canDrag)
        return false;
    const std::optional<QString> dragged = SidebarRules::acceptedDrop(texts, row->classId, row->itemId);
    if (!dragged || !m_deps.classes)
        return false;
    const std::optional<ProjectRowData> project = projectById(row->classId);
    if (!project)
        return false;
    Tasks::launch(m_deps.classes->move(*dragged, row->itemId, *project), m_deps.classes);
    return true;
}

// ---- Delete

void TovrinMacSidebarModel::requestDelete(const QString &key)
{
    // The row only says what may be deleted; the record itself is fetched again from its store. If
    // it has gone since the row was built, or the account may not delete it, no target results and
    // no sheet opens.
    const std::optional<SidebarRow> row = rowForKey(key);
    if (!row || !row->canDelete)
        return;
    std::optional<MacSidebarDeleteTarget> target;
    if (row->kind == SidebarRow::Kind::Project) {
        if (const auto project = projectById(row->itemId))
            target = MacSidebarDeleteTarget::projectDeleteAction(*project);
    } else if (row->kind == SidebarRow::Kind::Lecture) {
        const QList<NativeClassLecture> lectures =
            m_deps.classes ? m_deps.classes->lectures(row->classId) : QList<NativeClassLecture>();
        for (const NativeClassLecture &l : lectures) {
            if (l.record.id == row->itemId)
                target = MacSidebarDeleteTarget::lectureDeleteAction(l.record, profileId());
        }
    } else if (const auto record = sessionForKey(row->itemId)) {
        target = MacSidebarDeleteTarget::deleteAction(*record, profileId());
    }
    if (target)
        setPendingDelete(target);
}

// The one place where the pending target and its sheet change, so the two stay in step: a target
// has a sheet, and none means no sheet. Passing nullopt closes it.
void TovrinMacSidebarModel::setPendingDelete(std::optional<MacSidebarDeleteTarget> target)
{
    // The old sheet is released with deleteLater because this method also runs from the sheet's
    // own cancelled and done signals, and deleting it there would destroy the sender while it is
    // still emitting.
    if (m_deleteSheet) {
        m_deleteSheet->deleteLater();
        m_deleteSheet = nullptr;
    }
    m_pendingDelete = std::move(target);
    // The copy goes into the closure, so confirming acts on the target the sheet was opened for
    // even if m_pendingDelete has changed since.
    if (m_pendingDelete) {
        // Each opening starts with nothing running and no failure.
        const MacSidebarDeleteTarget pending = *m_pendingDelete;
        m_deleteSheet = new MacDeleteConfirmSheetModel(
            pending, [this, pending] { return remove(pending); }, this); // the sheet's model lives no longer than this
        connect(m_deleteSheet, &MacDeleteConfirmSheetModel::cancelled, this, [this] { setPendingDelete(std::nullopt); });
        connect(m_deleteSheet, &MacDeleteConfirmSheetModel::done, this, [this] { setPendingDelete(std::nullopt); });
    }
    emit pendingDeleteChanged();
}

// Returns the failure text, or nullopt on success. The page is closed and deleted is emitted only
// after the removal has succeeded, so a failed one leaves the open page alone.
QCoro::Task<std::optional<QString>> TovrinMacSidebarModel::remove(MacSidebarDeleteTarget target)
{
    if (!m_deps.pieces.remove)
        co_return QStringLiteral("This can't be removed right now.");
    Tasks::Guard guard(this);
    const std::optional<QString> failure = co_await guard(m_deps.pieces.remove(target));
    if (failure)
        co_return failure;
    // Sessions and lectures both carry their id in the record; only a project target uses the
    // project.
    const QString id = target.kind == MacSidebarDeleteTarget::Kind::project ? target.project.id : target.record.id;
    // What was removed closes where it is open.
    if (m_deps.navigator)
        m_deps.navigator->closeItem(id);
    emit deleted(id);
    co_return std::nullopt;
}

// ---- Lifetime work

void TovrinMacSidebarModel::startPolling()
{
    // Raising the number retires the loop that is running, and a new one starts only if something
    // is loading. If loop 3 is waiting when loading ends, the number becomes 4, and loop 3 returns
    // after its wait without another reload.
    const quint64 generation = ++m_pollGeneration;
    if (m_anythingLoading)
        Tasks::launch(pollWhileLoading(generation), this);
}

// Waits before it reloads, so the first reload comes one interval after loading began. The
// generation is compared after each await, since the rows can settle or a newer loop can start
// during either one.
QCoro::Task<> TovrinMacSidebarModel::pollWhileLoading(quint64 generation)
{
    Tasks::Guard guard(this);
    while (true) {
        co_await guard(m_deps.wait(pollMs));
        if (generation != m_pollGeneration)
            co_return;
        if (m_deps.sessions) {
            const ProjectsClient client(m_deps.account);
            co_await guard(client.reloadSessions(*m_deps.sessions, true));
        }
        if (generation != m_pollGeneration)
            co_return;
    }
}

// Reloads the sessions when the number of saved recordings grows. Going from 2 to 3 reloads; going
// from 3 to 2 only lowers the stored count, so a later rise to 3 reloads again. A negative stored
// count means there is nothing to compare with yet.
void TovrinMacSidebarModel::localRecordingsChanged()
{
    rebuildLists();
    if (!m_deps.savedRecordingCount)
        return;
    const int count = m_deps.savedRecordingCount();
    const bool grew = m_savedCount >= 0 && count > m_savedCount;
    m_savedCount = count;
    if (grew && m_deps.sessions)
        Tasks::launch(ProjectsClient(m_deps.account).reloadSessions(*m_deps.sessions, true), m_deps.sessions);
}

void TovrinMacSidebarModel::applicationBecameActive()
{
    // The lambda captures nothing and takes the model as a parameter, because parameters are
    // copied into the coroutine while captures would go with the lambda when this function
    // returns. The model is tested again after the first await, during which it may have been
    // destroyed.
    auto reload = [](QPointer<TovrinMacSidebarModel> self) -> QCoro::Task<> {
        // Arguments are built before each await: temporaries inside an awaited call's
        // arguments are not safe with this compiler.
        if (self && self->m_deps.sessions) {
            const ProjectsClient client(self->m_deps.account);
            co_await client.reloadSessions(*self->m_deps.sessions, false);
        }
        if (self && self->m_deps.projects) {
            const ProjectsClient client(self->m_deps.account);
            co_await client.reload(*self->m_deps.projects, false);
        }
    };
    Tasks::launch(reload(this), this);
}

// The account's change signal also comes when the user is the same, so an unchanged id returns
// early and nothing is started twice. The flag lets the first call through, even for an empty id.
void TovrinMacSidebarModel::followAccount()
{
    const QString id = profileId();
    if (m_profileFollowed && m_trackedProfile == id)
        return;
    m_profileFollowed = true;
    m_trackedProfile = id;
    const Pieces &p = m_deps.pieces;
    if (p.track)
        p.track(id);
    // The live channel and the inbox go to the network and show nothing of the start's first
    // screen: while that screen is still to be drawn they start after it, for the account
    // followed then.
    if (FirstFrame::contentPending()) {
        // One callback is queued at most, and it reads the tracked id when it runs. If the account
        // changes from A to B before the first screen is drawn, only B is followed.
        if (!m_reachOutPending) {
            m_reachOutPending = true;
            FirstFrame::after(this, [this] {
                m_reachOutPending = false;
                reachOut(m_trackedProfile.value_or(QString()));
            });
        }
        return;
    }
    reachOut(id);
}

// The live piece is told of an empty id too, so it learns of a sign-out. The inbox is loaded only
// for a signed-in account.
void TovrinMacSidebarModel::reachOut(const QString &profileId)
{
    const Pieces &p = m_deps.pieces;
    if (p.followLive)
        p.followLive(profileId);
    // Push registration has nothing to register on this desktop; the inbox is loaded.
    if (isSignedIn() && p.loadInbox)
        Tasks::launch(p.loadInbox(), this);
}

// Acts once per change of the opened session, although navigation signals come more often. Leaving
// a session clears the reveal as well, so opening it again later counts as a new request.
void TovrinMacSidebarModel::followOpenedSession()
{
    const std::optional<QString> opened = openedSessionID();
    if (m_openedFollowed && opened == m_lastOpenedSession)
        return;
    m_openedFollowed = true;
    m_lastOpenedSession = opened;
    if (opened && m_deps.pieces.markSeen)
        m_deps.pieces.markSeen(*opened);
    if (m_sessionToReveal != opened) {
        m_sessionToReveal = opened;
        emit sessionToRevealChanged();
    }
}

// Compares the top session with the last one seen there. The first call only stores it, since
// there is no earlier value to have changed from.
void TovrinMacSidebarModel::followFirstSession()
{
    const QList<NativeSessionRecord> sessions = m_deps.sessions ? m_deps.sessions->sessions() : QList<NativeSessionRecord>();
    const std::optional<QString> first = sessions.isEmpty() ? std::nullopt : std::optional<QString>(sessions.first().id);
    if (!m_firstSessionSeen) {
        m_firstSessionSeen = true;
        m_firstSessionId = first;
        return;
    }
    if (first == m_firstSessionId)
        return;
    const std::optional<QString> reveal = SidebarRules::revealOnNewFirst(m_firstSessionId, first, sessions, m_pointerOnSessions);
    // Stored even when no scroll follows, so the next change is measured from the current top
    // session and not from an older one.
    m_firstSessionId = first;
    if (reveal && m_sessionToReveal != reveal) {
        m_sessionToReveal = reveal;
        emit sessionToRevealChanged();
    }
}

// Moving onto the list drops the scroll request that is still set. With it cleared, a later
// request for the same session differs from the stored value and is announced again.
void TovrinMacSidebarModel::setPointerOnSessions(bool on)
{
    if (m_pointerOnSessions == on)
        return;
    m_pointerOnSessions = on;
    emit pointerOnSessionsChanged();
    if (on && m_sessionToReveal) {
        m_sessionToReveal.reset();
        emit sessionToRevealChanged();
    }
}

// Project signals can come without a change that matters to preparation. Comparing the key with
// the last one keeps them from starting the same work again.
void TovrinMacSidebarModel::startClassPreparation()
{
    if (!m_deps.classes || !m_deps.projects)
        return;
    const QString key = SidebarRules::classPreparationKey(m_deps.projects->projects(), profileId(),
                                                          m_deps.classes->openClassIDs());
    if (m_classPreparationStarted && key == m_classPreparationKey)
        return;
    m_classPreparationStarted = true;
    m_classPreparationKey = key;
    Tasks::launch(m_deps.classes->prepare(m_deps.projects->projects()), m_deps.classes);
}

void TovrinMacSidebarModel::scheduleMinuteRedraw()
{
    // The session rows' times move on at each minute boundary.
    const quint64 generation = ++m_minuteGeneration;
    // As in the reload above, the model and the number are parameters, so they live in the
    // coroutine and not in the lambda.
    auto tick = [](QPointer<TovrinMacSidebarModel> self, quint64 generation) -> QCoro::Task<> {
        while (self && generation == self->m_minuteGeneration) {
            const QDateTime current = self->now();
            // At 45,500 ms into a minute the wait is 14,500 ms; exactly on the boundary it is a
            // full 60,000. Each round measures from the clock again, so late wake-ups don't add
            // up.
            const qint64 intoMinute = current.toMSecsSinceEpoch() % 60'000;
            co_await self->m_deps.wait(60'000 - intoMinute);
            if (!self || generation != self->m_minuteGeneration)
                co_return;
            self->refreshRowTimes();
        }
    };
    Tasks::launch(tick(this, generation), this);
}

// ---- Rows

QString TovrinMacSidebarModel::detail(const SidebarRow &row) const
{
    // A row without a time, or a model without a formatter, shows its fixed detail text. Otherwise
    // the label is written on the first request and kept in the row, so later requests cost
    // nothing until relabelRowTimes replaces it.
    if (!row.detailTime || !m_deps.pieces.shortTime)
        return row.detail;
    if (!row.timeLabel.text)
        row.timeLabel.text = m_deps.pieces.shortTime(*row.detailTime, m_labelsAt);
    return *row.timeLabel.text;
}

void TovrinMacSidebarModel::refreshRowTimes()
{
    // Only the time labels move on with the clock: the rows are not built again for them.
    m_labelsAt = now();
    relabelRowTimes();
}

void TovrinMacSidebarModel::relabelRowTimes()
{
    // The labels already written are written again at the new moment, and the views hear of
    // the rows whose label changed alone; a label not asked for yet is written when it is.
    if (!m_deps.pieces.shortTime)
        return;
    // Only session rows are relabelled here, and only this one role is reported as changed.
    const int detailRole = m_sessionRows.roleNumber("detail");
    const QList<SidebarRow> &rows = m_sessionRows.records();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SidebarRow &shown = rows.at(i);
        if (!shown.detailTime || !shown.timeLabel.text)
            continue;
        QString label = m_deps.pieces.shortTime(*shown.detailTime, m_labelsAt);
        if (label == *shown.timeLabel.text)
            continue;
        // The changed label goes into a copy, which then replaces the record through the list so
        // that views are told. The reference to the old row must not be used after that call.
        SidebarRow row = shown;
        row.timeLabel.text = std::move(label);
        m_sessionRows.setRecordAt(i, std::move(row), {detailRole});
    }
}

// Entry point for the seen and pinned stores, whose change signals are connected here by the
// wiring.
void TovrinMacSidebarModel::rebuild()
{
    rebuildLists();
}

// Builds both lists from the current stores, then publishes counts, rows and finally listsChanged,
// so listeners to that signal find everything in step. While the constructor holds rebuilds it
// returns without a trace, which is why the constructor calls it once afterwards.
void TovrinMacSidebarModel::rebuildLists()
{
    if (m_holdingRebuilds)
        return;
    const bool wasLoading = m_anythingLoading;
    const SidebarRowsBuilder builder(m_deps);
    const QString profile = profileId();
    SidebarRowsBuilder::SessionRows sessions = builder.sessionRows(openedSessionID(), profile);
    SidebarRowsBuilder::ProjectRows projects =
        builder.projectRows({openedProjectID(), openedClassExamsID(), openedClassLectureID()}, profile);
    m_uploadingCount = sessions.uploading;
    m_anythingLoading = sessions.anythingLoading;
    m_projectCount = projects.count;
    m_projectsHeight = projects.height;
    // The rows are labelled at the moment of their build; the rows that stayed keep their
    // labels only where that moment gives the same.
    m_labelsAt = now();
    m_sessionRows.setRecords(std::move(sessions.rows));
    relabelRowTimes();
    m_projectRows.setRecords(std::move(projects.rows));
    emit listsChanged();
    // Polling is touched only when loading begins or ends. A poll's own reload can lead back here,
    // and restarting each time would retire the loop that caused it.
    if (wasLoading != m_anythingLoading)
        startPolling();
}

// Returns a copy, so the caller's record stays valid when the store replaces its list.
std::optional<NativeSessionRecord> TovrinMacSidebarModel::sessionForKey(const QString &key) const
{
    if (const NativeSessionRecord *record = m_deps.sessions ? m_deps.sessions->session(key) : nullptr)
        return *record;
    return std::nullopt;
}

std::optional<ProjectRowData> TovrinMacSidebarModel::projectById(const QString &id) const
{
    if (!m_deps.projects)
        return std::nullopt;
    for (const ProjectRowData &p : m_deps.projects->projects()) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

// Searches the session rows first and returns the first match, so a key has to be unique across
// both lists. The row is returned by value because callers go on to do things that rebuild the
// lists.
std::optional<SidebarRow> TovrinMacSidebarModel::rowForKey(const QString &key) const
{
    for (const auto *list : {&m_sessionRows.records(), &m_projectRows.records()}) {
        for (const SidebarRow &row : *list) {
            if (row.key == key)
                return row;
        }
    }
    return std::nullopt;
}

// Gives the position among the rows shown, not among the sessions: a session behind two other rows
// has index 2. It is -1 when no row shows the session.
int TovrinMacSidebarModel::sessionIndex(const QString &id) const
{
    const QList<SidebarRow> &rows = m_sessionRows.records();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).kind == SidebarRow::Kind::Session && rows.at(i).itemId == id)
            return int(i);
    }
    return -1;
}

// Rows nested under open classes count towards the position. A project following one class with
// three rows beneath it has index 4, and an id with no row gives -1.
int TovrinMacSidebarModel::projectIndex(const QString &id) const
{
    const QList<SidebarRow> &rows = m_projectRows.records();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).kind == SidebarRow::Kind::Project && rows.at(i).itemId == id)
            return int(i);
    }
    return -1;
}
