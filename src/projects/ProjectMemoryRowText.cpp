/*
 * Normalises timeline text so that a detail line which merely repeats the title or subtitle can be
 * left out; keys serve for comparing and cleaned text for showing.
 */
#include "projects/ProjectMemoryRowText.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace ProjectMemoryRowText {

QString clean(const QString &text)
{
    static const QRegularExpression blanks(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    return QString(text).replace(blanks, u" "_s).trimmed();
}

QString key(const QString &text)
{
    // Lower-casing comes first because the pattern keeps only a-z: "Re-run: DONE" becomes "re run
    // done".
    static const QRegularExpression other(u"[^a-z0-9]+"_s, QRegularExpression::UseUnicodePropertiesOption);
    return clean(text).toLower().replace(other, u" "_s).trimmed();
}

QString displayDetail(const ProjectCloudTimelineItem &item)
{
    const QString detail = clean(item.detail);
    if (detail.isEmpty())
        return {};
    const QString detailKey = key(detail);
    if (detailKey == key(item.title) || detailKey == key(item.subtitle))
        return {};
    return detail;
}

} // namespace ProjectMemoryRowText
