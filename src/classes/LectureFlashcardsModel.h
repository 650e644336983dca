#pragma once

#include "classes/LectureStudyServices.h"
#include "platform/KeyedListModel.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AccountSession;

// One flashcard of a lecture's deck.
struct LectureFlashcard
{
    QString id;
    QString front;
    QString back;
    QString kind = QStringLiteral("concept");
    QString topic;
    bool examHint = false;

    // None when "id", "front" or "back" is not text.
    static std::optional<LectureFlashcard> read(const QJsonObject &object);
    QVariantMap toMap() const;
    bool operator==(const LectureFlashcard &) const = default;
};

// The flashcard deck of one lecture session as the backend last returned it, the backend's
// review progress per card and the local review pass (queue, position, answer side shown, cards
// rated). Every request runs in the model's own task, so a view that goes away never cancels
// one. A reply to a request made under another account is dropped. Main thread only.
class LectureFlashcardsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Flashcard models come from the application's services.")

    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    // Rows: cardId, front, back, kind, topic, examHint, badge.
    Q_PROPERTY(QAbstractItemModel *cards READ cardsModel CONSTANT)
    Q_PROPERTY(int cardCount READ cardCount NOTIFY deckChanged)
    Q_PROPERTY(QStringList queue READ queue NOTIFY passChanged)
    Q_PROPERTY(int index READ index NOTIFY passChanged)
    Q_PROPERTY(int done READ done NOTIFY passChanged)
    // The card on show as {id, front, back, kind, topic, examHint, badge}; empty when none.
    Q_PROPERTY(QVariantMap current READ currentMap NOTIFY passChanged)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY passChanged)
    Q_PROPERTY(bool flipped READ flipped WRITE setFlipped NOTIFY passChanged)
    Q_PROPERTY(bool browsing READ browsing WRITE setBrowsing NOTIFY browsingChanged)
    Q_PROPERTY(QVariantMap stats READ statsMap NOTIFY deckChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool rating READ rating NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    // What the tab shows: "review", "summary", "browse", "writing", "failed" or "notLoaded".
    Q_PROPERTY(Form form READ form NOTIFY formChanged)
    // "12 cards · 3 due · 4 mastered"; empty while the deck is empty.
    Q_PROPERTY(QString countsLine READ countsLine NOTIFY deckChanged)
    // "5 of 10" for the card on show.
    Q_PROPERTY(QString positionText READ positionText NOTIFY passChanged)
    Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY passChanged)
    // "Next review 2025-03-14."; empty when the statistics name no next review.
    Q_PROPERTY(QString nextReviewLine READ nextReviewLine NOTIFY deckChanged)
    // "3 new cards are waiting."; empty without new cards.
    Q_PROPERTY(QString freshLine READ freshLine NOTIFY deckChanged)
    Q_PROPERTY(QString studyTitle READ studyTitle NOTIFY deckChanged)

public:
    // What the tab shows: nothing asked yet, the deck being written, a failed load, the card
    // list, a card under review, the pass's summary.
    enum class Form { NotLoaded, Writing, Failed, Browse, Review, Summary };
    Q_ENUM(Form)

    static constexpr int newPassSize = 15;
    static constexpr double loadTimeout = 180;
    static constexpr double reviewTimeout = 45;

    LectureFlashcardsModel(QString sessionId, AccountSession *account, LectureStudyServices services = {},
                           QObject *parent = nullptr);
    ~LectureFlashcardsModel() override;

    QString sessionId() const { return m_sessionId; }
    const QList<LectureFlashcard> &cards() const { return m_cards.records(); }
    QAbstractItemModel *cardsModel() { return &m_cards; }
    int cardCount() const { return int(m_cards.records().size()); }
    const QHash<QString, QJsonObject> &progress() const { return m_progress; }
    QStringList queue() const { return m_queue; }
    int index() const { return m_index; }
    int done() const { return m_done; }
    std::optional<LectureFlashcard> current() const;
    QVariantMap currentMap() const;
    bool hasCurrent() const { return current().has_value(); }
    bool flipped() const { return m_flipped; }
    void setFlipped(bool flipped);
    bool browsing() const { return m_browsing; }
    void setBrowsing(bool browsing);
    const QJsonObject &stats() const { return m_stats; }
    QVariantMap statsMap() const { return m_stats.toVariantMap(); }
    bool loading() const { return m_loader.loading(); }
    bool rating() const { return m_rating; }
    QString message() const { return m_message; }
    Form form() const;
    QString countsLine() const;
    QString positionText() const;
    QString summaryTitle() const;
    QString nextReviewLine() const;
    QString freshLine() const;
    QString studyTitle() const;

    // Loads the deck once per session and notes version; callers with the same key share one
    // request, a new key waits for the running load and then loads again.
    QCoro::Task<> loadIfNeeded(QString sessionId, QString notesVersion);
    // Asks for the deck (a newly written one with regenerate) and starts a new pass from it.
    QCoro::Task<> load(QString sessionId, bool regenerate);
    // Sends the rating ("again", "hard", "good", "easy") of the card on show and moves on. One
    // rating at a time: a press while one is on its way is ignored.
    QCoro::Task<> rate(QString sessionId, QString rating);
    // A local pass over up to 15 never-reviewed cards (else the first 15 of the deck).
    Q_INVOKABLE void startNew();
    // When a card would come back after the rating: "10 min", "1 day", "12 days", "2 mo".
    QString intervalLabel(const LectureFlashcard &card, const QString &rating) const;
    // The same for the card on show; empty when there is none.
    Q_INVOKABLE QString intervalLabel(const QString &rating) const;

    // The same operations started for the views; the model's own tasks run them to their end.
    Q_INVOKABLE void startLoadIfNeeded(const QString &sessionId, const QString &notesVersion);
    Q_INVOKABLE void startLoad(const QString &sessionId, bool regenerate);
    Q_INVOKABLE void startRate(const QString &sessionId, const QString &rating);

    // The account ended: replies still on their way are dropped.
    void forgetAccount();

signals:
    void deckChanged();
    void passChanged();
    void browsingChanged();
    void stateChanged();
    void formChanged();

private:
    void apply(const QJsonObject &reply, bool resetQueue);
    void setMessage(const QString &message);

    QString m_sessionId;
    std::shared_ptr<LectureStudyRequests> m_requests;
    LectureStudyLoader m_loader;

    KeyedListModel<LectureFlashcard> m_cards;
    QHash<QString, QJsonObject> m_progress;
    QStringList m_queue;
    int m_index = 0;
    bool m_flipped = false;
    int m_done = 0;
    QJsonObject m_stats;
    bool m_rating = false;
    QString m_message;
    bool m_browsing = false;
};
