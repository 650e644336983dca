#pragma once

#include <QList>
#include <QString>
#include <optional>

// Whether a capture is a meeting or a lecture. Its text form is also its stored form.
enum class NativeCapturePurpose { Meeting, Lecture };

QString nativeCapturePurposeText(NativeCapturePurpose purpose);
// Exactly "meeting" or "lecture"; anything else gives no purpose.
std::optional<NativeCapturePurpose> nativeCapturePurposeFromText(const QString &text);
// Every case, in order: meeting, lecture.
QList<NativeCapturePurpose> nativeCapturePurposeAll();
