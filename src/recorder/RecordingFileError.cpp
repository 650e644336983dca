/*
 * Builds the message of a recording file error once, at construction, from the code, the file name
 * and an optional system reason.
 */
#include "RecordingFileError.h"

#include <QFileInfo>

#include <cstring>

namespace {
QString sentence(RecordingFileError::Code code, const QString &path, const QString &detail)
{
    // Only the last path component is shown; the full path stays available through path().
    const QString name = QFileInfo(path).fileName();
    QString text;
    switch (code) {
    case RecordingFileError::Code::noSuchFile:
        text = QStringLiteral("The file \u201c%1\u201d doesn\u2019t exist.").arg(name);
        break;
    case RecordingFileError::Code::writeUnknown:
        text = QStringLiteral("The file \u201c%1\u201d could not be created.").arg(name);
        break;
    case RecordingFileError::Code::readFailed:
        text = QStringLiteral("The file \u201c%1\u201d could not be read.").arg(name);
        break;
    case RecordingFileError::Code::writeFailed:
        text = QStringLiteral("The file \u201c%1\u201d could not be written.").arg(name);
        break;
    // Returns at once because the path here holds a rejected id, so neither a file name nor a
    // detail belongs in the sentence.
    case RecordingFileError::Code::invalidName:
        return QStringLiteral("The recording could not be found.");
    }
    if (!detail.isEmpty()) {
        // The full stop moves behind the detail: "… could not be written." becomes "… could not be
        // written (No space left on device)."
        text.chop(1);
        text += QStringLiteral(" (%1).").arg(detail);
    }
    return text;
}
} // namespace

// The base class is initialized first, so sentence() reads path and detail before they are moved
// into the members.
RecordingFileError::RecordingFileError(Code code, QString path, QString detail)
    : TovrinError(sentence(code, path, detail))
    , m_code(code)
    , m_path(std::move(path))
    , m_detail(std::move(detail))
{
}

RecordingFileError RecordingFileError::fromErrno(Code code, const QString &path, int error)
{
    return RecordingFileError(code, path, QString::fromLocal8Bit(std::strerror(error)));
}
