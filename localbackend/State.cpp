/*
 * Keeps tables of JSON rows and single JSON documents as files under one folder. State::table()
 * loads a table at its first use and then serves it from memory. Changes made through Table end in
 * State::saveTable(), which rewrites that table's whole file and then calls the watchers. Queries
 * filter rows with Condition::matches(), which rests on the comparison helpers below. Documents
 * are not kept in memory but read from disk on each call. Nothing here takes a lock, so calls must
 * not overlap between threads.
 */
#include "State.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

namespace {

const QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder also needs the execute bit, without which its owner could not open the files inside.
const QFileDevice::Permissions privateDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Permissions are set on an existing folder too, but only on the last one of the path; parents
// that mkpath() creates on the way keep the default ones.
void makePrivateDir(const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, privateDir);
}

// A file that is missing or does not hold a JSON object gives an empty object, so a first run
// simply starts without rows.
QJsonObject readObjectFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool isNullish(const QJsonValue &v) { return v.isNull() || v.isUndefined(); }

// A date-time with its zone ("2024-05-01T09:00:00Z", "2024-05-01T11:00:00.250+02:00"), as a
// timestamp column holds it; invalid for any other text.
QDateTime timestampOf(const QJsonValue &value)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return {};
    // The pattern checks only the shape: a text with month 13 passes it, comes back invalid from
    // here and is then compared as text.
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

// <0, 0, >0. Numbers compare as numbers when both sides read as numbers, date-times with zones
// as instants (so "gte." and "lte." bounds in UTC select rows written in any zone), else as text.
int compareValues(const QJsonValue &a, const QJsonValue &b)
{
    // "2024-05-01T11:00:00+02:00" and "2024-05-01T09:00:00Z" are the same instant and give 0,
    // though as text the first would be greater.
    const QDateTime timeA = timestampOf(a), timeB = timestampOf(b);
    if (timeA.isValid() && timeB.isValid())
        return timeA < timeB ? -1 : (timeB < timeA ? 1 : 0);
    bool okA = a.isDouble(), okB = b.isDouble();
    // The text "10" against the number 9 compares as 10 > 9; as text "10" would come before "9".
    // If only one side reads as a number, as with "abc" and 9, both are compared as text.
    double da = a.isDouble() ? a.toDouble() : jsonText(a).toDouble(&okA);
    double db = b.isDouble() ? b.toDouble() : jsonText(b).toDouble(&okB);
    if (okA && okB)
        return da < db ? -1 : (da > db ? 1 : 0);
    return QString::compare(jsonText(a), jsonText(b));
}

bool equalValues(const QJsonValue &a, const QJsonValue &b)
{
    // Values of one type must match exactly: the texts "1" and "1.0" differ here, although
    // compareValues() calls them equal. The same goes for one instant written in two zones.
    if (a.type() == b.type())
        return a == b;
    // A number against a text compares by value, so 5 equals "5.0". Other mixed pairs compare by
    // their text, so true equals "true".
    if (a.isDouble() || b.isDouble())
        return compareValues(a, b) == 0;
    return jsonText(a) == jsonText(b);
}

} // namespace

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers print without a fraction or exponent, 5.0 as "5". The bound lies just
        // under 2^53 (about 9.007e15), up to which a double holds each whole number exactly.
        // Others get 17 digits, enough to read the same double back.
        if (d == double(qint64(d)) && std::abs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

// A null or missing column fails Eq, In and the four ordering tests, whatever the value is.
bool Condition::matches(const QJsonObject &row) const
{
    const QJsonValue v = row.value(column);
    switch (op) {
    case Eq:
        return !isNullish(v) && equalValues(v, value);
    // A null or missing column counts as different, unlike SQL's <>, which would leave such a row
    // out.
    case Neq:
        return isNullish(v) || !equalValues(v, value);
    case Gt:
        return !isNullish(v) && compareValues(v, value) > 0;
    case Gte:
        return !isNullish(v) && compareValues(v, value) >= 0;
    case Lt:
        return !isNullish(v) && compareValues(v, value) < 0;
    case Lte:
        return !isNullish(v) && compareValues(v, value) <= 0;
    case In: {
        if (isNullish(v))
            return false;
        const QJsonArray options = value.toArray();
        return std::any_of(options.begin(), options.end(),
                           [&](const QJsonValue &o) { return equalValues(v, o); });
    }
    case Is:
        // Is null also accepts a missing column. Is true or false needs a real boolean in the row:
        // the text "true" does not match.
        if (isNullish(value))
            return isNullish(v);
        return v.isBool() && v.toBool() == value.toBool();
    case OneOf: {
        // The value is an array of objects, and a row matches if it agrees with every column of at
        // least one. With [{"id": "a"}, {"id": "b", "user_id": "u1"}], a row with id "b" and user
        // "u2" fails both.
        const QJsonArray keys = value.toArray();
        return std::any_of(keys.begin(), keys.end(), [&](const QJsonValue &key) {
            // An empty object has to be turned down here, as the loop below would find nothing to
            // object to and let every row through.
            const QJsonObject columns = key.toObject();
            if (columns.isEmpty())
                return false;
            for (auto it = columns.begin(); it != columns.end(); ++it) {
                // A null in the key asks for a null or missing column, which Eq could never match.
                const QJsonValue have = row.value(it.key());
                if (isNullish(it.value()) ? !isNullish(have) : (isNullish(have) || !equalValues(have, it.value())))
                    return false;
            }
            return true;
        });
    }
    }
    return false;
}

// ---- Table

QList<QJsonObject> Table::select(const Query &query) const
{
    // Filters, then sorts, then cuts out the page, so offset and limit count matching rows in
    // their final order.
    QList<QJsonObject> out;
    for (const QJsonObject &row : m_rows) {
        if (std::all_of(query.where.begin(), query.where.end(),
                        [&](const Condition &c) { return c.matches(row); }))
            out.append(row);
    }
    if (!query.order.isEmpty()) {
        // The stable sort leaves rows with equal order columns in the order they were stored, so
        // pages do not shift between calls.
        std::stable_sort(out.begin(), out.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            for (const Order &o : query.order) {
                const QJsonValue va = a.value(o.column), vb = b.value(o.column);
                const bool na = isNullish(va), nb = isNullish(vb);
                if (na || nb) {
                    if (na && nb)
                        continue;
                    // Unless the order says otherwise, nulls come last when ascending and first
                    // when descending: 2, null, 1 becomes 1, 2, null or null, 2, 1.
                    const bool nullsFirst = o.nullsFirst.value_or(o.descending);
                    return na ? nullsFirst : !nullsFirst;
                }
                const int c = compareValues(va, vb);
                if (c != 0)
                    return o.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // A negative offset counts as 0 and a negative limit as no limit. With 5 rows, offset 3 and
    // limit 10 give the last 2.
    const int offset = std::max(0, query.offset);
    if (offset >= out.size())
        return {};
    return out.mid(offset, query.limit < 0 ? -1 : query.limit);
}

int Table::count(const QList<Condition> &where) const
{
    return int(select(Query{where, {}, -1, 0}).size());
}

// Goes through Eq, so a row stored with the number 7 as its id is found by "7".
std::optional<QJsonObject> Table::find(const QString &id) const
{
    return findOne({Condition::eq(QStringLiteral("id"), id)});
}

// Gives a copy of the first match in stored order; changing it does not touch the table, which
// takes update().
std::optional<QJsonObject> Table::findOne(const QList<Condition> &where) const
{
    const auto rows = select(Query{where, {}, 1, 0});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

static QJsonObject withId(QJsonObject row)
{
    // Only a missing, null or empty id is replaced. A given id is kept without a look at whether
    // another row has it.
    const QJsonValue id = row.value(QStringLiteral("id"));
    if (isNullish(id) || jsonText(id).isEmpty())
        row.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    return row;
}

QJsonObject Table::insert(QJsonObject row)
{
    row = withId(row);
    m_rows.append(row);
    save();
    return row;
}

// Saves once for the whole batch, so the file is written and the watchers are called a single
// time, and not at all for an empty list.
QList<QJsonObject> Table::insertMany(const QList<QJsonObject> &rows)
{
    QList<QJsonObject> stored;
    for (const QJsonObject &row : rows)
        stored.append(withId(row));
    m_rows.append(stored);
    if (!stored.isEmpty())
        save();
    return stored;
}

QList<QJsonObject> Table::update(const QList<Condition> &where, const QJsonObject &patch)
{
    QList<QJsonObject> changed;
    for (QJsonObject &row : m_rows) {
        if (!std::all_of(where.begin(), where.end(), [&](const Condition &c) { return c.matches(row); }))
            continue;
        // The patch is merged in: {"a": 1, "b": 2} patched with {"b": 3} becomes {"a": 1, "b": 3}.
        // A null in the patch is stored as null.
        for (auto it = patch.begin(); it != patch.end(); ++it)
            row.insert(it.key(), it.value());
        changed.append(row);
    }
    if (!changed.isEmpty())
        save();
    return changed;
}

QJsonObject Table::upsert(const QJsonObject &row, const QStringList &keyColumns)
{
    QList<Condition> where;
    // Without key columns the condition list would be empty and match every row, so update() would
    // overwrite the whole table; such a row is inserted instead. A null key is inserted too, since
    // Eq never matches null.
    bool keyed = !keyColumns.isEmpty();
    for (const QString &k : keyColumns) {
        if (isNullish(row.value(k)))
            keyed = false;
        where.append(Condition::eq(k, row.value(k)));
    }
    if (keyed) {
        // If several rows share the key, all of them are patched and the first is returned.
        const auto changed = update(where, row);
        if (!changed.isEmpty())
            return changed.first();
    }
    return insert(row);
}

// An empty condition list matches, and so removes, every row.
QList<QJsonObject> Table::remove(const QList<Condition> &where)
{
    QList<QJsonObject> removed, kept;
    for (const QJsonObject &row : std::as_const(m_rows)) {
        if (std::all_of(where.begin(), where.end(), [&](const Condition &c) { return c.matches(row); }))
            removed.append(row);
        else
            kept.append(row);
    }
    if (!removed.isEmpty()) {
        m_rows = kept;
        save();
    }
    return removed;
}

// The file stays, holding no rows, so hasTable() remains true.
void Table::clear()
{
    m_rows.clear();
    save();
}

void Table::save()
{
    m_state->saveTable(*this);
}

// ---- State

State::State(const QString &folder)
    : m_folder(QDir(folder).absolutePath())
{
    // The folder comes before its subfolders, because mkpath() for a subfolder would create it
    // without setting its permissions.
    makePrivateDir(m_folder);
    makePrivateDir(m_folder + QStringLiteral("/tables"));
    makePrivateDir(m_folder + QStringLiteral("/documents"));
}

State::~State() = default;

bool State::validName(const QString &name)
{
    // Names become file names, so dots and slashes are kept out: "../x" fails. \z is used because
    // $ would also accept a newline at the end.
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z0-9_-]{1,100}\\z"));
    return re.match(name).hasMatch();
}

QString State::tablePath(const QString &name) const
{
    return m_folder + QStringLiteral("/tables/") + name + QStringLiteral(".json");
}

QString State::documentPath(const QString &name) const
{
    return m_folder + QStringLiteral("/documents/") + name + QStringLiteral(".json");
}

Table &State::table(const QString &name)
{
    if (!validName(name))
        throw std::invalid_argument("invalid table name");
    // The map holds pointers, so a returned reference stays good while other tables are added. It
    // ends when clearData() drops the table.
    auto it = m_tables.find(name);
    if (it != m_tables.end())
        return **it;
    QList<QJsonObject> rows;
    const QJsonArray stored = readObjectFile(tablePath(name)).value(QStringLiteral("rows")).toArray();
    for (const QJsonValue &v : stored)
        rows.append(v.toObject());
    auto table = std::shared_ptr<Table>(new Table(this, name, rows));
    m_tables.insert(name, table);
    return *table;
}

// Asking table() for a name is enough to make this true, even before anything is written.
bool State::hasTable(const QString &name) const
{
    return validName(name) && (m_tables.contains(name) || QFile::exists(tablePath(name)));
}

QStringList State::tableNames() const
{
    QStringList names = m_tables.keys();
    const auto files = QDir(m_folder + QStringLiteral("/tables")).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
    for (const QFileInfo &f : files) {
        // A loaded table usually has a file as well; the check keeps it from being listed twice.
        if (!names.contains(f.completeBaseName()))
            names.append(f.completeBaseName());
    }
    names.sort();
    return names;
}

void State::saveTable(const Table &table)
{
    QJsonArray rows;
    for (const QJsonObject &row : table.m_rows)
        rows.append(row);
    const QJsonObject file{{QStringLiteral("rows"), rows}};
    if (!writeFileWhole(tablePath(table.m_name), QJsonDocument(file).toJson(QJsonDocument::Compact)))
        qWarning("localbackend: could not write table %s", qPrintable(table.m_name));
    // Watchers run inside the change itself, after the write and even if that failed. One that
    // changes a table leads back here, so it must not do so on every call.
    for (const auto &watcher : std::as_const(m_watchers))
        watcher(table);
}

void State::watchTables(std::function<void(const Table &)> watcher)
{
    m_watchers.append(std::move(watcher));
}

QJsonObject State::document(const QString &name) const
{
    // A bad name reads as an empty document, whereas setDocument() throws for it.
    if (!validName(name))
        return {};
    return readObjectFile(documentPath(name));
}

void State::setDocument(const QString &name, const QJsonObject &document)
{
    if (!validName(name))
        throw std::invalid_argument("invalid document name");
    if (!writeFileWhole(documentPath(name), QJsonDocument(document).toJson(QJsonDocument::Indented)))
        qWarning("localbackend: could not write document %s", qPrintable(name));
}

QString State::filesFolder(const QString &area)
{
    if (!validName(area))
        throw std::invalid_argument("invalid folder name");
    const QString path = m_folder + QStringLiteral("/files/") + area;
    // Made on each call, so the folder is there again after clearData() has removed it; "files"
    // goes first to get its own permissions.
    makePrivateDir(m_folder + QStringLiteral("/files"));
    makePrivateDir(path);
    return path;
}

// Drops tables and documents except those internalName() picks out, and all stored files.
// References from table() to a dropped table must not be used afterwards. saveTable() is not
// involved, so watchers are not told.
void State::clearData()
{
    for (const QString &name : tableNames()) {
        if (internalName(name))
            continue;
        m_tables.remove(name);
        QFile::remove(tablePath(name));
    }
    const auto docs = QDir(m_folder + QStringLiteral("/documents")).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
    for (const QFileInfo &f : docs) {
        if (!internalName(f.completeBaseName()))
            QFile::remove(f.absoluteFilePath());
    }
    QDir(m_folder + QStringLiteral("/files")).removeRecursively();
}

bool State::writeFileWhole(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure on the
    // way leaves the earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before any data is written, so the contents are not readable by other users in the
    // meantime.
    file.setPermissions(privateFile);
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
