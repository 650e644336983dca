// TovrinMacSidebarModel's rows: the sessions and the projects, classes and lectures as the
// sidebar lists them, built from the stores.
#include "app/shell/TovrinMacSidebarModel.h"

#include "account/AccountRecords.h"
#include "sessions/MacDeleteConfirmSheetModel.h"
#include "app/shell/SidebarCreateModel.h"
#include "app/shell/SidebarRules.h"
#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionRowData.h"
#include "classes/MacClassLectures.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "recorder/RecorderController.h"
#include "uploads/AppModel.h"
#include <QCoroTimer>
#include <QGuiApplication>
#include <QTextBoundaryFinder>
#include <chrono>

namespace {

// The records in the pins' order (the pinned ones first), as the pieces' `pinnedFirst` orders
// their ids; as they are without it. The records stay where they are: a list of a thousand
// sessions is not copied to be read once.
template<typename Record>
QList<const Record *> inPinnedOrder(const QList<Record> &records,
                                    const std::function<QStringList(const QStringList &)> &pinnedFirst)
{
    QList<const Record *> ordered;
    ordered.reserve(records.size());
    if (!pinnedFirst) {
        for (const Record &record : records)
            ordered.append(&record);
        return ordered;
    }
    // The callback orders ids, not records, so the ids go out as a list and `at` leads a returned
    // id back to its index. If two records share an id, the later index replaces the earlier one
    // in `at`, and both places then show the later record.
    QStringList ids;
    ids.reserve(records.size());
    QHash<QString, qsizetype> at;
    at.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        ids.append(records.at(i).id);
        at.insert(records.at(i).id, i);
    }
    // Stands in for an id that is not among the records, so the list holds no null pointer and
    // callers can dereference without a check. It is static because its address leaves this
    // function.
    static const Record none;
    for (const QString &id : pinnedFirst(ids)) {
        const auto it = at.constFind(id);
        ordered.append(it == at.cend() ? &none : &records.at(*it));
    }
    return ordered;
}

} // namespace

// ---- Rows

void TovrinMacSidebarModel::rebuild()
{
    rebuildLists();
}

// Builds the upload rows, then the session rows, and on the way sets m_uploadingCount and
// m_anythingLoading, so a caller that needs the old loading state must read it first. `current` is
// the time the row labels are written against.
QList<SidebarRow> TovrinMacSidebarModel::buildSessionRows(const QDateTime &current)
{
    // This local list has to live as long as the loop over the sessions below: inPinnedOrder
    // returns pointers into it, not copies.
    const QList<NativeSessionRecord> sessions = m_deps.sessions ? m_deps.sessions->sessions() : QList<NativeSessionRecord>();
    const QList<RecordingManifest> visible = m_deps.visibleRecordings ? m_deps.visibleRecordings() : QList<RecordingManifest>();
    const QHash<QString, QString> titles = m_deps.uploadStatusTitles ? m_deps.uploadStatusTitles() : QHash<QString, QString>();
    QSet<QString> withStatus;
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        withStatus.insert(it.key());
    const QList<RecordingManifest> uploads = SidebarRules::uploading(visible, withStatus, sessions);
    m_uploadingCount = int(uploads.size());
    m_anythingLoading = SidebarRules::anythingLoading(uploads, sessions);

    const Pieces &p = m_deps.pieces;
    const QHash<QString, QString> pins = p.pins ? p.pins() : QHash<QString, QString>();
    const std::optional<QString> opened = openedSessionID();
    const QString profile = profileId();

    QList<SidebarRow> rows;
    for (const RecordingManifest &r : uploads) {
        SidebarRow row;
        // The prefix keeps a recording's key apart from the session rows, whose key is the bare
        // session id: recording r1 gets "upload:r1".
        row.key = QStringLiteral("upload:") + r.id;
        row.kind = SidebarRow::Kind::Upload;
        row.itemId = r.id;
        row.title = r.displayTitle();
        row.icon = r.mode == RecordingMode::lecture ? QStringLiteral("book") : QStringLiteral("display");
        // uploading() lets through only recordings whose id is a key of `titles`, so this lookup
        // finds an entry.
        row.detail = titles.value(r.id);
        row.isLoading = true;
        rows.append(row);
    }

    // The pinned ones first, in the pins' own order.
    const QList<const NativeSessionRecord *> ordered = inPinnedOrder(sessions, p.pinnedFirst);
    const auto readCreated = p.createdDate ? p.createdDate : [](const QString &text) { return NativeSessionRecord::date(text); };
    const auto readShared = p.sharedDate ? p.sharedDate : [](const QString &text) { return NativeSessionRecord::date(text); };
    for (const NativeSessionRecord *session : ordered) {
        const NativeSessionRecord &s = *session;
        const SidebarRules::RowDates dates = SidebarRules::rowDates(s, readCreated, readShared);
        SidebarRow row;
        row.key = s.id;
        row.kind = SidebarRow::Kind::Session;
        row.itemId = s.id;
        row.title = SidebarRules::sessionTitle(s);
        row.icon = SidebarRules::sessionIcon(s);
        if (dates.row && p.shortTime)
            row.detail = p.shortTime(*dates.row, current);
        row.sessionTooltip = SidebarRules::sessionTooltipParts(s, dates);
        row.isNew = p.isNew && p.isNew(s.id, dates.row);
        row.isLoading = SidebarRules::sessionIsLoading(s);
        row.isSelected = opened == s.id;
        row.isPinned = pins.contains(s.id);
        row.canPin = bool(p.setPinned);
        row.canDelete = SidebarRules::deleteKind(s, profile) != SidebarRules::DeleteKind::none;
        rows.append(row);
    }
    return rows;
}

// Lists the projects in pin order; an open class is followed by its add row if lectures may be
// added, its exam sheet row and its lectures. A folder or a closed class gives one row. Also sets
// m_projectCount and m_projectsHeight, which must describe the same list.
QList<SidebarRow> TovrinMacSidebarModel::buildProjectRows()
{
    const QList<ProjectRowData> projects = m_deps.projects ? m_deps.projects->projects() : QList<ProjectRowData>();
    const Pieces &p = m_deps.pieces;
    const QHash<QString, QString> pins = p.pins ? p.pins() : QHash<QString, QString>();
    MacClassLectures *classes = m_deps.classes;
    const QSet<QString> open = classes ? classes->openClassIDs() : QSet<QString>();
    const std::optional<QString> openedProject = openedProjectID();
    const std::optional<QString> openedExams = openedClassExamsID();
    const std::optional<QString> openedLecture = openedClassLectureID();
    const QString profile = profileId();

    const QList<const ProjectRowData *> ordered = inPinnedOrder(projects, p.pinnedFirst);

    QList<SidebarRow> rows;
    for (const ProjectRowData *entry : ordered) {
        const ProjectRowData &project = *entry;
        const bool expanded = project.isClass() && open.contains(project.id);
        const QList<NativeClassLecture> lectures =
            expanded && classes ? classes->lectures(project.id) : QList<NativeClassLecture>();
        // `lectures` is empty for a closed class, so this is true only while the opened lecture
        // has a row of its own here. When the class is collapsed, the project row can take the
        // highlight instead.
        const bool lectureShown = std::any_of(lectures.cbegin(), lectures.cend(), [&](const NativeClassLecture &l) {
            return openedLecture == l.record.id;
        });

        SidebarRow row;
        row.key = project.id;
        row.kind = SidebarRow::Kind::Project;
        row.itemId = project.id;
        row.title = project.title.isEmpty() ? QStringLiteral("Untitled") : project.title;
        row.icon = project.isClass() ? QStringLiteral("book.closed") : QStringLiteral("folder");
        // The highlight goes to the most specific row: with class c1 expanded and its lecture l2
        // opened, the l2 row is selected and this one is not; with c1's exam sheet opened, the
        // exam sheet row is.
        row.isSelected = openedProject == project.id && openedExams != project.id && !lectureShown;
        row.disclosure = project.isClass() ? (expanded ? 1 : 0) : -1;
        row.isPinned = pins.contains(project.id);
        row.canPin = bool(p.setPinned);
        row.canDelete = SidebarRules::projectOffersDelete(project);
        rows.append(row);
        // Past this point `classes` is not null: `expanded` needs an id from openClassIDs(), and
        // without `classes` that set is empty.
        if (!expanded)
            continue;

        if (classes->canAddLectures(project.id)) {
            SidebarRow add;
            add.key = QStringLiteral("add:") + project.id;
            add.kind = SidebarRow::Kind::ClassAdd;
            add.itemId = project.id;
            add.classId = project.id;
            add.title = project.title;
            rows.append(add);
        }
        SidebarRow exams;
        exams.key = QStringLiteral("exams:") + project.id;
        exams.kind = SidebarRow::Kind::ExamSheet;
        exams.itemId = project.id;
        exams.classId = project.id;
        exams.title = QStringLiteral("Exam sheet");
        exams.icon = QStringLiteral("list.clipboard");
        exams.isChild = true;
        exams.tooltip = QStringLiteral("Exam sheet · ") + project.title;
        exams.isSelected = openedExams == project.id;
        rows.append(exams);

        const bool canReorder = classes->canReorder(project.id);
        int number = 0;
        for (const NativeClassLecture &lecture : lectures) {
            ++number;
            SidebarRow l;
            // The class id is part of the key so that one lecture listed under two classes still
            // gives two keys, "lecture:c1:l7" and "lecture:c2:l7".
            l.key = QStringLiteral("lecture:") + project.id + QLatin1Char(':') + lecture.record.id;
            l.kind = SidebarRow::Kind::Lecture;
            l.itemId = lecture.record.id;
            l.classId = project.id;
            l.title = lecture.record.title.isEmpty() ? QStringLiteral("Untitled lecture") : lecture.record.title;
            l.leading = QString::number(number);
            l.isChild = true;
            l.tooltip = QStringLiteral("Lecture ") + l.leading + QStringLiteral(" · ") + l.title;
            // Checks the class as well as the lecture, so the same lecture under another class is
            // not highlighted too.
            l.isSelected = openedProject == project.id && openedExams != project.id && openedLecture == lecture.record.id;
            l.canDelete = SidebarRules::canDelete(lecture.record, profile);
            l.canDrag = canReorder;
            l.dragPayload = canReorder ? SidebarRules::dragPayload(project.id, lecture.record.id) : QString();
            rows.append(l);
        }
    }
    m_projectCount = int(projects.size());
    // The height follows the same open and add conditions as the rows above; a new kind of row
    // there needs a matching change in projectsHeight. It walks `projects` rather than `ordered`,
    // since a sum does not depend on the order.
    m_projectsHeight = SidebarRules::projectsHeight(
        projects, open, [classes](const QString &id) { return classes ? int(classes->lectures(id).size()) : 0; },
        [classes](const QString &id) { return classes && classes->canAddLectures(id); });
    return rows;
}

void TovrinMacSidebarModel::rebuildLists()
{
    if (m_holdingRebuilds)
        return;
    // buildSessionRows overwrites m_anythingLoading, so the old value is kept before the call for
    // the comparison at the end.
    const bool wasLoading = m_anythingLoading;
    m_sessionRows.setRecords(buildSessionRows(now()));
    m_projectRows.setRecords(buildProjectRows());
    // Sent after both lists, the counts and the height are set, so whoever handles this signal
    // reads them all from the same rebuild.
    emit listsChanged();
    // Only a change counts, in either direction: a rebuild that leaves the loading state as it was
    // does not call startPolling again.
    if (wasLoading != m_anythingLoading)
        startPolling();
}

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

std::optional<SidebarRow> TovrinMacSidebarModel::rowForKey(const QString &key) const
{
    // The session list is searched first. Session and project rows both use a bare id as their
    // key, so a session would win if the two were equal. The row is returned as a copy and does
    // not follow later changes to the list.
    for (const auto *list : {&m_sessionRows.records(), &m_projectRows.records()}) {
        for (const SidebarRow &row : *list) {
            if (row.key == key)
                return row;
        }
    }
    return std::nullopt;
}

int TovrinMacSidebarModel::sessionIndex(const QString &id) const
{
    const QList<SidebarRow> &rows = m_sessionRows.records();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The index is a position in the whole list, uploads included: with two uploads on top,
        // the first session is at 2. The kind check keeps a recording's itemId from matching.
        if (rows.at(i).kind == SidebarRow::Kind::Session && rows.at(i).itemId == id)
            return int(i);
    }
    return -1;
}

int TovrinMacSidebarModel::projectIndex(const QString &id) const
{
    const QList<SidebarRow> &rows = m_projectRows.records();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The kind has to be checked because the add and exam sheet rows carry the project's id as
        // itemId too. Child rows count: after an open class at 0 with an add row, an exam sheet
        // and three lectures, the next project is at 6.
        if (rows.at(i).kind == SidebarRow::Kind::Project && rows.at(i).itemId == id)
            return int(i);
    }
    return -1;
}
