#pragma once

#include <QObject>
#include <QQmlEngine>

class AccountStore;

// The name page's rules: the field's text cleaned as the store cleans it, whether it may be
// saved, and closing only once the stored name equals what was saved.
class AccountNameEditViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The account page's model makes the name page's model.")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString trimmed READ trimmed NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
public:
    // account: the store every action goes to; not null.
    explicit AccountNameEditViewModel(AccountStore *account, QObject *parent = nullptr);

    // Every run of white space becomes one space; white space at both ends goes.
    static QString cleanName(const QString &text);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString trimmed() const { return cleanName(m_name); }
    bool canSave() const;
    bool isSaving() const;

    // The page is shown: the field takes the stored name.
    Q_INVOKABLE void appear();
    // Saves the cleaned name when it may; closeRequested() once the stored name equals it.
    Q_INVOKABLE void save();

signals:
    void changed();
    void closeRequested();

private:
    AccountStore &account() const;
    AccountStore *m_account;
    QString m_name;
};
