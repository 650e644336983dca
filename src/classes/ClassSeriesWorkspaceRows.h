#pragma once

#include "backend/classes/NativeClassSeries.h"
#include "backend/models/NativeSessionRecord.h"
#include "platform/KeyedListModel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// The class page's lists built from the class on show: the library of lectures to add, the
// actions of every lecture, and the exam sheet's cards; with the texts the sheet's header reads.
class ClassSeriesWorkspaceRows : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The class page's model makes its lists.")

    Q_PROPERTY(QAbstractItemModel *libraryRows READ libraryRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *allActionRows READ allActionRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *examCards READ examCards CONSTANT)
    Q_PROPERTY(int stressedCount READ stressedCount NOTIFY pageChanged)

public:
    // An exam sheet row: a section's heading, a hint, the stressed topics' heading, a topic.
    enum class CardKind { Section, Hint, StressedHeader, Stressed };

    // The library rows' dates, as the sidebar writes them: a backend time read (none when it
    // does not parse), its compact text seen at a moment, and its full hover text.
    struct Dates
    {
        std::function<std::optional<QDateTime>(QString text)> rowDate;
        std::function<QString(QDateTime date, QDateTime now)> rowShortDate;
        std::function<QString(QDateTime date)> rowFullDate;
    };

    explicit ClassSeriesWorkspaceRows(Dates dates, QObject *parent = nullptr);

    // Every list afresh from the class (none: empty lists) and the sessions the library offers.
    void rebuild(const NativeClassSeriesResponse *shown, const QList<NativeSessionRecord> &library,
                 const QDateTime &now);

    QAbstractItemModel *libraryRows() { return &m_libraryRows; }
    QAbstractItemModel *allActionRows() { return &m_allActionRows; }
    QAbstractItemModel *examCards() { return &m_examCards; }
    int libraryRowCount() const { return m_libraryRows.rowCount(); }
    int stressedCount() const;

    // "n word" / "n words": the plural unless n is exactly 1.
    static QString countPhrase(int n, const QString &word);
    // A quote without its transcript speaker labels, trimmed.
    static QString cleanQuote(const QString &quote);
    // What the source button searches for: the clean quote up to its first " … ", else the evidence.
    static QString searchText(const QString &cleanQuote, const QString &evidence);
    // "1 lecture without study notes"; "" when every lecture has material.
    static QString missingNotes(const NativeClassSeriesResponse &shown);
    // "2 hints from 1 lecture · 1 lecture without study notes"; "" without hints.
    static QString headerLine(const NativeClassSeriesResponse &shown);
    // "1 exam hint and 2 topics the professor stressed"
    static QString cramLine(int hints, int stressed);

signals:
    // The page changed (its lists rebuilt with it): what QML reads here is read again.
    void pageChanged();

private:
    struct LibraryRow
    {
        QString id;
        QString title;
        QString time;
        QString toolTip;
        bool operator==(const LibraryRow &) const = default;
    };
    struct ActionRow
    {
        QString key;
        QString lectureId;
        QString lectureTitle;
        bool heading = false;
        QString actionId;
        QString title;
        QString due;
        bool done = false;
        bool operator==(const ActionRow &) const = default;
    };
    struct ExamCard
    {
        QString key;
        QString lectureId;
        QString title;
        QString body;
        QString quote;
        QString searchText;
        QString sourceLine;
        QString question;
        QString preparation;
        QString start;
        CardKind kind = CardKind::Hint;
        // A section's cards, the stressed topics, or the lectures a topic came up in.
        int count = 0;
        bool operator==(const ExamCard &) const = default;
    };

    QList<LibraryRow> libraryRowsOf(const QList<NativeSessionRecord> &library, const QDateTime &now) const;
    static QList<ActionRow> actionRowsOf(const NativeClassSeriesResponse &shown);
    static QList<ExamCard> examCardsOf(const NativeClassSeriesResponse &shown);

    Dates m_dates;
    KeyedListModel<LibraryRow> m_libraryRows;
    KeyedListModel<ActionRow> m_allActionRows;
    KeyedListModel<ExamCard> m_examCards;
};
