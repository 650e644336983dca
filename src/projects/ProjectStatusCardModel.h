#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the projects status card shows for its text and busy flag: a spinner, a warning for an
// error, else a folder; an error is told from a notice by the text alone.
class ProjectStatusCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy WRITE setBusy NOTIFY changed)
    Q_PROPERTY(bool isError READ isError NOTIFY changed)
    Q_PROPERTY(QString shownText READ shownText NOTIFY changed)
    Q_PROPERTY(QString iconName READ iconName NOTIFY changed)

public:
    static inline const QString noProjectsText = QStringLiteral("No projects found for this account.");

    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isBusy() const { return m_isBusy; }
    void setBusy(bool busy);

    bool isError() const { return isError(m_text, m_isBusy); }
    QString shownText() const { return m_text.isEmpty() ? noProjectsText : m_text; }
    // Empty while busy (the spinner shows instead).
    QString iconName() const;

    static bool isError(const QString &text, bool isBusy);

signals:
    void changed();

private:
    QString m_text;
    bool m_isBusy = false;
};
