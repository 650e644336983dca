#pragma once

#include "classes/LectureStudyServices.h"
#include "platform/KeyedListModel.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AccountSession;

// One practice question of a lecture.
struct LecturePracticeItem
{
    QString id;
    QString question;
    QString kind;
    QString difficulty;
    QString answer;
    QString explanation;
    QString evidence;

    // None when "id" or "question" is not text.
    static std::optional<LecturePracticeItem> read(const QJsonObject &object);
    // The kind and the difficulty, each capitalised, the empty ones left out, joined by " · ".
    QString kindLine() const;
    bool operator==(const LecturePracticeItem &) const = default;
};

// The graded state of one question; reading never fails.
struct LecturePracticeAttempt
{
    QString answer;
    qint64 score = 0;
    QString verdict = QStringLiteral("incorrect");
    QString feedback;
    QString nextStep;
    QStringList correctPoints;
    QStringList missingPoints;
    QStringList misconceptions;
    qint64 attempts = 1;
    qint64 bestScore = 0;

    LecturePracticeAttempt() = default;
    explicit LecturePracticeAttempt(const QJsonObject &object);
    // "Correct", "Partly correct" or "Not yet".
    QString verdictLabel() const;
    bool operator==(const LecturePracticeAttempt &) const = default;
};

// One question as the Practice tab draws it: the question, its attempt and the tab's marks.
struct LecturePracticeRow
{
    LecturePracticeItem item;
    std::optional<LecturePracticeAttempt> attempt;
    bool answering = true;
    bool grading = false;
    bool revealed = false;
    bool sourceOpen = false;
    bool operator==(const LecturePracticeRow &) const = default;
};

// The practice questions of one lecture session with their last graded attempts and the
// statistics as the backend last returned them, and what the user does on the screen: answer
// drafts, reopened questions, shown model answers and sources, the question being graded.
// Requests run in the model's own tasks, so a view that goes away never cancels one. A reply to
// a request made under another account is dropped. Main thread only.
class LecturePracticeModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Practice models come from the application's services.")

    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    // Rows: questionId, question, kind, difficulty, kindLine, answer, explanation, evidence,
    // answering, grading, revealed, sourceOpen, hasAttempt, attemptAnswer, score, verdict,
    // verdictLabel, feedback, nextStep, correctPoints, missingPoints, misconceptions, triesLine.
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY practiceChanged)
    Q_PROPERTY(QVariantMap stats READ statsMap NOTIFY practiceChanged)
    Q_PROPERTY(QString grading READ grading NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool upgradeNeeded READ upgradeNeeded NOTIFY practiceChanged)
    Q_PROPERTY(bool canRegenerate READ canRegenerate NOTIFY practiceChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    // "8 questions · 3 answered · avg 72% · 1 mastered"; empty without questions counted.
    Q_PROPERTY(QString statsLine READ statsLine NOTIFY practiceChanged)
    // The line above the cards; empty when none. `offerRetry`: a failed first load.
    Q_PROPERTY(QString stateLine READ stateLine NOTIFY stateChanged)
    Q_PROPERTY(bool offerRetry READ offerRetry NOTIFY stateChanged)

public:
    static constexpr double loadTimeout = 240;
    static constexpr double gradeTimeout = 120;

    LecturePracticeModel(QString sessionId, AccountSession *account, LectureStudyServices services = {},
                         QObject *parent = nullptr);
    ~LecturePracticeModel() override;

    QString sessionId() const { return m_sessionId; }
    const QList<LecturePracticeItem> &items() const { return m_items; }
    const QHash<QString, LecturePracticeAttempt> &attempts() const { return m_attempts; }
    QAbstractItemModel *rowsModel() { return &m_rows; }
    int itemCount() const { return int(m_items.size()); }
    const QJsonObject &stats() const { return m_stats; }
    QVariantMap statsMap() const { return m_stats.toVariantMap(); }
    const QHash<QString, QString> &drafts() const { return m_drafts; }
    const QSet<QString> &retrying() const { return m_retrying; }
    const QSet<QString> &revealed() const { return m_revealed; }
    const QSet<QString> &openSources() const { return m_openSources; }
    QString grading() const { return m_grading; }
    bool loading() const { return m_loader.loading(); }
    bool loaded() const { return m_loaded; }
    bool upgradeNeeded() const { return m_upgradeNeeded; }
    bool canRegenerate() const { return m_canRegenerate; }
    QString message() const { return m_message; }
    QString statsLine() const;
    QString stateLine() const;
    bool offerRetry() const;

    // What the tab writes.
    Q_INVOKABLE QString draft(const QString &questionId) const { return m_drafts.value(questionId); }
    Q_INVOKABLE void setDraft(const QString &questionId, const QString &text);
    // "Try again" on a graded question: its graded answer back into the draft, the field shown.
    Q_INVOKABLE void retry(const QString &questionId);
    Q_INVOKABLE void toggleRevealed(const QString &questionId);
    Q_INVOKABLE void toggleSource(const QString &questionId);
    // The text "Ask tutor" hands to the tutor chat for the question; empty for an unknown one.
    Q_INVOKABLE QString askText(const QString &questionId) const;

    // Loads the practice once per session and notes version; callers with the same key share one
    // request, a new key waits for the running load and then loads again.
    QCoro::Task<> loadIfNeeded(QString sessionId, QString notesVersion);
    // Asks for the practice (newly written questions with regenerate) and applies the reply.
    QCoro::Task<> load(QString sessionId, bool regenerate);
    // Sends the question's draft for grading; one question at a time, a blank draft never.
    QCoro::Task<> grade(QString sessionId, LecturePracticeItem item);

    // The same operations started for the views; the model's own tasks run them to their end.
    Q_INVOKABLE void startLoadIfNeeded(const QString &sessionId, const QString &notesVersion);
    Q_INVOKABLE void startLoad(const QString &sessionId, bool regenerate);
    Q_INVOKABLE void startGrade(const QString &sessionId, const QString &questionId);

    // The account ended: replies still on their way are dropped.
    void forgetAccount();

signals:
    void practiceChanged();
    void stateChanged();

private:
    void apply(const QJsonObject &reply);
    void refreshRows();
    void setMessage(const QString &message);

    QString m_sessionId;
    std::shared_ptr<LectureStudyRequests> m_requests;
    LectureStudyLoader m_loader;

    QList<LecturePracticeItem> m_items;
    QHash<QString, LecturePracticeAttempt> m_attempts;
    KeyedListModel<LecturePracticeRow> m_rows;
    QJsonObject m_stats;
    QHash<QString, QString> m_drafts;
    QSet<QString> m_retrying;
    QSet<QString> m_revealed;
    QSet<QString> m_openSources;
    QString m_grading;
    bool m_loaded = false;
    bool m_upgradeNeeded = false;
    bool m_canRegenerate = false;
    QString m_message;
};
