#pragma once

#include <QString>
#include <optional>

// What a capture purpose sheet was opened for: recording now or uploading a file.
enum class NativeCaptureAction { record, upload };

// "record" or "upload".
QString nativeCaptureActionText(NativeCaptureAction action);
// Exactly "record" or "upload"; anything else gives no action.
std::optional<NativeCaptureAction> nativeCaptureActionFromText(const QString &text);

// What the file importer is opened for; audio files are the only kind.
enum class NativeSessionImportKind { audio };

// "audio".
QString nativeSessionImportKindText(NativeSessionImportKind kind);
