#pragma once

#include <QString>
#include <QVariantMap>
#include <variant>

// The save state of a recording that is queued or being saved.
struct UploadStatus
{
    enum class Kind { uploading, processing, waiting };

    Kind kind = Kind::waiting;
    double fraction = 0;  // uploading: sent so far, 0 to 1
    QString stage;        // processing: the stage the server reported

    static UploadStatus uploading(double fraction) { return {Kind::uploading, fraction, {}}; }
    static UploadStatus processing(const QString &stage) { return {Kind::processing, 0, stage}; }
    static UploadStatus waiting() { return {}; }

    bool isProcessing() const { return kind == Kind::processing; }
    // The status line under the recording.
    QString title() const;
    // {kind, fraction, stage, title} for the screens.
    QVariantMap toVariant() const;

    bool operator==(const UploadStatus &other) const
    {
        if (kind != other.kind)
            return false;
        if (kind == Kind::uploading)
            return fraction == other.fraction;
        if (kind == Kind::processing)
            return stage == other.stage;
        return true;
    }
};
