#pragma once

#include "platform/KeyedListModel.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The content-language menu: the 14 choices in table order with a mark on the one in force and
// the row under the pointer. Choosing a row only reports its code; the owner closes the menu and
// plays the click.
class MacContentLanguageMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The code in force, compared with each row's code exactly (not normalised).
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY currentChanged)
    // The code of the row under the pointer; empty when none.
    Q_PROPERTY(QString hovered READ hovered NOTIFY hoveredChanged)
    // Roles: code, label, name (empty for the first two rows), isCurrent, isHovered,
    // dividerAfter (the row of the empty code).
    Q_PROPERTY(QAbstractListModel *rows READ rowsModel CONSTANT)
public:
    struct Row
    {
        QString code;
        QString label;
        QString name;
        bool isCurrent = false;
        bool isHovered = false;
        bool operator==(const Row &) const = default;
    };

    explicit MacContentLanguageMenuModel(QObject *parent = nullptr);

    QString current() const { return m_current; }
    void setCurrent(const QString &code);
    QString hovered() const { return m_hovered; }
    QList<Row> rows() const { return m_rows.records(); }
    QAbstractListModel *rowsModel() { return &m_rows; }

    // The pointer entered or left a row. Leaving clears the hover only while it is still that
    // row's, so moving to the next row never leaves none highlighted.
    Q_INVOKABLE void enter(const QString &code);
    Q_INVOKABLE void leave(const QString &code);
    // A row was chosen.
    Q_INVOKABLE void pick(const QString &code);

signals:
    void currentChanged();
    void hoveredChanged();
    void picked(const QString &code);

private:
    void refresh();

    QString m_current;
    QString m_hovered;
    KeyedListModel<Row> m_rows;
};
