#pragma once

#include "platform/TovrinError.h"

#include <QString>

// A file-system failure of the recording files (manifest, tracks, audio file).
class RecordingFileError : public TovrinError
{
public:
    enum class Code {
        noSuchFile,   // the file (or the recording's manifest) does not exist or cannot be read
        writeUnknown, // a file could not be created
        readFailed,   // reading a file failed
        writeFailed,  // writing, synchronizing or moving a file failed
        invalidName,  // a recording id that is not one plain folder name
    };

    RecordingFileError(Code code, QString path, QString detail = {});

    Code code() const { return m_code; }
    QString path() const { return m_path; }
    // The system's own reason (for example "No space left on device"), may be empty.
    QString detail() const { return m_detail; }

    // Builds the error from errno after a failed system call.
    static RecordingFileError fromErrno(Code code, const QString &path, int error);

private:
    Code m_code;
    QString m_path;
    QString m_detail;
};
