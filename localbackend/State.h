#pragma once

// The local backend's state: named JSON documents and tables of JSON rows, each kept as one
// file in the state folder and written whole after every change.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct Condition
{
    enum Op { Eq, Neq, Gt, Gte, Lt, Lte, In, Is, OneOf };
    QString column;
    Op op = Eq;
    QJsonValue value;   // for In: an array; for Is: null, true or false
    // OneOf (no column): the value is an array of objects, and a row matches when every column of
    // one of them holds the same value in the row (null: the row has none). Rows addressed by
    // more than one column ("id" and "user_id") are picked out this way.
    // Values compare by their text form when the types differ ("5" equals 5, "true" equals
    // true), so filters taken from a URL match typed row values.

    static Condition eq(const QString &column, const QJsonValue &value) { return {column, Eq, value}; }
    bool matches(const QJsonObject &row) const;
};

struct Order
{
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst; // default: nulls last ascending, first descending
};

struct Query
{
    QList<Condition> where;
    QList<Order> order;
    int limit = -1;
    int offset = 0;
};

class State;

class Table
{
public:
    QString name() const { return m_name; }

    QList<QJsonObject> rows() const { return m_rows; }
    QList<QJsonObject> select(const Query &query = {}) const;
    int count(const QList<Condition> &where = {}) const;
    std::optional<QJsonObject> find(const QString &id) const; // by "id"
    std::optional<QJsonObject> findOne(const QList<Condition> &where) const;

    // Adds "id" (a new lower-case UUID) when the row has none. Returns the stored row.
    QJsonObject insert(QJsonObject row);
    // Many rows with one write of the file.
    QList<QJsonObject> insertMany(const QList<QJsonObject> &rows);
    // Merges patch into every matching row; returns the rows as stored.
    QList<QJsonObject> update(const QList<Condition> &where, const QJsonObject &patch);
    // Updates the row whose key columns equal the given row's, or inserts it.
    QJsonObject upsert(const QJsonObject &row, const QStringList &keyColumns = {QStringLiteral("id")});
    // Returns the removed rows.
    QList<QJsonObject> remove(const QList<Condition> &where);
    void clear();

private:
    friend class State;
    Table(State *state, QString name, QList<QJsonObject> rows)
        : m_state(state), m_name(std::move(name)), m_rows(std::move(rows)) {}
    void save();

    State *m_state;
    QString m_name;
    QList<QJsonObject> m_rows;
};

class State
{
public:
    explicit State(const QString &folder);
    ~State();

    QString folder() const { return m_folder; }

    // Names are letters, digits, "_" and "-" (they become file names). Names starting with
    // "_" are the backend's own (accounts, tokens, secrets): never serve them to clients.
    static bool validName(const QString &name);
    static bool internalName(const QString &name) { return name.startsWith(QLatin1Char('_')); }

    // The table of that name, created empty on first use. Throws std::invalid_argument for
    // an invalid name.
    Table &table(const QString &name);
    bool hasTable(const QString &name) const;
    QStringList tableNames() const;

    QJsonObject document(const QString &name) const; // empty when missing
    void setDocument(const QString &name, const QJsonObject &document);

    // A private folder for an area's files (uploaded audio, parts), created on demand.
    QString filesFolder(const QString &area);

    // Drops every table, document and file that is not internal.
    void clearData();

    // Called after every write of a table, with the table as it is now (live notices).
    void watchTables(std::function<void(const Table &table)> watcher);

    // Writes a whole file (0600) through QSaveFile. Returns false on failure.
    static bool writeFileWhole(const QString &path, const QByteArray &data);

private:
    friend class Table;
    void saveTable(const Table &table);
    QString tablePath(const QString &name) const;
    QString documentPath(const QString &name) const;

    QString m_folder;
    QHash<QString, std::shared_ptr<Table>> m_tables;
    QList<std::function<void(const Table &)>> m_watchers;
};

// The text form of a JSON value as filters compare it ("true", "5", "2.5", "null").
QString jsonText(const QJsonValue &value);

// Rows as one JSON array, in their order.
inline QJsonArray arrayOf(const QList<QJsonObject> &rows)
{
    QJsonArray array;
    for (const QJsonObject &row : rows)
        array.append(row);
    return array;
}
