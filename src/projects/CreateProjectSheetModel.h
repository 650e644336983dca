#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The create sheet's one rule: its create control works only for a name with more than white
// space, and not while a creation runs.
class CreateProjectSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(bool isCreating READ isCreating WRITE setCreating NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)

public:
    using QObject::QObject;

    QString name() const { return m_name; }
    void setName(const QString &name)
    {
        if (m_name != name) {
            m_name = name;
            emit changed();
        }
    }
    bool isCreating() const { return m_isCreating; }
    void setCreating(bool creating)
    {
        if (m_isCreating != creating) {
            m_isCreating = creating;
            emit changed();
        }
    }
    bool canCreate() const { return canCreate(m_name, m_isCreating); }
    static bool canCreate(const QString &name, bool isCreating) { return !name.trimmed().isEmpty() && !isCreating; }

signals:
    void changed();

private:
    QString m_name;
    bool m_isCreating = false;
};
