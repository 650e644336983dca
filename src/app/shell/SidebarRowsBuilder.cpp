/*
 * Turns the stores' sessions, recordings, projects and class lectures into two flat row lists,
 * with the totals that go with them. Both methods are const and write to no member: rows, counts,
 * height and loading flag come back in the result struct, and the caller has to store them. A
 * missing store or list piece is read as empty, so rows can still be built without it. What the
 * screen has opened comes in as arguments and affects only which row is selected.
 */
#include "app/shell/SidebarRowsBuilder.h"

#include "app/shell/SidebarRules.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/projects/ProjectCloudStore.h"
#include "classes/MacClassLectures.h"

#include <QSet>
#include <algorithm>

namespace {

// The records in the pins' order (the pinned ones first), as the pieces' `pinnedFirst` orders
// their ids; as they are without it, or when the pieces' pins are known and none is set. The
// records stay where they are: a list of a thousand sessions is not copied to be read once.
template<typename Record>
QList<const Record *> inPinnedOrder(const QList<Record> &records, const TovrinMacSidebarModel::Pieces &pieces,
                                    const QHash<QString, QString> &pins)
{
    const std::function<QStringList(const QStringList &)> &pinnedFirst = pieces.pinnedFirst;
    QList<const Record *> ordered;
    ordered.reserve(records.size());
    // With the pins known to be empty, the id list and the hash are skipped; this relies on
    // pinnedFirst keeping the order when nothing is pinned. Without a `pins` piece an empty hash
    // proves nothing, so pinnedFirst is still asked.
    if (!pinnedFirst || (pieces.pins && pins.isEmpty())) {
        for (const Record &record : records)
            ordered.append(&record);
        return ordered;
    }
    QStringList ids;
    ids.reserve(records.size());
    QHash<QString, qsizetype> at;
    at.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        ids.append(records.at(i).id);
        at.insert(records.at(i).id, i);
    }
    static const Record none;
    // The result follows what pinnedFirst returns, not the input: an id it leaves out loses its
    // row, and an id unknown to `at` gets the blank shared record.
    for (const QString &id : pinnedFirst(ids)) {
        const auto it = at.constFind(id);
        ordered.append(it == at.cend() ? &none : &records.at(*it));
    }
    return ordered;
}

} // namespace

SidebarRowsBuilder::SessionRows SidebarRowsBuilder::sessionRows(const std::optional<QString> &opened,
                                                             const QString &profile) const
{
    SessionRows out;
    // Kept in a local for the whole method, since the ordered list below points at its elements.
    const QList<NativeSessionRecord> sessions = m_deps.sessions ? m_deps.sessions->sessions() : QList<NativeSessionRecord>();
    const QList<RecordingManifest> visible = m_deps.visibleRecordings ? m_deps.visibleRecordings() : QList<RecordingManifest>();
    const QHash<QString, QString> titles = m_deps.uploadStatusTitles ? m_deps.uploadStatusTitles() : QHash<QString, QString>();
    QSet<QString> withStatus;
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        withStatus.insert(it.key());
    const QList<RecordingManifest> uploads = SidebarRules::uploading(visible, withStatus, sessions);
    out.uploading = int(uploads.size());
    // Whether anything loads: an upload, or a session row that does (each session has its row).
    out.anythingLoading = !uploads.isEmpty();

    const TovrinMacSidebarModel::Pieces &p = m_deps.pieces;
    const QHash<QString, QString> pins = p.pins ? p.pins() : QHash<QString, QString>();

    QList<SidebarRow> &rows = out.rows;
    for (const RecordingManifest &r : uploads) {
        SidebarRow row;
        row.key = QStringLiteral("upload:") + r.id;
        row.kind = SidebarRow::Kind::Upload;
        row.itemId = r.id;
        row.title = r.displayTitle();
        row.icon = r.mode == RecordingMode::lecture ? QStringLiteral("book") : QStringLiteral("display");
        row.detail = titles.value(r.id);
        row.isLoading = true;
        rows.append(row);
    }

    // The pinned ones first, in the pins' own order.
    const QList<const NativeSessionRecord *> ordered = inPinnedOrder(sessions, p, pins);
    rows.reserve(rows.size() + ordered.size());
    // The pieces may bring their own date readers; without them the record's own parser is used,
    // so rowDates can call both without a check.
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
        // Its label is written when a view asks for it (TovrinMacSidebarModel::detail).
        if (p.shortTime)
            row.detailTime = dates.row;
        row.sessionTooltip = SidebarRules::sessionTooltipParts(s, dates);
        row.isNew = p.isNew && p.isNew(s.id, dates.row);
        row.isLoading = SidebarRules::sessionIsLoading(s);
        // Gathered in this loop instead of a second pass over the sessions. Once true it stays
        // true: no uploads and three sessions of which only the second loads give true.
        out.anythingLoading = out.anythingLoading || row.isLoading;
        // An empty optional equals no id, so with no session opened no row is selected.
        row.isSelected = opened == s.id;
        row.isPinned = pins.contains(s.id);
        row.canPin = bool(p.setPinned);
        // True for leaving a share as well as for deleting, so a session of another owner can
        // carry it too.
        row.canDelete = SidebarRules::deleteKind(s, profile) != SidebarRules::DeleteKind::none;
        // The row is moved away here, so whatever is read from it, such as isLoading above, has to
        // be read earlier.
        rows.append(std::move(row));
    }
    return out;
}

SidebarRowsBuilder::ProjectRows SidebarRowsBuilder::projectRows(const Opened &opened, const QString &profile) const
{
    ProjectRows out;
    const QList<ProjectRowData> projects = m_deps.projects ? m_deps.projects->projects() : QList<ProjectRowData>();
    const TovrinMacSidebarModel::Pieces &p = m_deps.pieces;
    const QHash<QString, QString> pins = p.pins ? p.pins() : QHash<QString, QString>();
    MacClassLectures *classes = m_deps.classes;
    const QSet<QString> open = classes ? classes->openClassIDs() : QSet<QString>();
    const std::optional<QString> &openedProject = opened.project;
    const std::optional<QString> &openedExams = opened.exams;
    const std::optional<QString> &openedLecture = opened.lecture;

    const QList<const ProjectRowData *> ordered = inPinnedOrder(projects, p, pins);

    QList<SidebarRow> &rows = out.rows;
    for (const ProjectRowData *entry : ordered) {
        const ProjectRowData &project = *entry;
        // A folder stays closed even if its id is in the open set. A missing `classes` leaves that
        // set empty, so `expanded` also means that `classes` can be used below without a null
        // check.
        const bool expanded = project.isClass() && open.contains(project.id);
        const QList<NativeClassLecture> lectures =
            expanded && classes ? classes->lectures(project.id) : QList<NativeClassLecture>();
        // Sees only lectures listed under an expanded class. For a collapsed class it is false,
        // which lets the class row be selected while its hidden lecture is opened.
        const bool lectureShown = std::any_of(lectures.cbegin(), lectures.cend(), [&](const NativeClassLecture &l) {
            return openedLecture == l.record.id;
        });

        SidebarRow row;
        row.key = project.id;
        row.kind = SidebarRow::Kind::Project;
        row.itemId = project.id;
        row.title = project.title.isEmpty() ? QStringLiteral("Untitled") : project.title;
        row.icon = project.isClass() ? QStringLiteral("book.closed") : QStringLiteral("folder");
        row.isSelected = openedProject == project.id && openedExams != project.id && !lectureShown;
        row.disclosure = project.isClass() ? (expanded ? 1 : 0) : -1;
        row.isPinned = pins.contains(project.id);
        row.canPin = bool(p.setPinned);
        row.canDelete = SidebarRules::projectOffersDelete(project);
        rows.append(row);
        if (!expanded)
            continue;

        // This row comes before the exam sheet and takes the class's id as both itemId and
        // classId; the key prefix is what tells it from the class row.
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
            l.key = QStringLiteral("lecture:") + project.id + QLatin1Char(':') + lecture.record.id;
            l.kind = SidebarRow::Kind::Lecture;
            l.itemId = lecture.record.id;
            l.classId = project.id;
            l.title = lecture.record.title.isEmpty() ? QStringLiteral("Untitled lecture") : lecture.record.title;
            l.leading = QString::number(number);
            l.isChild = true;
            l.tooltip = QStringLiteral("Lecture ") + l.leading + QStringLiteral(" · ") + l.title;
            l.isSelected = openedProject == project.id && openedExams != project.id && openedLecture == lecture.record.id;
            l.canDelete = SidebarRules::canDelete(lecture.record, profile);
            l.canDrag = canReorder;
            // Without the right to reorder the payload is empty, which acceptedDrop refuses.
            l.dragPayload = canReorder ? SidebarRules::dragPayload(project.id, lecture.record.id) : QString();
            rows.append(l);
        }
    }
    out.count = int(projects.size());
    // Counted from the class store a second time, under the rows' own conditions. Two folders and
    // an open class with three lectures and an add row make 2 + 5 row steps plus one add step.
    out.height = SidebarRules::projectsHeight(
        projects, open, [classes](const QString &id) { return classes ? int(classes->lectures(id).size()) : 0; },
        [classes](const QString &id) { return classes && classes->canAddLectures(id); });
    return out;
}

