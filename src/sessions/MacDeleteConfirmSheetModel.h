#pragma once

#include "sessions/MacSidebarDeleteTarget.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// The state of one delete-or-leave confirmation: the target's words, the running removal and
// its failure. One removal at a time; the sheet never closes itself: its owner does on `done`.
class MacDeleteConfirmSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the sidebar for one target")
    Q_PROPERTY(MacSidebarDeleteTarget target READ target CONSTANT)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY isDeletingChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)

public:
    using Removal = std::function<QCoro::Task<std::optional<QString>>()>;

    MacDeleteConfirmSheetModel(MacSidebarDeleteTarget target, Removal onDelete, QObject *parent = nullptr);

    MacSidebarDeleteTarget target() const { return m_target; }
    bool isDeleting() const { return m_isDeleting; }
    QString failure() const { return m_failure; }

    // The confirm button: ignored while a removal runs.
    Q_INVOKABLE void confirm();
    // Cancel (and Escape): ignored while a removal runs, as the buttons are then disabled.
    Q_INVOKABLE void cancel();

signals:
    void isDeletingChanged();
    void failureChanged();
    void cancelled();
    // The removal succeeded; the owner closes the sheet.
    void done();

private:
    QCoro::Task<> run();

    MacSidebarDeleteTarget m_target;
    Removal m_onDelete;
    bool m_isDeleting = false;
    QString m_failure;
};
