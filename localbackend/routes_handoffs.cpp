// Asks between the members of a project ("/api/project-handoffs") and the files of their
// replies ("/api/project-handoff-file"). Only members see a project's asks; the requester
// edits, rewrites, sends and withdraws, the recipient replies and passes on; pins are each
// member's own. The request and the summed-up answer come from fixed stand-in rules, never
// from a model. Every change is a row of "tovrin_project_handoffs", which the live channel
// announces as "handoffs" to the project's people.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

namespace {

const QString handoffTable = QStringLiteral("tovrin_project_handoffs");
const QString fileTable = QStringLiteral("tovrin_project_handoff_files");
// 5 * 1024 * 1024 bytes. The upload route refuses bodies larger than this, so a file of exactly
// this size is accepted.
constexpr qint64 largestFile = 5'242'880;

// A missing key or a value that is not a string gives an empty string, so callers can test
// isEmpty() without asking first whether the key is there.
QString text(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

// The same rule as memberIsRemoved in the discussion routes, so a removed person loses the
// project's asks and its thread alike. Change both together.
bool isRemoved(const QJsonObject &member)
{
    const QString status = text(member, "status").trimmed().toLower();
    return status == QLatin1String("removed") || status == QLatin1String("revoked");
}

// A person of the project: an account id (may be empty for an invitee without one), a name, an e-mail.
struct Person
{
    QString id;
    QString name;
    QString email;
    // This shape is stored inside the asks, as "from", "to", the entries of "passedBy" and
    // "nextOwner". Other key names would not match the rows already saved.
    QJsonObject json() const
    {
        return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("email"), email}};
    }
};

Person personOfAccount(LocalBackend &b, const QString &userId)
{
    // An unknown account id gives a person with that id and an empty name and e-mail, not an
    // error.
    Person person{userId, {}, {}};
    if (const auto account = b.accounts().byId(userId)) {
        person.email = text(*account, "email");
        const QJsonObject metadata = account->value(QStringLiteral("user_metadata")).toObject();
        // The loop runs through all three keys, but the test inside keeps the first name that is
        // not blank. After them come the account's own name and then the part of the e-mail before
        // the @.
        for (const char *key : {"full_name", "display_name", "name"}) {
            if (person.name.isEmpty())
                person.name = text(metadata, key).trimmed();
        }
        if (person.name.isEmpty())
            person.name = text(*account, "name");
    }
    if (person.name.isEmpty())
        person.name = person.email.section(QLatin1Char('@'), 0, 0);
    return person;
}

// The project's people: the owner and every member not removed, each once.
QList<Person> peopleOf(LocalBackend &b, const QJsonObject &project)
{
    // The owner goes in first, so a member row that also stands for the owner is caught as known
    // below and the entry made from the account is the one kept.
    QList<Person> people{personOfAccount(b, text(project, "user_id"))};
    for (const QJsonObject &member : b.state().table(QStringLiteral("tovrin_project_members"))
                                         .select({{Condition::eq(QStringLiteral("project_id"), text(project, "id"))}})) {
        if (isRemoved(member))
            continue;
        const QString email = text(member, "email").trimmed().toLower();
        QString id = text(member, "member_user_id");
        // Rows without an account id are matched through their e-mail, so someone invited before
        // signing up is recognised once the account exists.
        if (id.isEmpty() && !email.isEmpty()) {
            if (const auto account = b.accounts().byEmail(email))
                id = account->value(QStringLiteral("id")).toString();
        }
        // Each comparison needs a value that is not empty. Without that, two invitees who have no
        // account would count as the same person through their empty ids, and the second would be
        // lost.
        const bool known = std::any_of(people.cbegin(), people.cend(), [&](const Person &p) {
            return (!id.isEmpty() && p.id == id) || (!email.isEmpty() && p.email.toLower() == email);
        });
        if (known)
            continue;
        QString name = text(member, "name");
        // A stored name of "You" reads right to one person only, so it is replaced like an empty
        // one: by the account's name, or by the start of the e-mail when there is no account.
        if (name.isEmpty() || name == QLatin1String("You"))
            name = id.isEmpty() ? email.section(QLatin1Char('@'), 0, 0) : personOfAccount(b, id).name;
        people.append({id, name, email});
    }
    return people;
}

// Compares the whole e-mail or the whole name, ignoring case; part of a name finds nobody. When
// two people share a name the earlier one in the list is returned, and the e-mail tells them
// apart.
std::optional<Person> personNamed(const QList<Person> &people, const QString &key)
{
    const QString wanted = key.trimmed().toLower();
    for (const Person &person : people) {
        if (!wanted.isEmpty() && (person.email.toLower() == wanted || person.name.toLower() == wanted))
            return person;
    }
    return std::nullopt;
}

// The request made from a question: the leading mention goes, the rest starts upper-case and ends
// with a full stop.
QString requestFrom(const QString &question, const Person &recipient)
{
    QString rest = question.trimmed();
    // The full name is tried before its first word. For "Design Lead" and "@Design Lead, send the
    // draft" this leaves ", send the draft"; trying "Design" first would leave "Lead, send the
    // draft".
    for (const QString &alias : {recipient.name, recipient.name.section(QLatin1Char(' '), 0, 0), recipient.email,
                                 recipient.email.section(QLatin1Char('@'), 0, 0)}) {
        if (!alias.isEmpty() && rest.startsWith(QLatin1Char('@') + alias, Qt::CaseInsensitive)) {
            // The extra 1 covers the @ in front of the alias.
            rest = rest.mid(alias.size() + 1);
            break;
        }
    }
    // Clears the blanks and punctuation left behind the mention, so ", send the draft" becomes
    // "send the draft" and in the end "Send the draft."
    static const QRegularExpression lead(QStringLiteral("^[\\s,:;]+"));
    rest.remove(lead);
    // A question that was nothing but a mention ends here as an empty string. The test must come
    // before rest[0], which needs at least one character.
    if (rest.isEmpty())
        return {};
    rest[0] = rest.at(0).toUpper();
    if (!rest.endsWith(QLatin1Char('.')) && !rest.endsWith(QLatin1Char('?')) && !rest.endsWith(QLatin1Char('!')))
        rest.append(QLatin1Char('.'));
    return rest;
}

QString titleFrom(const QString &request)
{
    // Keeps the first six words, joined by single blanks: "Send the draft of the budget today."
    // becomes "Send the draft of the budget". A shorter request is kept whole, with its full stop.
    return request.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 6).join(QLatin1Char(' '));
}

// The summed-up answer of a reply.
QJsonObject resultOf(const QJsonObject &body, const Person &requester, const QString &now)
{
    const QString notes = body.value(QStringLiteral("notes")).toString().trimmed();
    QJsonArray links;
    for (const QJsonValue &link : body.value(QStringLiteral("links")).toArray()) {
        const QString value = link.toString();
        // Entries that do not start with one of these two schemes in lower case are dropped
        // without an error, so they show up neither in the links nor in the changes.
        if (value.startsWith(QLatin1String("https://")) || value.startsWith(QLatin1String("http://")))
            links.append(value);
    }
    QJsonArray files;
    QJsonArray changes;
    for (const QJsonValue &value : body.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        // The path is what the upload route handed out and what the download route looks up, so an
        // entry without one could not be opened and is left out.
        if (text(file, "path").isEmpty())
            continue;
        files.append(file);
        changes.append(QStringLiteral("Shared ") + text(file, "name"));
    }
    for (const QJsonValue &link : std::as_const(links))
        changes.append(QStringLiteral("Linked ") + link.toString());
    QString open;
    // The split falls on the white space after a sentence, and the look-behind leaves the mark on
    // the sentence, which the test for "?" relies on. The loop does not stop early, so the last
    // question wins: "Done. Which size? Who prints?" gives "Who prints?".
    for (const QString &sentence : notes.split(QRegularExpression(QStringLiteral("(?<=[.!?])\\s+")), Qt::SkipEmptyParts)) {
        if (sentence.endsWith(QLatin1Char('?')))
            open = sentence;
    }
    // The first sentence of the notes, with its closing mark. Without notes the number of files
    // takes its place, as in "Shared 2 file(s).", or "Replied." when there are none.
    QString summary = notes.section(QRegularExpression(QStringLiteral("(?<=[.!?])\\s")), 0, 0);
    if (summary.isEmpty())
        summary = files.isEmpty() ? QStringLiteral("Replied.") : QStringLiteral("Shared %1 file(s).").arg(files.size());
    // The open question decides the rest: with one the answer is "partial" and asks for a reply,
    // without one it is "resolved".
    QJsonObject result{{QStringLiteral("summary"), summary},
                       {QStringLiteral("changes"), changes},
                       {QStringLiteral("notes"), notes},
                       {QStringLiteral("links"), links},
                       {QStringLiteral("files"), files},
                       {QStringLiteral("resolution"), open.isEmpty() ? QStringLiteral("resolved") : QStringLiteral("partial")},
                       {QStringLiteral("remainingQuestion"), open},
                       {QStringLiteral("nextMove"), open.isEmpty() ? QStringLiteral("Use what was shared.")
                                                                    : QStringLiteral("Answer the open question.")},
                       {QStringLiteral("completedAt"), now}};
    // The key is present only when a question is left, and it names the requester, who is the one
    // to answer it.
    if (!open.isEmpty())
        result.insert(QStringLiteral("nextOwner"), requester.json());
    return result;
}

struct Access
{
    std::optional<QJsonObject> project;
    QList<Person> people;
    // Routes must return this, when set, before they touch the other two fields: the project may
    // be empty then. When it is not set, the project was found and the caller is one of its
    // people.
    std::optional<Reply> refusal;
};

Access accessOf(LocalBackend &b, const QString &projectId, const Request &req)
{
    Access access;
    access.project = b.state().table(QStringLiteral("tovrin_projects")).find(projectId);
    if (projectId.isEmpty() || !access.project) {
        access.refusal = Reply::error(404, QStringLiteral("Project not found."));
        return access;
    }
    access.people = peopleOf(b, *access.project);
    const QString email = req.userEmail.trimmed().toLower();
    // Matching by e-mail as well as by id lets in a member whose row does not carry their account
    // id. The member's role plays no part here.
    const bool member = std::any_of(access.people.cbegin(), access.people.cend(), [&](const Person &p) {
        return p.id == req.userId || (!email.isEmpty() && p.email.toLower() == email);
    });
    if (!member)
        access.refusal = Reply::error(403, QStringLiteral("Only the project's members can see its asks."));
    return access;
}

// The record as the given user sees it: their own pin.
QJsonObject view(const QJsonObject &row, const QString &userId)
{
    QJsonObject out = row;
    // The stored list names everybody who pinned the ask. Each reader gets a single flag instead:
    // with pins of u1 and u2, u3 sees false. The list and the key used to spot repeated requests
    // are then removed from the copy.
    const QJsonArray pins = row.value(QStringLiteral("pinned_by")).toArray();
    out.insert(QStringLiteral("pinned"), pins.contains(userId));
    out.remove(QStringLiteral("pinned_by"));
    out.remove(QStringLiteral("request_key"));
    return out;
}

Reply handoffReply(const QJsonObject &row, const QString &userId)
{
    return Reply::json(QJsonObject{{QStringLiteral("handoff"), view(row, userId)}});
}

QString kindOf(const QString &name)
{
    // Takes what follows the last dot, in lower case, so "report.final.PDF" is a pdf. Endings not
    // named below fall through to "file".
    const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("pdf");
    if (QStringList{"png", "jpg", "jpeg", "webp"}.contains(suffix))
        return QStringLiteral("image");
    if (QStringList{"docx", "pptx"}.contains(suffix))
        return QStringLiteral("document");
    return QStringLiteral("file");
}

} // namespace

static RouteRegistration reg("handoffs", [](LocalBackend &b) {
    b.route("GET", QStringLiteral("/api/project-handoffs"), b.signedIn([&b](Request &req) {
        const Access access = accessOf(b, req.queryValue(QStringLiteral("projectId")), req);
        if (access.refusal)
            return *access.refusal;
        QList<QJsonObject> rows = b.state().table(handoffTable).select(
            {{Condition::eq(QStringLiteral("project_id"), text(*access.project, "id"))}});
        // The latest change comes first. save() renews updated_at for every action that goes
        // through it, so even a pin moves an ask to the top.
        std::sort(rows.begin(), rows.end(), [](const QJsonObject &l, const QJsonObject &r) {
            return text(l, "updated_at") > text(r, "updated_at");
        });
        QJsonArray list;
        for (const QJsonObject &row : std::as_const(rows)) {
            const bool mine = text(row, "requester_id") == req.userId;
            // A draft stays out of the recipient's list until it is sent. Passing an ask on
            // changes recipient_id, so it also leaves the list of the person who passed it.
            const bool forMe = text(row, "recipient_id") == req.userId && !row.value(QStringLiteral("draft")).toBool();
            // Withdrawn asks remain in the table but are shown to neither side, and other members
            // of the project see nothing of an ask between two people.
            if (text(row, "status") == QLatin1String("withdrawn") || (!mine && !forMe))
                continue;
            list.append(view(row, req.userId));
        }
        return Reply::json(QJsonObject{{QStringLiteral("handoffs"), list}});
    }));

    b.route("POST", QStringLiteral("/api/project-handoffs"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const Access access = accessOf(b, text(body, "projectId"), req);
        if (access.refusal)
            return *access.refusal;
        Table &table = b.state().table(handoffTable);
        const QString action = text(body, "action");
        const QString projectId = text(*access.project, "id");
        const Person me = personOfAccount(b, req.userId);

        if (action == QLatin1String("create")) {
            const QString question = text(body, "question").trimmed();
            const auto recipient = personNamed(access.people, text(body, "recipient"));
            if (question.isEmpty())
                return Reply::error(400, QStringLiteral("Write what you need first."));
            // Asks go to somebody else in the project: a name that matches nobody and the
            // requester's own name get the same answer.
            if (!recipient || recipient->id == req.userId)
                return Reply::error(400, QStringLiteral("Choose a teammate in this project."));
            const QString key = text(body, "requestId");
            // A client may repeat a create with the same requestId and gets the first ask back, as
            // it stands now, instead of a second one. The requester is part of the lookup, so
            // equal keys from two people do not meet.
            if (!key.isEmpty()) {
                if (const auto again = table.findOne({Condition::eq(QStringLiteral("request_key"), key),
                                                      Condition::eq(QStringLiteral("requester_id"), req.userId)}))
                    return handoffReply(*again, req.userId);
            }
            const QString request = requestFrom(question, *recipient);
            // The ask's user_id is the project's owner, while requester_id is the person asking.
            // The packet keeps the question as typed beside the tidied request. The draft flag,
            // which hides the ask from its recipient, is true unless the body says otherwise.
            const QJsonObject row{
                {QStringLiteral("id"), QStringLiteral("handoff-") + QUuid::createUuid().toString(QUuid::WithoutBraces)},
                {QStringLiteral("project_id"), projectId},
                {QStringLiteral("user_id"), text(*access.project, "user_id")},
                {QStringLiteral("status"), QStringLiteral("draft")},
                {QStringLiteral("requester_id"), req.userId},
                {QStringLiteral("recipient_id"), recipient->id},
                {QStringLiteral("created_at"), b.nowText()},
                {QStringLiteral("updated_at"), b.nowText()},
                {QStringLiteral("draft"), body.value(QStringLiteral("draft")).toBool(true)},
                {QStringLiteral("limited"), false},
                {QStringLiteral("request_key"), key},
                {QStringLiteral("pinned_by"), QJsonArray()},
                {QStringLiteral("packet"),
                 QJsonObject{{QStringLiteral("from"), me.json()},
                             {QStringLiteral("to"), recipient->json()},
                             {QStringLiteral("question"), question},
                             {QStringLiteral("ask"), question},
                             {QStringLiteral("title"), titleFrom(request)},
                             {QStringLiteral("request"), request},
                             {QStringLiteral("deliverable"), QStringLiteral("A short reply with what you have.")},
                             {QStringLiteral("sources"), QJsonArray()},
                             {QStringLiteral("passedBy"), QJsonArray()}}},
            };
            return handoffReply(table.insert(row), req.userId);
        }

        // Every action other than create needs an existing ask of this project. An id from another
        // project is answered like an unknown one, and a withdrawn ask is out of reach for all
        // actions, so withdrawing is final.
        const auto found = table.find(text(body, "id"));
        if (!found || text(*found, "project_id") != projectId || text(*found, "status") == QLatin1String("withdrawn"))
            return Reply::error(404, QStringLiteral("This ask was withdrawn or no longer exists."));
        // From here on the code changes copies. Nothing is stored until save() runs, so an error
        // returned halfway through an action leaves the ask as it was.
        QJsonObject row = *found;
        QJsonObject packet = row.value(QStringLiteral("packet")).toObject();
        const bool isRequester = text(row, "requester_id") == req.userId;
        const bool isRecipient = text(row, "recipient_id") == req.userId;
        const bool isDraft = row.value(QStringLiteral("draft")).toBool();
        const bool isDone = text(row, "status") == QLatin1String("completed");
        // The packet is a copy taken out of the row, so it must be put back or changes to it would
        // be lost. Capturing by reference lets save() see what the actions changed after this
        // point.
        const auto save = [&]() {
            row.insert(QStringLiteral("packet"), packet);
            row.insert(QStringLiteral("updated_at"), b.nowText());
            return handoffReply(table.upsert(row), req.userId);
        };

        if (action == QLatin1String("edit") || action == QLatin1String("rewrite")) {
            if (!isRequester)
                return Reply::error(403, QStringLiteral("Only the person who asked can change this ask."));
            if (isDone)
                return Reply::error(409, QStringLiteral("This ask was already answered."));
            QString request = text(body, "request").trimmed();
            QString deliverable = text(body, "deliverable").trimmed();
            // A rewrite is only a proposal: it returns the tidied text as "suggestion" and does
            // not call save(), so the stored request stays until an edit brings the new one.
            // Without text in the body the stored request is tidied.
            if (action == QLatin1String("rewrite")) {
                // The e-mail is left empty, so only a leading mention by full or first name is cut
                // off; requestFrom skips empty aliases.
                Person to{text(row, "recipient_id"), packet.value(QStringLiteral("to")).toObject().value(QStringLiteral("name")).toString(), {}};
                const QString tidy = requestFrom(request.isEmpty() ? text(packet, "request") : request, to);
                if (tidy.isEmpty())
                    return Reply::error(400, QStringLiteral("Write what you need first."));
                QJsonObject out = view(row, req.userId);
                out.insert(QStringLiteral("suggestion"),
                           QJsonObject{{QStringLiteral("request"), tidy},
                                       {QStringLiteral("deliverable"),
                                        deliverable.isEmpty() ? QStringLiteral("A short reply with what you have.")
                                                              : requestFrom(deliverable, to)}});
                return Reply::json(QJsonObject{{QStringLiteral("handoff"), out}});
            }
            if (request.isEmpty())
                return Reply::error(400, QStringLiteral("Write what you need first."));
            // An edit keeps the text as typed apart from the trim and does not run it through
            // requestFrom. The title is made anew so that it goes on matching the request.
            packet.insert(QStringLiteral("request"), request);
            packet.insert(QStringLiteral("title"), titleFrom(request));
            packet.insert(QStringLiteral("deliverable"), deliverable);
            if (body.contains(QStringLiteral("recipient"))) {
                const auto recipient = personNamed(access.people, text(body, "recipient"));
                // The recipient can change while the ask is a draft; once sent, the recipient may
                // have seen it. Returning here also discards the new request text, as nothing has
                // been saved yet.
                if (!isDraft)
                    return Reply::error(409, QStringLiteral("A sent ask keeps its recipient."));
                if (!recipient || recipient->id == req.userId)
                    return Reply::error(400, QStringLiteral("Choose a teammate in this project."));
                // "to" is what people read and recipient_id is what decides who may answer, so the
                // two have to change together.
                packet.insert(QStringLiteral("to"), recipient->json());
                row.insert(QStringLiteral("recipient_id"), recipient->id);
            }
            return save();
        }
        if (action == QLatin1String("send")) {
            if (!isRequester)
                return Reply::error(403, QStringLiteral("Only the person who asked can send this ask."));
            row.insert(QStringLiteral("draft"), false);
            // The status moves on from "draft" alone. Sending an answered ask again therefore
            // leaves it "completed" and does not reopen it.
            if (text(row, "status") == QLatin1String("draft"))
                row.insert(QStringLiteral("status"), QStringLiteral("open"));
            return save();
        }
        if (action == QLatin1String("withdraw")) {
            if (!isRequester)
                return Reply::error(403, QStringLiteral("Only the person who asked can withdraw this ask."));
            // The row stays in the table and only its status changes, which the list and the
            // lookup above treat as gone. Drafts, sent asks and answered ones can all be
            // withdrawn.
            row.insert(QStringLiteral("status"), QStringLiteral("withdrawn"));
            return save();
        }
        if (action == QLatin1String("reply") || action == QLatin1String("pass")) {
            // The recipient cannot act on a draft, which their list does not show them either. The
            // requester is refused here too.
            if (!isRecipient || isDraft)
                return Reply::error(403, QStringLiteral("Only the person asked can answer this ask."));
            if (isDone)
                return Reply::error(409, QStringLiteral("This ask was already answered."));
            if (action == QLatin1String("reply")) {
                // The requester is read from the account and not from the packet, so "nextOwner"
                // carries the name in use at the time of the reply.
                const Person requester = personOfAccount(b, text(row, "requester_id"));
                row.insert(QStringLiteral("result"), resultOf(body, requester, b.nowText()));
                // The ask counts as completed even when the result is "partial". A later reply,
                // pass or edit is then refused with 409.
                row.insert(QStringLiteral("status"), QStringLiteral("completed"));
                return save();
            }
            const auto next = personNamed(access.people, text(body, "to"));
            // Passing to oneself would change nothing, and passing to the requester would have
            // them answer their own ask.
            if (!next || next->id == req.userId || next->id == text(row, "requester_id"))
                return Reply::error(400, QStringLiteral("Choose another teammate in this project."));
            // The list grows in the order of passing: when u2 passes to u3 and u3 to u4, it holds
            // u2 and u3 while "to" is u4. Once recipient_id changes, the one who passed it can no
            // longer reply, pin or add files.
            QJsonArray passed = packet.value(QStringLiteral("passedBy")).toArray();
            passed.append(me.json());
            packet.insert(QStringLiteral("passedBy"), passed);
            packet.insert(QStringLiteral("to"), next->json());
            row.insert(QStringLiteral("recipient_id"), next->id);
            return save();
        }
        if (action == QLatin1String("pin") || action == QLatin1String("unpin")) {
            if (!isRequester && !isRecipient)
                return Reply::error(403, QStringLiteral("Only the people of this ask can pin it."));
            // The list is rebuilt without the caller and then, for a pin, the caller is added
            // once. Pinning twice leaves one entry, unpinning without a pin changes no entries,
            // and other people's pins are kept.
            QJsonArray pins;
            for (const QJsonValue &pin : row.value(QStringLiteral("pinned_by")).toArray()) {
                if (pin.toString() != req.userId)
                    pins.append(pin);
            }
            if (action == QLatin1String("pin"))
                pins.append(req.userId);
            row.insert(QStringLiteral("pinned_by"), pins);
            return save();
        }
        // Reached only when the ask was found; an unknown action with an unknown id gets the 404
        // above.
        return Reply::error(400, QStringLiteral("Unknown ask action."));
    }));

    b.route("POST", QStringLiteral("/api/project-handoff-file"), b.signedIn([&b](Request &req) {
        // The project and the ask come from the query, because the body of this request is the
        // file itself.
        const Access access = accessOf(b, req.queryValue(QStringLiteral("projectId")), req);
        if (access.refusal)
            return *access.refusal;
        const auto ask = b.state().table(handoffTable).find(req.queryValue(QStringLiteral("id")));
        // An ask that is missing, belongs to another project or is addressed to someone else gets
        // one and the same refusal.
        if (!ask || text(*ask, "project_id") != text(*access.project, "id") || text(*ask, "recipient_id") != req.userId)
            return Reply::error(403, QStringLiteral("Only the person asked can add files to this ask."));
        if (req.body.size() > largestFile)
            return Reply::error(413, QStringLiteral("Files can be at most 5 MB."));
        QByteArray rawName = req.header("x-file-name");
        // A percent-encoded name can carry letters that do not fit a plain header:
        // "Pl%C3%A4ne.pdf" becomes "Pläne.pdf". Decoding comes before the cut below, so an encoded
        // slash is treated like a plain one.
        QString name = req.header("x-header-encoding") == "percent" ? QString::fromUtf8(QByteArray::fromPercentEncoding(rawName))
                                                                     : QString::fromUtf8(rawName);
        // Keeps the part after the last slash: "a/b/plan.pdf" becomes "plan.pdf". A name ending in
        // a slash leaves nothing and is replaced by "file".
        name = name.section(QLatin1Char('/'), -1);
        if (name.isEmpty())
            name = QStringLiteral("file");
        // The fresh id is the name on disk, so two uploads called the same do not overwrite each
        // other and the sent name does not become part of a disk path. The path below is a lookup
        // key for the download route, not a place on disk.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString path = text(*access.project, "id") + QLatin1Char('/') + id;
        // The content is written before its row is inserted, so a failed write leaves no row that
        // points to a missing file.
        if (!State::writeFileWhole(QDir(b.state().filesFolder(QStringLiteral("handoffs"))).filePath(id), req.body))
            return Reply::error(500, QStringLiteral("The file could not be stored."));
        const QString kind = kindOf(name);
        // Text is returned for names ending in .txt only, taken from the first 2000 bytes; the
        // limit counts bytes, not letters. Other files get an empty string.
        const QString extracted = name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
            ? QString::fromUtf8(req.body.left(2000)) : QString();
        b.state().table(fileTable).insert(QJsonObject{{QStringLiteral("id"), id},
                                                      {QStringLiteral("path"), path},
                                                      {QStringLiteral("project_id"), text(*access.project, "id")},
                                                      {QStringLiteral("user_id"), req.userId},
                                                      {QStringLiteral("name"), name},
                                                      {QStringLiteral("created_at"), b.nowText()}});
        // A reply's "files" entries need the path and name from here: resultOf skips those without
        // a path and puts the name into the list of changes.
        return Reply::json(QJsonObject{{QStringLiteral("path"), path},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("kind"), kind},
                                       {QStringLiteral("byteCount"), req.body.size()},
                                       {QStringLiteral("text"), extracted}});
    }));

    b.route("GET", QStringLiteral("/api/project-handoff-file"), b.signedIn([&b](Request &req) {
        // The path from the query is only compared with stored rows and is not used to open
        // anything, so a value that no upload produced ends in the 404 below.
        const auto file = b.state().table(fileTable).findOne(
            {Condition::eq(QStringLiteral("path"), req.queryValue(QStringLiteral("path")))});
        if (!file)
            return Reply::error(404, QStringLiteral("This file is not available."));
        // The project to check comes from the stored row, not from the request. Any of its people
        // may fetch the file, not just the two sides of the ask.
        const Access access = accessOf(b, text(*file, "project_id"), req);
        // The refusal is replaced by the answer for an unknown path, so someone outside the
        // project cannot tell whether the file exists.
        if (access.refusal)
            return Reply::error(404, QStringLiteral("This file is not available."));
        QFile stored(QDir(b.state().filesFolder(QStringLiteral("handoffs"))).filePath(text(*file, "id")));
        if (!stored.open(QIODevice::ReadOnly))
            return Reply::error(404, QStringLiteral("This file is not available."));
        // The whole file is read into memory, which the size limit of the upload route keeps
        // small. The type is the general one whatever the kind of file.
        return Reply::bytes(stored.readAll(), "application/octet-stream");
    }));
});
