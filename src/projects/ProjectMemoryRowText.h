#pragma once

#include "backend/models/ProjectCloudTimelineItem.h"

#include <QString>

// The text rules of a timeline row.
namespace ProjectMemoryRowText {
// Runs of white space become one space; the ends are trimmed.
QString clean(const QString &text);
// clean(), lower-cased, every run of characters other than ASCII letters and digits one space.
QString key(const QString &text);
// The detail line: empty when it only repeats the title or the subtitle.
QString displayDetail(const ProjectCloudTimelineItem &item);
} // namespace ProjectMemoryRowText
