// A lecture's materials ("/api/lecture-resources"): the list, raw uploads of PDF and PPTX files
// (30 MB, 8 files), removal, the "slide-notes" step (it answers after a few seconds, reporting
// progress on "/progress" meanwhile, then raises the revision with every document read and woven
// in), the file, a PDF preview (a PPTX gets a drawn stand-in) and page images. Whoever may read
// the lecture may read its materials; only its owner changes them. An injected failure on the
// step's path (POST /__control/fail) fails the step.
#include "LocalBackend.h"
#include "RowRules.h"
#include "State.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QDateTime>
#include <QJsonArray>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

namespace {

// This is 30 * 1024 * 1024. The upload route refuses only what is larger, so a file of exactly
// this size is accepted.
constexpr qint64 maxBytes = 31'457'280;
// Enforced by the upload route alone; lectureResourcesAdd appends without counting, so another
// caller has to keep the limit itself.
constexpr int maxDocuments = 8;
// Shared by the timer that ends the step and by progressOf, which reports reading for the first
// 3000 ms and linking and placing after that.
constexpr int stepMs = 6000;

// Holds one row per lecture under the session's own id, with the revision, the documents, the
// notes made from them and a marker while the step runs.
const QString table = QStringLiteral("tovrin_lecture_resources");

// A missing key, null or a value that is not a string reads as empty, so callers need only an
// isEmpty() test.
QString text(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString().trimmed();
}

// Makes no check of the caller's rights; the request handlers reach it through lectureFor, which
// does.
std::optional<QJsonObject> sessionRow(LocalBackend &b, const QString &sessionId)
{
    return b.state().table(QStringLiteral("tovrin_sessions")).findOne({Condition::eq(QStringLiteral("id"), sessionId)});
}

QString projectOf(const QJsonObject &session)
{
    const QJsonObject data = session.value(QStringLiteral("data")).toObject();
    // The first value that is not blank wins: the session's own column, then the two spellings
    // inside its data. An empty result means that the session names no project.
    for (const QString &value : {text(session, "project_id"), text(data, "project_id"), text(data, "projectId")})
        if (!value.isEmpty())
            return value;
    return {};
}

// The owner, a recipient of a share, or a member of the session's project (or class).
bool mayRead(LocalBackend &b, const QJsonObject &session, const Request &req)
{
    const RowRules::Caller caller{req.userId, req.userEmail};
    // The session's own rule is asked first, and the project's role is looked up only if that rule
    // says no.
    return RowRules::maySeeSession(b, text(session, "id"), caller)
        || RowRules::projectRole(b, projectOf(session), caller) != RowRules::ProjectRole::None;
}

QJsonObject stored(LocalBackend &b, const QString &sessionId)
{
    // A lecture without materials gets an empty row at revision 0, so callers need no special
    // case. Nothing is written until one of them stores the row.
    return b.state().table(table).find(sessionId).value_or(
        QJsonObject{{QStringLiteral("id"), sessionId}, {QStringLiteral("revision"), 0}, {QStringLiteral("documents"), QJsonArray{}}});
}

void store(LocalBackend &b, const QJsonObject &row)
{
    // Callers read the row with stored(), change it and hand it all back. Read it afresh right
    // before a change: a row kept from earlier would bring back documents or a revision that have
    // since been replaced.
    b.state().table(table).upsert(row);
}

// The materials object as the app reads it: the documents without the backend's own fields.
QJsonObject publicForm(const QJsonObject &row)
{
    QJsonArray documents;
    for (const QJsonValue &value : row.value(QStringLiteral("documents")).toArray()) {
        QJsonObject doc = value.toObject();
        // These two are names in the backend's folder. The app asks for the contents by document
        // id through the "/file" and "/preview" routes.
        doc.remove(QStringLiteral("file"));
        doc.remove(QStringLiteral("preview"));
        documents.append(doc);
    }
    QJsonObject out{{QStringLiteral("revision"), row.value(QStringLiteral("revision")).toInteger()},
                    {QStringLiteral("documents"), documents}};
    // The reply is built from chosen keys, so the "running" marker stays inside the backend, and
    // notes that do not exist yet are left out rather than sent as null.
    for (const char *key : {"slideNotes", "classView"})
        if (row.value(QLatin1String(key)).isObject())
            out.insert(QLatin1String(key), row.value(QLatin1String(key)));
    return out;
}

QString folder(LocalBackend &b)
{
    return b.state().filesFolder(QStringLiteral("lecture-resources"));
}

int pdfPages(const QString &path)
{
    // A file that Qt cannot load counts as 0 pages, and its document is still stored. Later
    // calculations raise that count to 1.
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return 0;
    return document.pageCount();
}

// A PPTX names its slides "ppt/slides/slideN.xml" in the archive's directory.
int pptxSlides(const QByteArray &data)
{
    // Works on the raw bytes without unpacking, since a ZIP archive keeps its entry names
    // uncompressed. Latin-1 turns each byte into one character, so the binary parts cannot upset
    // the conversion.
    static const QRegularExpression slide(QStringLiteral("ppt/slides/slide([0-9]+)\\.xml"));
    // An entry name stands both before the entry's data and in the archive's directory, so the set
    // is needed to count "slide3.xml" once instead of twice.
    QSet<QString> numbers;
    auto it = slide.globalMatch(QString::fromLatin1(data));
    while (it.hasNext())
        numbers.insert(it.next().captured(1));
    // At least one, so the drawn preview has a page even when no slide name was found.
    return qMax(1, int(numbers.size()));
}

} // namespace

// Whether the caller may read the lecture session (its owner, a share's recipient or a member
// of its project or class); the flashcards and practice routes ask the same.
bool lectureSessionReadable(LocalBackend &b, const QJsonObject &session, const Request &req)
{
    // Gives other source files a way to mayRead, which is local to this one, so the read rule
    // stays in one place.
    return mayRead(b, session, req);
}

// A slide deck drawn without text (the backend has no fonts without a display): per slide a
// title bar, lines of body text and a small chart, in a colour of its own.
QByteArray lectureSlideDeck(int pages)
{
    static const QList<QColor> colours{QColor(0x3d, 0x6b, 0x21), QColor(0x1f, 0x4e, 0x79), QColor(0x8a, 0x3b, 0x12),
                                       QColor(0x5b, 0x2a, 0x86)};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch, 254 by 190.5 mm is exactly 720 by 540 units, the coordinates in which
    // the drawing below is written. Size, margins and resolution have to be set before the painter
    // starts on the writer.
    writer.setPageSize(QPageSize(QSizeF(254, 190.5), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer already has its first page when painting begins, so a new one is started only
        // from the second slide on; otherwise the deck would open with an empty page.
        if (page > 0)
            writer.newPage();
        // The colours repeat after the list's end: the fifth slide takes the first colour again.
        const QColor colour = colours.at(page % colours.size());
        painter.fillRect(QRect(0, 0, 720, 540), QColor(0xfa, 0xfa, 0xf5));
        // The bar is 420, 380 or 340 units wide in turn, and the line widths below also shift with
        // the page number, so neighbouring slides can be told apart without text.
        painter.fillRect(QRect(40, 40, 420 - 40 * (page % 3), 44), colour);
        for (int line = 0; line < 5; ++line)
            painter.fillRect(QRect(40, 130 + line * 34, 360 - (line * 37 + page * 23) % 140, 14), QColor(0x88, 0x88, 0x88));
        painter.setPen(QPen(colour.darker(130), 3));
        painter.drawRect(QRect(440, 140, 240, 300));
        for (int bar = 0; bar < 4; ++bar) {
            // The height stays between 40 and 259, so a bar standing on 430 stays within the frame
            // that starts at 140. On the first slide the last bar has 4 * 2 * 37 = 296, which
            // leaves 76 and gives 116.
            const int height = 40 + ((bar + 1) * (page + 2) * 37) % 220;
            painter.fillRect(QRect(465 + bar * 55, 430 - height, 36, height), colour.lighter(100 + bar * 25));
        }
    }
    // Ending the painter makes the writer finish the PDF, so the bytes are complete only after
    // this line.
    painter.end();
    return bytes;
}

// Stores a file as a new document of the lecture and raises the revision; the stored row.
QJsonObject lectureResourcesAdd(LocalBackend &b, const QString &sessionId, const QString &name, const QByteArray &data)
{
    // The name on disk is made from this id and the format, so uploads with the same name do not
    // overwrite each other and the uploaded name never becomes part of a path.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Compared without regard to case, so "Week1.PPTX" is a pptx. Any other ending is taken as
    // pdf, so callers have to check the extension beforehand, as the upload route does.
    const QString format = name.section(QLatin1Char('.'), -1).toLower() == QLatin1String("pptx") ? QStringLiteral("pptx")
                                                                                                 : QStringLiteral("pdf");
    const QString file = id + QLatin1Char('.') + format;
    QFile out(QDir(folder(b)).filePath(file));
    if (out.open(QIODevice::WriteOnly)) {
        out.write(data);
        out.close();
    }
    QJsonObject doc{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("format"), format},
                    {QStringLiteral("bytes"), qint64(data.size())}, {QStringLiteral("file"), file},
                    {QStringLiteral("stale"), false}};
    int pages = 0;
    if (format == QLatin1String("pdf")) {
        // Reads the pages from the file on disk, so it must come after the write and close above.
        pages = pdfPages(out.fileName());
    } else {
        // The slide count also sets the length of the drawn preview, so a page number taken from
        // the count exists in the preview as well.
        pages = pptxSlides(data);
        const QString preview = id + QStringLiteral(".preview.pdf");
        QFile previewFile(QDir(folder(b)).filePath(preview));
        if (previewFile.open(QIODevice::WriteOnly)) {
            previewFile.write(lectureSlideDeck(pages));
            previewFile.close();
        }
        doc.insert(QStringLiteral("preview"), preview);
    }
    doc.insert(QStringLiteral("pageCount"), pages);
    doc.insert(QStringLiteral("readablePages"), pages);
    // Read only after the file work, immediately before the change, so that the new document is
    // added to the row as it stands now.
    QJsonObject row = stored(b, sessionId);
    QJsonArray documents = row.value(QStringLiteral("documents")).toArray();
    documents.append(doc);
    row.insert(QStringLiteral("documents"), documents);
    // Clients compare this number with the one they hold; without the increase "/progress" would
    // not send them the new list.
    row.insert(QStringLiteral("revision"), row.value(QStringLiteral("revision")).toInteger() + 1);
    // The notes were made without the new document. They stay readable but are marked as not
    // current until the step builds them anew.
    if (row.value(QStringLiteral("slideNotes")).isObject()) {
        QJsonObject notes = row.value(QStringLiteral("slideNotes")).toObject();
        notes.insert(QStringLiteral("current"), false);
        row.insert(QStringLiteral("slideNotes"), notes);
    }
    store(b, row);
    return row;
}

// The class view of the prepared documents: per topic of the notes, what its slides add (a
// narrative with an equation on the first topic and a figure on each), where they disagree with
// the lecture, and its pages; the last page of the first document counts as never shown in class.
static QJsonObject lectureClassView(const QJsonArray &documents, int topics)
{
    QJsonArray sections;
    QJsonArray slideOnly;
    for (int topic = 0; topic < topics; ++topic) {
        QJsonArray pages;
        QJsonArray figures;
        QJsonArray equations;
        // The marker in the text has to match the id of the figure added below: topic 1 is written
        // as "fig:f1" and its figure has the id "f1".
        QString narrative = QStringLiteral("The slides put this topic in one picture. {{fig:f%1}}").arg(topic);
        for (const QJsonValue &value : documents) {
            const QJsonObject doc = value.toObject();
            const QString id = doc.value(QStringLiteral("id")).toString();
            // A page count of 0, from a PDF that could not be read, is treated as 1. That also
            // keeps the division below from dividing by zero.
            const int count = qMax(1, int(doc.value(QStringLiteral("pageCount")).toInteger()));
            for (int page = 1; page <= count; ++page) {
                // Spreads the pages evenly over the topics in order: with 5 pages and 2 topics,
                // pages 1 to 3 go to topic 0 and pages 4 and 5 to topic 1.
                // lectureResourcesPrepared uses the same formula, and the two must stay alike for
                // the class view and the notes to agree.
                if ((page - 1) * topics / count != topic)
                    continue;
                pages.append(QJsonObject{{QStringLiteral("document"), id}, {QStringLiteral("page"), page},
                                         {QStringLiteral("format"), doc.value(QStringLiteral("format")).toString()},
                                         {QStringLiteral("name"), doc.value(QStringLiteral("name")).toString()}});
                // Only the first matching page across all documents becomes the topic's figure;
                // later pages are listed without one.
                if (figures.isEmpty())
                    figures.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("f%1").arg(topic)},
                                               {QStringLiteral("caption"), QStringLiteral("The chart on this slide")},
                                               {QStringLiteral("description"), QStringLiteral("Bars of the sample, tallest first.")},
                                               {QStringLiteral("document"), id}, {QStringLiteral("page"), page}});
            }
        }
        // The equation points at the topic's first page, so that page must exist. Page 1 of any
        // document falls to topic 0, so the condition fails only for a lecture without documents.
        if (topic == 0 && !pages.isEmpty()) {
            const QJsonObject first = pages.first().toObject();
            equations.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e0")}, {QStringLiteral("label"), QStringLiteral("Sample mean")},
                                         {QStringLiteral("latex"), QStringLiteral("\\bar{x} = \\frac{1}{n}\\sum_{i=1}^{n} x_i")},
                                         {QStringLiteral("document"), first.value(QStringLiteral("document"))},
                                         {QStringLiteral("page"), first.value(QStringLiteral("page"))}});
            narrative += QStringLiteral(" The mean is written as {{eq:e0}}.");
        }
        QJsonObject section{{QStringLiteral("topic"), topic}, {QStringLiteral("narrative"), narrative},
                            {QStringLiteral("equations"), equations}, {QStringLiteral("figures"), figures},
                            {QStringLiteral("pages"), pages}};
        if (topic == 0)
            section.insert(QStringLiteral("conflicts"),
                           QJsonArray{QStringLiteral("The slides round to two places; the lecture used three.")});
        sections.append(section);
    }
    // Taking the first document of an empty list must be avoided: all files may have been removed
    // while the step was running.
    if (!documents.isEmpty()) {
        const QJsonObject doc = documents.first().toObject();
        const int count = qMax(1, int(doc.value(QStringLiteral("pageCount")).toInteger()));
        slideOnly.append(QJsonObject{
            {QStringLiteral("document"), QJsonObject{{QStringLiteral("id"), doc.value(QStringLiteral("id"))},
                                                     {QStringLiteral("name"), doc.value(QStringLiteral("name"))},
                                                     {QStringLiteral("format"), doc.value(QStringLiteral("format"))}}},
            {QStringLiteral("page"), count},
            {QStringLiteral("title"), QStringLiteral("Further reading")},
            {QStringLiteral("summary"), QStringLiteral("Books and articles for the week, not discussed in class.")}});
    }
    return QJsonObject{{QStringLiteral("stale"), false}, {QStringLiteral("complete"), true},
                       {QStringLiteral("generatedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                       {QStringLiteral("topics"), sections}, {QStringLiteral("slideOnly"), slideOnly}};
}

// The end of the "slide-notes" step: every document read, matched to the topics of the notes and
// woven in as chips and pieces; the revision goes up.
QJsonObject lectureResourcesPrepared(LocalBackend &b, const QString &sessionId)
{
    // The row is read at the end of the step and not handed over from its start, so files added or
    // removed in the meantime are taken into account.
    QJsonObject row = stored(b, sessionId);
    // Used only when the session row no longer exists. A session without study material gives one
    // topic, through the lower bound of 1 below.
    int topics = 2;
    if (const auto session = sessionRow(b, sessionId)) {
        const QJsonObject material = session->value(QStringLiteral("data")).toObject().value(QStringLiteral("studyMaterial")).toObject();
        topics = qMax(1, int(material.value(QStringLiteral("sections")).toArray().size()));
    }
    QJsonArray documents;
    QJsonArray noteTopics;
    // One list per topic, indexed by topic number. The page formula stays below the number of
    // topics because page - 1 is always less than the page count.
    QList<QJsonArray> chips(topics);
    QList<QJsonArray> segments(topics);
    for (const QJsonValue &value : row.value(QStringLiteral("documents")).toArray()) {
        QJsonObject doc = value.toObject();
        const int pages = qMax(1, int(doc.value(QStringLiteral("pageCount")).toInteger()));
        QJsonArray pageList;
        QJsonArray matches;
        for (int page = 1; page <= pages; ++page) {
            pageList.append(page);
            // With fewer pages than topics some topics get none: 2 pages over 3 topics go to
            // topics 0 and 1, and topic 2 stays empty.
            const int topic = (page - 1) * topics / pages;
            matches.append(QJsonObject{{QStringLiteral("topic"), topic}, {QStringLiteral("page"), page}});
        }
        doc.insert(QStringLiteral("images"), QJsonObject{{QStringLiteral("pages"), pageList}});
        doc.insert(QStringLiteral("vision"), QJsonObject{{QStringLiteral("current"), true}, {QStringLiteral("failed"), 0}});
        doc.insert(QStringLiteral("analysis"), QJsonObject{{QStringLiteral("matches"), matches}});
        doc.insert(QStringLiteral("stale"), false);
        documents.append(doc);
        // Turns the page matches around into a list of pages per topic, using the same formula as
        // above. Each document adds at most one chip and one piece to a topic.
        for (int topic = 0; topic < topics; ++topic) {
            QJsonArray topicPages;
            for (int page = 1; page <= pages; ++page)
                if ((page - 1) * topics / pages == topic)
                    topicPages.append(page);
            // Without this a topic would get a chip with no pages and a piece whose page is
            // missing.
            if (topicPages.isEmpty())
                continue;
            const QString id = doc.value(QStringLiteral("id")).toString();
            chips[topic].append(QJsonObject{{QStringLiteral("document"), id}, {QStringLiteral("pages"), topicPages}});
            // The box is in fractions of the page, as the "/page" route expects. On the drawn 720
            // by 540 slide it starts at 432 by 135 and so takes in the chart's frame, which starts
            // at 440 by 140. An uploaded PDF gets the same box whatever its page shows.
            segments[topic].append(QJsonObject{
                {QStringLiteral("type"), QStringLiteral("piece")},
                {QStringLiteral("piece"),
                 QJsonObject{{QStringLiteral("kind"), QStringLiteral("figure")},
                             {QStringLiteral("document"), id},
                             {QStringLiteral("page"), topicPages.first()},
                             {QStringLiteral("caption"), QStringLiteral("The chart on this slide")},
                             {QStringLiteral("box"), QJsonObject{{QStringLiteral("x"), 0.6}, {QStringLiteral("y"), 0.25},
                                                                 {QStringLiteral("w"), 0.35}, {QStringLiteral("h"), 0.57}}}}}});
        }
    }
    // Topics without slides get an entry too, with empty lists, so the entries line up with the
    // topic numbers.
    for (int topic = 0; topic < topics; ++topic)
        noteTopics.append(QJsonObject{{QStringLiteral("topic"), topic}, {QStringLiteral("slides"), chips.at(topic)},
                                      {QStringLiteral("segments"), segments.at(topic)}});
    row.insert(QStringLiteral("documents"), documents);
    row.insert(QStringLiteral("slideNotes"), QJsonObject{{QStringLiteral("current"), true}, {QStringLiteral("topics"), noteTopics}});
    row.insert(QStringLiteral("classView"), lectureClassView(documents, topics));
    // The new revision and the removal of the running marker are saved in one write, so a poll
    // sees either the running step or its finished result.
    row.insert(QStringLiteral("revision"), row.value(QStringLiteral("revision")).toInteger() + 1);
    row.remove(QStringLiteral("running"));
    store(b, row);
    return row;
}

namespace {

// Either the refusal is set and the session is empty, or the session is filled and there is no
// refusal. Handlers must look at the refusal before they use the session.
struct Lecture
{
    QJsonObject session;
    std::optional<Reply> refusal;
};

// The lecture named by the query, checked against the caller's rights.
Lecture lectureFor(LocalBackend &b, const Request &req, bool change)
{
    const QString sessionId = req.queryValue(QStringLiteral("sessionId"));
    const auto session = sessionRow(b, sessionId);
    // A lecture that the caller may not read is answered like one that does not exist, so the
    // reply does not reveal it.
    if (sessionId.isEmpty() || !session || !mayRead(b, *session, req))
        return {{}, Reply::error(404, QStringLiteral("Lecture not found."))};
    // The owner's id is optional in the query. When given it must match the session, otherwise the
    // lecture counts as not found.
    const QString owner = req.queryValue(QStringLiteral("ownerUserId"));
    if (!owner.isEmpty() && owner != text(*session, "user_id"))
        return {{}, Reply::error(404, QStringLiteral("Lecture not found."))};
    // Comes after the read check, so 403 goes only to callers who may read the lecture anyway.
    if (change && text(*session, "user_id") != req.userId)
        return {{}, Reply::error(403, QStringLiteral("Only the lecture's owner can change its materials."))};
    return {*session, std::nullopt};
}

std::optional<QJsonObject> documentOf(const QJsonObject &row, const QString &id)
{
    for (const QJsonValue &value : row.value(QStringLiteral("documents")).toArray())
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    return std::nullopt;
}

QString pdfPathOf(LocalBackend &b, const QJsonObject &doc)
{
    // Only a PPTX has a drawn preview; a PDF is its own. The preview and page routes both choose
    // the path here, so their page numbers refer to the same document.
    const QString preview = text(doc, "preview");
    return QDir(folder(b)).filePath(preview.isEmpty() ? text(doc, "file") : preview);
}

QString fileName(const Request &req)
{
    const QByteArray raw = req.header("x-file-name");
    // Percent encoding lets a name with characters outside ASCII travel in a header. Without the
    // marker the bytes are read as UTF-8 as they are, so a literal "%20" in a name is kept.
    if (req.header("x-header-encoding") == "percent")
        return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
    return QString::fromUtf8(raw);
}

// The running step's entries: reading the documents first, then placing the slides.
QJsonArray progressOf(LocalBackend &b, const QJsonObject &row)
{
    // The marker exists from the start of the step until lectureResourcesPrepared removes it, so
    // an empty list of entries means that no step is running.
    const QJsonObject running = row.value(QStringLiteral("running")).toObject();
    if (running.isEmpty())
        return {};
    // Nothing reports progress from inside the step; the stage follows from the elapsed time
    // alone. At 2999 ms there is one reading entry per document, at 3000 ms the linking and
    // placing entries.
    const qint64 elapsed = b.now().toMSecsSinceEpoch() - running.value(QStringLiteral("startedAtMs")).toInteger();
    const QJsonArray documents = row.value(QStringLiteral("documents")).toArray();
    QJsonArray entries;
    if (elapsed < stepMs / 2) {
        for (const QJsonValue &doc : documents)
            entries.append(QJsonObject{{QStringLiteral("stage"), QStringLiteral("reading")},
                                       {QStringLiteral("documentId"), doc.toObject().value(QStringLiteral("id"))},
                                       {QStringLiteral("completed"), 0},
                                       {QStringLiteral("total"), doc.toObject().value(QStringLiteral("pageCount"))}});
    } else {
        entries.append(QJsonObject{{QStringLiteral("stage"), QStringLiteral("linking")}, {QStringLiteral("completed"), 1},
                                   {QStringLiteral("total"), 2}});
        entries.append(QJsonObject{{QStringLiteral("stage"), QStringLiteral("placing")}});
    }
    return entries;
}

} // namespace

static RouteRegistration reg("lecture-resources", [](LocalBackend &b) {
    const QString base = QStringLiteral("/api/lecture-resources");

    b.route("GET", base, b.signedIn([&b](Request &req) {
        const Lecture lecture = lectureFor(b, req, false);
        if (lecture.refusal)
            return *lecture.refusal;
        return Reply::json(QJsonObject{{QStringLiteral("resources"), publicForm(stored(b, text(lecture.session, "id")))}});
    }));

    b.route("POST", base, b.signedIn([&b](Request &req) {
        const Lecture lecture = lectureFor(b, req, true);
        if (lecture.refusal)
            return *lecture.refusal;
        const QString name = fileName(req);
        const QString extension = name.section(QLatin1Char('.'), -1).toLower();
        // The format is judged by the name's ending, not by the contents. This check keeps
        // lectureResourcesAdd from storing other endings as pdf.
        if (extension != QLatin1String("pdf") && extension != QLatin1String("pptx"))
            return Reply::error(400, QStringLiteral("Choose a PDF or PPTX file."));
        if (req.body.size() > maxBytes)
            return Reply::error(413, QStringLiteral("Choose a file smaller than 30 MB."));
        const QString sessionId = text(lecture.session, "id");
        // Counted before the add, so the eighth file is accepted and the ninth is refused before
        // anything is written to disk.
        if (stored(b, sessionId).value(QStringLiteral("documents")).toArray().size() >= maxDocuments)
            return Reply::error(409, QStringLiteral("A lecture can have up to 8 files."));
        const QJsonObject row = lectureResourcesAdd(b, sessionId, name, req.body);
        // lectureResourcesAdd appends, so the last document in the returned row is the one just
        // uploaded.
        const QJsonArray documents = row.value(QStringLiteral("documents")).toArray();
        return Reply::json(QJsonObject{{QStringLiteral("resources"), publicForm(row)},
                                       {QStringLiteral("documentId"), documents.last().toObject().value(QStringLiteral("id"))}});
    }));

    b.route("DELETE", base, b.signedIn([&b](Request &req) {
        const Lecture lecture = lectureFor(b, req, true);
        if (lecture.refusal)
            return *lecture.refusal;
        QJsonObject row = stored(b, text(lecture.session, "id"));
        const auto doc = documentOf(row, req.queryValue(QStringLiteral("documentId")));
        if (!doc)
            return Reply::error(404, QStringLiteral("That material is not part of this lecture."));
        QJsonArray documents;
        // Compares the generated ids and not the names, so a second upload of the same name stays
        // in the list.
        for (const QJsonValue &value : row.value(QStringLiteral("documents")).toArray())
            if (value.toObject().value(QStringLiteral("id")) != doc->value(QStringLiteral("id")))
                documents.append(value);
        QFile::remove(QDir(folder(b)).filePath(text(*doc, "file")));
        // A PDF has no preview name, and joining an empty name to the folder would give the path
        // of the folder itself.
        if (!text(*doc, "preview").isEmpty())
            QFile::remove(QDir(folder(b)).filePath(text(*doc, "preview")));
        row.insert(QStringLiteral("documents"), documents);
        row.insert(QStringLiteral("revision"), row.value(QStringLiteral("revision")).toInteger() + 1);
        store(b, row);
        return Reply::json(QJsonObject{{QStringLiteral("resources"), publicForm(row)}});
    }));

    b.route("GET", base + QStringLiteral("/progress"), b.signedIn([&b](Request &req) {
        const Lecture lecture = lectureFor(b, req, false);
        if (lecture.refusal)
            return *lecture.refusal;
        const QJsonObject row = stored(b, text(lecture.session, "id"));
        QJsonObject reply{{QStringLiteral("progress"), progressOf(b, row)}};
        // The materials are sent only when they are newer than the client's copy: a client at
        // revision 3 gets them from revision 4 on. A missing or unreadable number counts as 0, so
        // any lecture changed at least once is sent in full.
        if (row.value(QStringLiteral("revision")).toInteger() > req.queryValue(QStringLiteral("revision")).toLongLong())
            reply.insert(QStringLiteral("resources"), publicForm(row));
        return Reply::json(reply);
    }));

    // Shared by "/file" and "/preview", which differ only in the flag. It is local to this
    // registration, so the two handlers keep a copy of it and not a reference.
    const auto sendFile = [&b](Request &req, bool preview) {
        const Lecture lecture = lectureFor(b, req, false);
        if (lecture.refusal)
            return *lecture.refusal;
        const auto doc = documentOf(stored(b, text(lecture.session, "id")), req.queryValue(QStringLiteral("documentId")));
        if (!doc)
            return Reply::error(404, QStringLiteral("That material is not part of this lecture."));
        const QString path = preview ? pdfPathOf(b, *doc) : QDir(folder(b)).filePath(text(*doc, "file"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Reply::error(404, QStringLiteral("The file is gone."));
        // A preview is a PDF even when the document is a PPTX, so the document's format decides
        // the type only for the original file.
        const bool pdf = preview || text(*doc, "format") == QLatin1String("pdf");
        return Reply::bytes(file.readAll(), pdf ? QByteArray("application/pdf")
                                                : QByteArray("application/vnd.openxmlformats-officedocument.presentationml.presentation"));
    };
    b.route("GET", base + QStringLiteral("/file"), b.signedIn([sendFile](Request &req) { return sendFile(req, false); }));
    b.route("GET", base + QStringLiteral("/preview"), b.signedIn([sendFile](Request &req) { return sendFile(req, true); }));

    b.route("GET", base + QStringLiteral("/page"), b.signedIn([&b](Request &req) {
        const Lecture lecture = lectureFor(b, req, false);
        if (lecture.refusal)
            return *lecture.refusal;
        const auto doc = documentOf(stored(b, text(lecture.session, "id")), req.queryValue(QStringLiteral("documentId")));
        if (!doc)
            return Reply::error(404, QStringLiteral("That material is not part of this lecture."));
        QPdfDocument pdf;
        if (pdf.load(pdfPathOf(b, *doc)) != QPdfDocument::Error::None)
            return Reply::error(404, QStringLiteral("The file is gone."));
        // Text that is not a number becomes 0 and is refused by the range check. Pages count from
        // 1 in the query and from 0 in Qt, hence the page - 1 below.
        const int page = req.queryValue(QStringLiteral("page")).toInt();
        if (page < 1 || page > pdf.pageCount())
            return Reply::error(404, QStringLiteral("There is no such page."));
        const QSizeF points = pdf.pagePointSize(page - 1);
        // The page size is in points, 72 to the inch, so doubling it renders at 144 dots per inch:
        // a 720 by 540 point slide becomes 1440 by 1080 pixels.
        QImage image = pdf.render(page - 1, (points * 2).toSize());
        if (req.hasQueryValue(QStringLiteral("box"))) {
            const QStringList parts = req.queryValue(QStringLiteral("box")).split(QLatin1Char(','));
            if (parts.size() == 4) {
                const QRectF box(parts.at(0).toDouble(), parts.at(1).toDouble(), parts.at(2).toDouble(), parts.at(3).toDouble());
                // The four numbers are left, top, width and height as fractions of the page. On a
                // 1440 by 1080 image "0.5,0.25,0.5,0.5" gives a crop of 720 by 540 pixels starting
                // at 720 by 270. The intersection cuts off whatever lies outside the image.
                const QRect crop = QRect(int(box.x() * image.width()), int(box.y() * image.height()),
                                         int(box.width() * image.width()), int(box.height() * image.height()))
                                       .intersected(image.rect());
                // A box with no area, or one wholly off the page, is ignored and the whole page is
                // sent. The same happens when the query does not hold four parts.
                if (!crop.isEmpty())
                    image = image.copy(crop);
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return Reply::bytes(png, "image/png");
    }));

    // The step answers once it is done; meanwhile "/progress" tells how far it is.
    b.streamRoute("POST", base + QStringLiteral("/{step}"), b.signedInStream([&b](Request &req, Stream *stream) {
        const Lecture lecture = lectureFor(b, req, true);
        if (lecture.refusal)
            return stream->reply(*lecture.refusal);
        // The route takes any step name, so an unknown one has to be refused here, before a
        // running marker is stored.
        if (req.param(QStringLiteral("step")) != QLatin1String("slide-notes"))
            return stream->reply(Reply::error(400, QStringLiteral("Unknown preparation step.")));
        const QString sessionId = text(lecture.session, "id");
        QJsonObject row = stored(b, sessionId);
        const qint64 started = b.now().toMSecsSinceEpoch();
        row.insert(QStringLiteral("running"), QJsonObject{{QStringLiteral("step"), QStringLiteral("slide-notes")},
                                                          {QStringLiteral("startedAtMs"), started}});
        // Must be stored before the wait starts, because "/progress" is a separate request and
        // learns of the step only from this row.
        store(b, row);
        // Done once the backend's clock (which a test may move on) has passed the step's length.
        QPointer<Stream> answer(stream);
        // The timer belongs to the backend and not to the request, so the step finishes even if
        // the client goes away. The handler returns at once and the reply is sent later from the
        // timer.
        auto *timer = new QTimer(&b);
        timer->setInterval(100);
        QObject::connect(timer, &QTimer::timeout, &b, [&b, answer, sessionId, started, timer] {
            // Asks the clock every 100 ms instead of using one long timer, so moving the backend's
            // clock ahead by 6000 ms ends the step at the next tick.
            if (b.now().toMSecsSinceEpoch() - started < stepMs)
                return;
            // deleteLater() takes effect only when control returns to the event loop. Stopping the
            // timer as well makes sure the result is not prepared a second time.
            timer->deleteLater();
            timer->stop();
            const QJsonObject done = lectureResourcesPrepared(b, sessionId);
            // The result is already stored at this point, so a closed or deleted stream loses only
            // the direct answer; the client can still pick up the new revision through
            // "/progress".
            if (answer && answer->isOpen())
                answer->reply(Reply::json(QJsonObject{{QStringLiteral("resources"), publicForm(done)}}));
        });
        timer->start();
    }));
});
