#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <optional>

// What the class page's operations share while they run: the one busy guard, the message line,
// whether a generation or a task's save is under way, and the round of the page's work (another
// class starts a new round; work of an older round ends without writing). Main thread only.
class ClassSeriesWorkspaceActivity : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The class page's model makes its activity.")

    Q_PROPERTY(bool busy READ busy NOTIFY pageChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY pageChanged)
    Q_PROPERTY(QString message READ message NOTIFY pageChanged)

public:
    using QObject::QObject;

    quint64 round() const { return m_round; }
    bool current(quint64 round) const { return round == m_round; }
    // A new round with nothing running and no message; silent.
    void reset();

    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    // A load asked for while busy runs once the page is free (loadDue).
    bool loadWhenFree() const { return m_loadWhenFree; }
    void loadLater() { m_loadWhenFree = true; }

    QString message() const { return m_message; }
    void setMessage(const QString &message);
    // Replaces the message without telling; the caller tells when it is done.
    void putMessage(const QString &message) { m_message = message; }
    // An operation ended with this failure (or sentence): the message says so and the page is free.
    void fail(const std::exception_ptr &failure);
    void fail(const QString &sentence);

    bool generating() const { return m_generating; }
    std::optional<QString> savingActionID() const { return m_savingActionID; }
    // A class read begins with this action (none: a plain read) and ends.
    void beginRead(const std::optional<QJsonObject> &action);
    void endRead();

    QString statusText(bool hasClass) const;
    QString bannerText(bool hasClass) const;

signals:
    void changed();
    // The page changed (this part with it or not): what QML reads here is read again.
    void pageChanged();
    void loadDue();

private:
    quint64 m_round = 0;
    bool m_busy = false;
    bool m_loadWhenFree = false;
    QString m_message;
    bool m_generating = false;
    std::optional<QString> m_savingActionID;
};
