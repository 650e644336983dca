/*
 * Reads the rows of the project tables and sends new projects and invitations, as coroutines over
 * HTTP. The rows come either from one backend reply that holds all tables (backendRows) or from
 * one Supabase request per table (directSupabaseRows), and both ways end in the same map by table
 * name. createProject and inviteMember check their input first and then go through backendJSON.
 * Bad input and refused requests are thrown as NativeAccountError, with the server's own sentence
 * when it gave one.
 */
#include "backend/projects/ProjectCloudAPI.h"

#include "backend/NativeBackendConfiguration.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/api/TovrinNativeCaptureAPISupabase.h"
#include "backend/projects/ProjectRowValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include "platform/Clock.h"

namespace ProjectCloudAPI {

namespace {

// A reply's "error": an object's own "message", else its text.
QString errorText(const QJsonObject &reply)
{
    const QJsonValue error = reply.value(QLatin1String("error"));
    return error.isObject() ? projectString(error.toObject().value(QLatin1String("message"))) : projectString(error);
}

} // namespace

// Members that are not objects are skipped one by one. A table named in the reply keeps its entry
// even when no row is left, so an empty table can be told from one that was not sent.
ProjectRowsByTable readRows(const QJsonObject &reply)
{
    ProjectRowsByTable tables;
    const QJsonObject byTable = reply.value(QLatin1String("rowsByTable")).toObject();
    for (auto it = byTable.begin(); it != byTable.end(); ++it) {
        QList<QJsonObject> rows;
        for (const QJsonValue &row : projectArray(it.value())) {
            if (row.isObject())
                rows.append(row.toObject());
        }
        tables.insert(it.key(), rows);
    }
    return tables;
}

// The names serve both as the REST path and as the keys of the resulting map, where
// ProjectAttention looks up tasks, sessions and insights. A table taken off this list would simply
// read as empty there.
const QStringList &directTables()
{
    static const QStringList tables{
        QStringLiteral("tovrin_projects"),       QStringLiteral("tovrin_sessions"),
        QStringLiteral("tovrin_meetings"),       QStringLiteral("tovrin_tasks"),
        QStringLiteral("tovrin_project_members"), QStringLiteral("tovrin_project_files"),
        QStringLiteral("tovrin_project_chat_messages"), QStringLiteral("tovrin_insights"),
        QStringLiteral("tovrin_project_memory_items"),
    };
    return tables;
}

// The arguments are taken by value because the coroutine outlives the calling expression: a
// reference could dangle once it is suspended at the request. Yields the rows of a 2xx reply and
// throws for other statuses.
QCoro::Task<QList<QJsonObject>> supabaseRows(QString path, QByteArray method, std::optional<QJsonObject> body,
                                             QString accessToken, QList<QPair<QByteArray, QByteArray>> extraHeaders)
{
    const auto base = TovrinNativeCaptureAPI::supabaseBaseURL();
    if (!base)
        throw NativeAccountError::invalidBackendURL();
    // Strict mode rejects a malformed path instead of mending it. A path that starts with "/"
    // replaces any path the base URL has, so callers pass it in full, from "/rest/v1/" on.
    const QUrl reference(path, QUrl::StrictMode);
    const QUrl url = reference.isValid() ? base->resolved(reference) : QUrl();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw NativeAccountError::invalidBackendURL();

    TovrinNativeCaptureAPI::URLRequest request;
    request.url = url;
    request.method = method;
    request.timeoutMs = 18'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("apikey", TovrinNativeCaptureAPI::supabaseAnonKey().toUtf8());
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    // The range counts from zero and includes its end, so this asks for 1000 rows at most.
    if (method.toUpper() == "GET")
        request.setHeader("Range", "0-999");
    // A request without a body gets no Content-Type either.
    if (body) {
        request.setHeader("Content-Type", "application/json; charset=utf-8");
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    for (const auto &[name, value] : extraHeaders)
        request.setHeader(name, value);

    const TovrinNativeCaptureAPI::URLResponse response = co_await NativeSupabasePagination::data(std::move(request));
    // A success may come with no content at all. Reading that as an empty array gives no rows,
    // where an empty text would not parse as JSON.
    const QJsonValue parsed =
        TovrinNativeCaptureAPI::parseJSON(response.body.isEmpty() ? QByteArrayLiteral("[]") : response.body);
    if (response.status >= 200 && response.status <= 299) {
        QList<QJsonObject> rows;
        if (!parsed.isArray())
            co_return rows;
        for (const QJsonValue &row : parsed.toArray()) {
            // One member that is no object voids the whole list, unlike readRows, which leaves out
            // just that member.
            if (!row.isObject())
                co_return QList<QJsonObject>();
            rows.append(row.toObject());
        }
        co_return rows;
    }
    // A body that is no object becomes an empty one here, so each lookup finds nothing and the
    // general load message is used.
    const QJsonObject object = parsed.toObject();
    throw NativeAccountError::server(firstText({projectString(object.value(QLatin1String("message"))),
                                                projectString(object.value(QLatin1String("msg"))),
                                                projectString(object.value(QLatin1String("hint"))),
                                                errorText(object), loadFailedMessage}));
}

// All or nothing: when a table fails, the exception leaves the function and the rows already read
// go with it. The caller therefore never gets a map in which a failed table looks like an empty
// one.
QCoro::Task<ProjectRowsByTable> directSupabaseRows(QString accessToken)
{
    ProjectRowsByTable tables;
    // One table after another: the first failure ends the read.
    for (const QString &table : directTables()) {
        const QString path = QStringLiteral("/rest/v1/") + table + QStringLiteral("?select=*");
        QList<QJsonObject> rows = co_await supabaseRows(path, QByteArrayLiteral("GET"), std::nullopt, accessToken);
        tables.insert(table, std::move(rows));
    }
    co_return tables;
}

// One request for all the tables. An incomplete answer counts as a failure even with a 2xx status.
QCoro::Task<ProjectRowsByTable> backendRows(QString accessToken)
{
    TovrinNativeCaptureAPI::URLRequest request;
    request.url = NativeBackendConfiguration::url(QStringLiteral("api/cloud-rows"));
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw NativeAccountError::invalidBackendURL();
    request.method = "GET";
    request.timeoutMs = 24'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());

    const TovrinNativeCaptureAPI::URLResponse response = co_await TovrinNativeCaptureAPI::send(request);
    // With an empty body a failed status still reaches the general message below, and a success
    // fails the check for its tables.
    const QByteArray body = response.body.isEmpty() ? QByteArrayLiteral("{}") : response.body;
    const QJsonValue parsed = TovrinNativeCaptureAPI::parseJSON(body); // throws on a body that is no JSON
    const QJsonObject object = parsed.toObject();

    if (response.status < 200 || response.status > 299) {
        const QString sentence = firstText({errorText(object),
                                            projectString(object.value(QLatin1String("message"))), loadFailedMessage});
        throw NativeAccountError::server(sentence);
    }
    // Without this check, a reply that lost its projects would look like an account that has none.
    // An empty projects array passes, a missing one does not. Only the JSON value true marks a
    // reply as degraded, not the text "true" or the number 1.
    const QJsonValue byTable = object.value(QLatin1String("rowsByTable"));
    if (object.value(QLatin1String("degraded")) == QJsonValue(true) || !byTable.isObject()
        || !byTable.toObject().value(QLatin1String("tovrin_projects")).isArray())
        throw NativeAccountError::server(loadFailedMessage);
    co_return readRows(object);
}

// Sends one JSON object and returns the object of a 2xx reply. On other statuses it throws the
// first text found in "message", "error" and "detail", and fallbackMessage when all are empty, so
// the caller should pass a sentence fit for the user.
QCoro::Task<QJsonObject> backendJSON(QString path, QByteArray method, QJsonObject body, QString accessToken,
                                     QString fallbackMessage)
{
    TovrinNativeCaptureAPI::URLRequest request;
    request.url = NativeBackendConfiguration::url(path);
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw NativeAccountError::invalidBackendURL();
    request.method = method;
    request.timeoutMs = 30'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json; charset=utf-8");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);

    const TovrinNativeCaptureAPI::URLResponse response = co_await TovrinNativeCaptureAPI::send(request);
    // An empty success thus returns an empty object instead of failing to parse. A caller that
    // needs a confirmation has to check the fields itself, as inviteMember does.
    const QByteArray bytes = response.body.isEmpty() ? QByteArrayLiteral("{}") : response.body;
    const QJsonValue parsed = TovrinNativeCaptureAPI::parseJSON(bytes);
    // Comes before the status check, so an array or a bare text is an invalid response even when
    // the status reports an error.
    if (!parsed.isObject())
        throw NativeAccountError::invalidResponse();
    const QJsonObject object = parsed.toObject();
    if (response.status >= 200 && response.status <= 299)
        co_return object;
    const QJsonValue detail = object.value(QLatin1String("detail"));
    throw NativeAccountError::server(firstText({projectString(object.value(QLatin1String("message"))),
                                                errorText(object),
                                                detail.isObject() ? projectString(detail.toObject().value(QLatin1String("message")))
                                                                  : QString(),
                                                fallbackMessage}));
}

// Builds the row without sending it. Id, name, goal, workspace, owner and times appear twice, as
// columns and inside "data", and have to agree, since readers such as ProjectAttention take a
// value from either place. The time and id are passed in, so equal arguments give an equal row.
QJsonObject newProjectRow(const QString &name, const QString &currentGoal, const QString &projectType,
                          const QString &userId, const QString &userEmail, const QDateTime &now, const QString &id)
{
    // For example 2025-03-04T10:20:30Z. Both stamps use it, so a new project's creation and update
    // times are equal.
    const QString at = now.toUTC().toString(Qt::ISODate); // whole seconds with "Z"
    const QString workspace = QStringLiteral("workspace-personal");
    // A project type other than "class_series" is stored as "research", an empty or unknown one
    // included.
    QJsonObject data{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("currentGoal"), currentGoal},
        {QStringLiteral("projectType"), projectType == QLatin1String("class_series") ? QStringLiteral("class_series")
                                                                                      : QStringLiteral("research")},
        {QStringLiteral("workspaceId"), workspace},
        {QStringLiteral("ownerUserId"), userId},
        {QStringLiteral("ownerEmail"), userEmail.trimmed()},
        {QStringLiteral("createdAt"), at},
        {QStringLiteral("updatedAt"), at},
        {QStringLiteral("source"), QStringLiteral("native-macos")},
    };
    // A new project states its lists as empty arrays, so a reader finds an array under each of
    // these names and not a missing value.
    for (const char *list : {"sessions", "files", "members", "memberTasks", "memory", "decisions",
                             "unresolvedQuestions", "recentNextSteps"})
        data.insert(QLatin1String(list), QJsonArray());
    return QJsonObject{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("id"), id},
        {QStringLiteral("workspace_id"), workspace},
        {QStringLiteral("name"), name},
        {QStringLiteral("current_goal"), currentGoal},
        {QStringLiteral("data"), data},
        {QStringLiteral("created_at"), at},
        {QStringLiteral("updated_at"), at},
    };
}

// Sends the new row and returns it once the backend accepted it. What comes back is the row built
// here, not the server's reply, so changes the server makes to it show up only with the next load.
QCoro::Task<QJsonObject> createProject(QString name, QString currentGoal, QString projectType, QString accessToken,
                                       QString userId, QString userEmail)
{
    name = name.trimmed();
    currentGoal = currentGoal.trimmed();
    accessToken = accessToken.trimmed();
    userId = userId.trimmed();
    // The checks run on the trimmed texts, so a name of spaces counts as empty. When several
    // inputs are missing, the first check decides the message: sign-in, then user id, then name.
    if (accessToken.isEmpty())
        throw NativeAccountError::server(QStringLiteral("Sign in before creating a project."));
    if (userId.isEmpty())
        throw NativeAccountError::server(QStringLiteral("Sign in again to load your projects."));
    if (name.isEmpty())
        throw NativeAccountError::server(QStringLiteral("Project name is required."));

    // Going through whole seconds drops the milliseconds, so the time matches what the row's text
    // can hold.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(Clock::shared().now().toSecsSinceEpoch(), QTimeZone::utc());
    // Chosen before the request, so the row is complete without the reply. Each call draws a new
    // id.
    const QString id = QStringLiteral("project-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QJsonObject row = newProjectRow(name, currentGoal, projectType, userId, userEmail, now, id);
    // Built before the await: literals inside an awaited call trip GCC 12.
    const QJsonObject body{{QStringLiteral("rows"), QJsonArray{row}}};
    const QString path = QStringLiteral("/api/project-sync-rows");
    const QString fallback = QStringLiteral("The project could not be created. Try again.");
    const QByteArray method = QByteArrayLiteral("POST");
    co_await backendJSON(path, method, body, accessToken, fallback);
    co_return row;
}

// The part before "@" with dots, underscores and hyphens read as word breaks: "ana.lee_ross"
// becomes "Ana Lee Ross". When no word is left, the result is "Member".
QString inviteDisplayName(const QString &email)
{
    const QStringList pieces = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    QString local = pieces.isEmpty() ? QString() : pieces.first();
    static const QRegularExpression joiners(QStringLiteral("[._\\-]+"), QRegularExpression::UseUnicodePropertiesOption);
    local.replace(joiners, QStringLiteral(" "));
    QStringList words;
    for (const QString &word : local.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words.append(word.left(1).toUpper() + word.mid(1).toLower());
    return words.isEmpty() ? QStringLiteral("Member") : words.join(QLatin1Char(' '));
}

// Invites one person and returns the member only when the reply names the same address. The input
// is checked before anything is sent, in the order sign-in, project, address.
QCoro::Task<ProjectInviteResult> inviteMember(ProjectRowData project, QString email, QString name, QString accessToken)
{
    accessToken = accessToken.trimmed();
    // Lower case matters beyond tidiness: the address in the reply is lowered too and then
    // compared with this one.
    email = email.trimmed().toLower();
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString displayName = name.replace(spaces, QStringLiteral(" ")).trimmed();
    if (displayName.isEmpty())
        displayName = inviteDisplayName(email);

    if (accessToken.isEmpty())
        throw NativeAccountError::server(QStringLiteral("Sign in before inviting project members."));
    if (project.id.trimmed().isEmpty())
        throw NativeAccountError::server(QStringLiteral("Could not find this project."));
    // Asks for one "@", no spaces, and a dot inside the part after it with at least one character
    // on either side. A domain without a dot is refused.
    static const QRegularExpression address(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    if (!address.match(email).hasMatch())
        throw NativeAccountError::server(QStringLiteral("Use a valid member email address."));

    const auto &cloud = project.cloud;
    // A project without cloud data is sent with its title as the name and with empty owner and
    // workspace ids, which leaves the project id to identify it.
    const QJsonObject body{
        {QStringLiteral("projectId"), project.id},
        {QStringLiteral("ownerUserId"), cloud ? cloud->ownerUserId : QString()},
        {QStringLiteral("projectName"), cloud ? cloud->name : project.title},
        {QStringLiteral("workspaceId"), cloud ? cloud->workspaceId : QString()},
        {QStringLiteral("email"), email},
        {QStringLiteral("name"), displayName},
        {QStringLiteral("role"), QStringLiteral("member")},
    };
    const QString path = QStringLiteral("/api/project-invite");
    const QString fallback = QStringLiteral("Project invite failed.");
    const QByteArray method = QByteArrayLiteral("POST");
    const QJsonObject reply = co_await backendJSON(path, method, body, accessToken, fallback);

    // A reply without a "member" object gives an empty one here, which the check below turns into
    // an error.
    const QJsonObject member = reply.value(QLatin1String("member")).toObject();
    const QString memberId = projectString(member.value(QLatin1String("id")));
    const QString memberEmail = projectString(member.value(QLatin1String("email"))).toLower();
    // A success that does not name the invited address confirms nothing.
    if (memberId.isEmpty() || memberEmail != email)
        throw NativeAccountError::server(QStringLiteral("The invitation could not be confirmed. Please try again."));

    ProjectCloudMember confirmed;
    confirmed.id = memberId;
    // The server's values come first. The fallbacks are the name that was sent, the role "member"
    // and the status "invited".
    confirmed.name = firstText({projectString(member.value(QLatin1String("name"))), displayName});
    confirmed.email = memberEmail;
    confirmed.role = firstText({projectString(member.value(QLatin1String("role"))), QStringLiteral("member")});
    confirmed.status = firstText({projectString(member.value(QLatin1String("status"))), QStringLiteral("invited")});
    ProjectInviteResult result;
    result.member = confirmed;
    // A warning does not fail the call. It travels next to the confirmed member, so the caller has
    // to look at it even after a success.
    result.inviteWarning = projectString(reply.value(QLatin1String("inviteWarning")));
    result.notice = projectString(reply.value(QLatin1String("notice")));
    co_return result;
}

} // namespace ProjectCloudAPI
