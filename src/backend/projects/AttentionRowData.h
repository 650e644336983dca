#pragma once

#include <QMetaType>
#include <QString>

// One open deadline of the needs-attention list, as the project store derives it from task rows.
struct AttentionRowData
{
    enum class Tint { red, yellow };

    // Fresh on every mapping: two mappings of the same rows give rows with different ids.
    QString id;
    QString title;
    // The display text of the due moment (or the dueText, or the status).
    QString dueDate;
    QString icon;
    Tint tint = Tint::yellow;
    // The raw due value: an ISO 8601 date-time, a "yyyy-MM-dd" day, free wording, or empty.
    QString dueRaw;
    QString sortKey;
    QString sourceSessionId;
    QString projectId;
    QString taskId;

    // A personal task: it has a task id and belongs to no project.
    bool canDelete() const { return !taskId.trimmed().isEmpty() && projectId.trimmed().isEmpty(); }

    bool operator==(const AttentionRowData &) const = default;
};

Q_DECLARE_METATYPE(AttentionRowData)
