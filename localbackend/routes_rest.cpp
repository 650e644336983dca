// The database service's REST interface over named tables, PostgREST style:
//   GET    /rest/v1/<table>?select=...&order=a.desc,b&limit=&offset=&<column>=eq.<value>
//   POST   /rest/v1/<table>[?on_conflict=a,b]   (Prefer: resolution=merge-duplicates, return=...)
//   PATCH  /rest/v1/<table>?<filters>           (Prefer: return=representation)
//   DELETE /rest/v1/<table>?<filters>
// Every request needs the anon key and a signed-in user; what a user sees and writes is what
// the row rules allow (RowRules.h). A refused write changes nothing. "Range: a-b" bounds reads
// without limit and offset.
#include "LocalBackend.h"
#include "RowRules.h"
#include "State.h"

#include <QJsonArray>
#include <QSet>
#include <QRegularExpression>

namespace {

// Of these names only "columns" gets as far as this list in parse(): the other five have a branch
// of their own there. The entry makes "columns" ignored instead of read as a filter on a column of
// that name. A new query option needs a branch before the filter case or an entry here, or
// requests that use it are refused with 400.
const QStringList reservedKeys = {QStringLiteral("select"), QStringLiteral("order"), QStringLiteral("limit"),
                                  QStringLiteral("offset"), QStringLiteral("on_conflict"), QStringLiteral("columns")};

// Turns the right side of "<column>=<op>.<value>" into a condition; nullopt means the operator or
// its form is not supported, which parse() reports as an error. Values stay text here, so "gt.10"
// carries the string "10", and how that compares with a stored number is up to Condition.
std::optional<Condition> parseFilter(const QString &column, const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const QString op = text.left(dot);
    const QString value = text.mid(dot + 1);
    static const QHash<QString, Condition::Op> ops = {{"eq", Condition::Eq},   {"neq", Condition::Neq},
                                                      {"gt", Condition::Gt},   {"gte", Condition::Gte},
                                                      {"lt", Condition::Lt},   {"lte", Condition::Lte}};
    if (ops.contains(op))
        return Condition{column, ops.value(op), value};
    // A list must stand in round brackets. "in.(a, "b")" loses the brackets, is split at commas,
    // and each item is trimmed and stripped of quotes, which gives ["a","b"]. "in.()" gives an
    // empty list, not an error.
    if (op == QLatin1String("in") && value.startsWith(QLatin1Char('(')) && value.endsWith(QLatin1Char(')'))) {
        QJsonArray values;
        for (const QString &item : value.mid(1, value.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            values.append(item.trimmed().remove(QLatin1Char('"')));
        return Condition{column, Condition::In, values};
    }
    // "is" compares with a JSON null or boolean rather than with text, so "is.null" and "eq.null"
    // are different conditions: the second looks for the word "null".
    if (op == QLatin1String("is")) {
        if (value == QLatin1String("null"))
            return Condition{column, Condition::Is, QJsonValue(QJsonValue::Null)};
        return Condition{column, Condition::Is, value == QLatin1String("true")};
    }
    return std::nullopt;
}

// What one request asks for, filled by parse() and completed by guarded(), which adds the row
// condition to "where" before a handler sees it. When "error" is set, the fields after the table
// name may be only partly filled and must not be used.
struct Parsed
{
    QString table;
    QList<Condition> where;
    QList<Order> order;
    // -1 stands for no limit given. It is passed on to Query as it is, so it must keep that
    // meaning there too.
    int limit = -1;
    int offset = 0;
    // Kept apart from the two numbers because "offset=0" leaves the default value in place yet
    // still has to switch off the Range header in the GET handler.
    bool hasLimitOrOffset = false;
    QString select = QStringLiteral("*");
    QStringList onConflict;
    QString error;
};

// Walks the query once and sorts each item into an option or a filter. The table name is set
// before the loop, so guarded() can check it even when a filter stops the parsing early.
Parsed parse(Request &req)
{
    Parsed p;
    p.table = req.param(QStringLiteral("table"));
    for (const auto &[key, value] : req.queryItems()) {
        if (key == QLatin1String("select")) {
            p.select = value;
        } else if (key == QLatin1String("order")) {
            for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // The column comes first and the words after it may stand in either order.
                // "updated_at.desc.nullslast,title" gives two orders: updated_at descending with
                // nulls last, then title ascending. With neither nulls word, nullsFirst keeps the
                // default of Order.
                const QStringList bits = part.split(QLatin1Char('.'));
                Order order{bits.value(0)};
                order.descending = bits.contains(QStringLiteral("desc"));
                if (bits.contains(QStringLiteral("nullsfirst")))
                    order.nullsFirst = true;
                if (bits.contains(QStringLiteral("nullslast")))
                    order.nullsFirst = false;
                p.order.append(order);
            }
        } else if (key == QLatin1String("limit")) {
            p.limit = value.toInt();
            p.hasLimitOrOffset = true;
        } else if (key == QLatin1String("offset")) {
            p.offset = value.toInt();
            p.hasLimitOrOffset = true;
        } else if (key == QLatin1String("on_conflict")) {
            p.onConflict = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (!reservedKeys.contains(key)) {
            // Any key that is not an option counts as a column name. An unsupported filter must
            // end the request: if it were skipped, a PATCH or DELETE would reach more of the
            // caller's rows than was asked for.
            const auto filter = parseFilter(key, value);
            if (!filter) {
                p.error = QStringLiteral("Unsupported filter on ") + key;
                return p;
            }
            p.where.append(*filter);
        }
    }
    return p;
}

// "*", or columns with optional "alias:" and one "->" / "->>" step into a JSON column.
QJsonObject project(const QJsonObject &row, const QString &select)
{
    // An empty select means the same as "*", so the row goes out whole.
    if (select.trimmed() == QLatin1String("*") || select.trimmed().isEmpty())
        return row;
    QJsonObject out;
    for (QString item : select.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        if (item == QLatin1String("*")) {
            // Columns are copied in the order of the select list, so a later item with the same
            // name replaces what "*" put in.
            for (auto it = row.begin(); it != row.end(); ++it)
                out.insert(it.key(), it.value());
            continue;
        }
        QString alias;
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        // "who:data->name" splits into the alias "who" and the item "data->name". The alias has to
        // come off first, or it would become part of the column name below.
        if (colon > 0) {
            alias = item.left(colon);
            item = item.mid(colon + 1);
        }
        const qsizetype arrow = item.indexOf(QStringLiteral("->"));
        if (arrow > 0) {
            const QString column = item.left(arrow);
            const bool asText = item.mid(arrow).startsWith(QStringLiteral("->>"));
            const QString key = item.mid(arrow + (asText ? 3 : 2));
            // A column that is missing or holds no object reads as an empty object, so the lookup
            // ends in undefined instead of failing. For the row {"data":{"name":"Ann"}},
            // "who:data->name" gives {"who":"Ann"}.
            QJsonValue value = row.value(column).toObject().value(key);
            // Inserting an undefined value into a QJsonObject removes the key. The change to null
            // keeps every requested column in the reply, also when the row lacks it.
            if (value.isUndefined())
                value = QJsonValue(QJsonValue::Null);
            out.insert(alias.isEmpty() ? key : alias, value);
        } else {
            out.insert(alias.isEmpty() ? item : alias, row.value(item).isUndefined() ? QJsonValue(QJsonValue::Null)
                                                                                        : row.value(item));
        }
    }
    return out;
}

QJsonArray toArray(const QList<QJsonObject> &rows, const QString &select)
{
    QJsonArray array;
    for (const QJsonObject &row : rows)
        array.append(project(row, select));
    return array;
}

bool preferRepresentation(const Request &req)
{
    return req.header("prefer").contains("return=representation");
}

// The identity comes from the signed-in request, not from the query or body, so a caller cannot
// name someone else here.
RowRules::Caller callerOf(const Request &req)
{
    return {req.userId, req.userEmail};
}

Reply refusal(const RowRules::Verdict &verdict)
{
    return Reply::json(QJsonObject{{"message", verdict.message}, {"code", verdict.code}}, verdict.status);
}

} // namespace

static RouteRegistration reg("rest", [](LocalBackend &b) {
    // Wraps a handler in the checks shared by all four methods and hands it the parsed request and
    // its table. The handler is copied into the inner function because that runs per request, long
    // after guarded() has returned. A route registered without this wrapper would have none of
    // these checks.
    auto guarded = [&b](std::function<Reply(Request &, Table &, Parsed &)> body) {
        return b.withApiKey(b.signedIn([&b, body](Request &req) {
            Parsed p = parse(req);
            // The name comes from the URL and is checked before state().table() is asked for it.
            // Malformed and internal names get the same answer, so the reply does not tell that an
            // internal table exists.
            if (!State::validName(p.table) || State::internalName(p.table))
                return Reply::json(QJsonObject{{"message", "Relation does not exist."}, {"code", "42P01"}}, 404);
            if (!p.error.isEmpty())
                return Reply::json(QJsonObject{{"message", p.error}, {"hint", "Use eq., neq., gt., lt., in. or is."}}, 400);
            // Reads pass here even for tables that may not be written through REST; their rows are
            // limited by the condition below.
            if (req.method != "GET" && !RowRules::writableThroughRest(p.table))
                return Reply::json(QJsonObject{{"message", "Row-level security refused the change."}, {"code", "42501"}}, 403);
            // A read sees the rows the caller may see; a change or delete reaches only the
            // caller's own rows (others' are left out, as a row policy leaves them out).
            p.where.prepend(req.method == "GET" ? RowRules::readableRows(b, p.table, callerOf(req))
                                                : Condition::eq(RowRules::ownerColumn(p.table), req.userId));
            // From here on p.where holds the row condition first and the caller's filters after
            // it. Handlers must pass on p.where whole: PATCH and DELETE rely on it to stay within
            // the caller's own rows. POST does not use it and asks mayStore() instead.
            return body(req, b.state().table(p.table), p);
        }));
    };

    b.route("GET", QStringLiteral("/rest/v1/{table}"), guarded([&b](Request &req, Table &table, Parsed &p) {
        // Has to run before both selects below, so that the total and the page see the same state
        // of the table.
        b.beforeRead(p.table, req.userId);
        Query query{p.where, p.order, p.limit, p.offset};
        // Selected without limit and offset, because Content-Range reports the total of matching
        // rows and not the size of the page.
        const QList<QJsonObject> all = table.select(Query{p.where, p.order});
        if (!p.hasLimitOrOffset) {
            static const QRegularExpression range(QStringLiteral("^(\\d+)-(\\d+)$"));
            const auto match = range.match(QString::fromLatin1(req.header("range")).trimmed());
            if (match.hasMatch()) {
                // Both ends of the range are included: "20-29" gives offset 20 and limit 10. A
                // reversed range such as "9-5" would give -3, so it is held at 0 and does not turn
                // into the -1 that stands for no limit.
                query.offset = match.captured(1).toInt();
                query.limit = qMax(0, match.captured(2).toInt() - query.offset + 1);
            }
        }
        const QList<QJsonObject> rows = table.select(query);
        Reply reply = Reply::json(toArray(rows, p.select));
        const int first = query.offset;
        reply.withHeader("Content-Range", rows.isEmpty() ? QByteArray("*/") + QByteArray::number(all.size())
                                                         : QByteArray::number(first) + "-"
                                                               + QByteArray::number(first + rows.size() - 1) + "/"
                                                               + QByteArray::number(all.size()));
        return reply;
    }));

    b.route("POST", QStringLiteral("/rest/v1/{table}"), guarded([&b](Request &req, Table &table, Parsed &p) {
        bool ok = false;
        const QJsonValue body = req.jsonValue(&ok);
        if (!ok || (!body.isArray() && !body.isObject()))
            return Reply::json(QJsonObject{{"message", "The body must be a JSON object or array."}}, 400);
        // A single object becomes a list of one, so the code below handles both forms alike.
        const QJsonArray items = body.isArray() ? body.toArray() : QJsonArray{body};
        const QString owner = RowRules::ownerColumn(p.table);
        const bool merge = req.header("prefer").contains("resolution=merge-duplicates");
        // Every row is checked before any is written: a refused row changes nothing.
        QList<std::pair<QJsonObject, bool>> planned; // row, through the upsert
        QSet<QString> newIds;
        for (const QJsonValue &item : items) {
            QJsonObject row = item.toObject();
            // Only a missing owner is filled in. A row that names an owner keeps it, and
            // mayStore() decides whether this caller may write it.
            if (!row.contains(owner))
                row.insert(owner, req.userId);
            // The stored row this item would replace, or nothing for a new one. mayStore()
            // receives it as well, so the rule can tell a change from an insert.
            std::optional<QJsonObject> replaced;
            if (!p.onConflict.isEmpty()) {
                QList<Condition> key;
                for (const QString &column : p.onConflict)
                    key.append(Condition::eq(column, row.value(column)));
                replaced = table.findOne(key);
                // Without "resolution=merge-duplicates" an existing key is a conflict. The return
                // happens before anything is written, so earlier rows of the batch are not stored
                // either.
                if (replaced && !merge)
                    return Reply::json(QJsonObject{{"message", "Duplicate key."}, {"code", "23505"}}, 409);
            }
            const RowRules::Verdict verdict = RowRules::mayStore(b, p.table, row, replaced, callerOf(req));
            if (!verdict.allowed())
                return refusal(verdict);
            const QString id = row.value(QStringLiteral("id")).toString();
            // Nothing of the batch is in the table yet, so two new rows with the same id can only
            // be caught by comparing them with each other. Rows without an id and rows that
            // replace a stored one are left out of this comparison.
            if (!id.isEmpty() && !replaced) {
                if (newIds.contains(id))
                    return Reply::json(QJsonObject{{"message", "Duplicate key: this id is taken."}, {"code", "23505"}}, 409);
                newIds.insert(id);
            }
            planned.append({row, !p.onConflict.isEmpty()});
        }
        QList<QJsonObject> stored;
        QList<QJsonObject> plainInserts; // written together: one file write for a large batch
        // on_conflict belongs to the whole request, so all its rows take the same way: one by one
        // through upsert, or together through insertMany.
        for (const auto &[row, upsert] : std::as_const(planned)) {
            if (upsert)
                stored.append(table.upsert(row, p.onConflict));
            else
                plainInserts.append(row);
        }
        if (!plainInserts.isEmpty())
            stored.append(table.insertMany(plainInserts));
        if (preferRepresentation(req))
            return Reply::json(toArray(stored, p.select), 201);
        return Reply::noContent(201);
    }));

    b.route("PATCH", QStringLiteral("/rest/v1/{table}"), guarded([&b](Request &req, Table &table, Parsed &p) {
        const QJsonObject patch = req.json();
        // The rows are fetched first so that each can be checked as it would look after the
        // change. No match is not an error: the update then changes nothing and the reply is still
        // a success.
        const QList<QJsonObject> matching = table.select(Query{p.where});
        // One id cannot be given to several rows. With a single match the patch may carry an id,
        // and mayStore() judges the result.
        if (patch.contains(QStringLiteral("id")) && matching.size() > 1)
            return Reply::json(QJsonObject{{"message", "Duplicate key: this id is taken."}, {"code", "23505"}}, 409);
        for (const QJsonObject &row : matching) {
            // Builds the row as the patch would leave it, column by column. A JSON column in the
            // patch replaces the whole stored column; its inner keys are not merged.
            QJsonObject changed = row;
            for (auto it = patch.begin(); it != patch.end(); ++it)
                changed.insert(it.key(), it.value());
            const RowRules::Verdict verdict = RowRules::mayStore(b, p.table, changed, row, callerOf(req));
            if (!verdict.allowed())
                return refusal(verdict);
        }
        // Must use the same conditions as the select above, since only those rows were checked.
        const QList<QJsonObject> updated = table.update(p.where, patch);
        if (preferRepresentation(req))
            return Reply::json(toArray(updated, p.select));
        return Reply::noContent(204);
    }));

    b.route("DELETE", QStringLiteral("/rest/v1/{table}"), guarded([](Request &req, Table &table, Parsed &p) {
        // The owner condition in p.where is the only row check here; mayStore() is not asked
        // because nothing is stored. The removed rows come back from the table, so they can still
        // be sent after they are gone.
        const QList<QJsonObject> removed = table.remove(p.where);
        if (preferRepresentation(req))
            return Reply::json(toArray(removed, p.select));
        return Reply::noContent(204);
    }));
});
