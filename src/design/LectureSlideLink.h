#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

// A link to one page of a lecture document, read from a link's fragment
// ("lecture-pdf=<session>&document=<id>&page=<n>").
struct LectureSlideLink
{
    Q_GADGET
    Q_PROPERTY(QString sessionId MEMBER sessionId)
    Q_PROPERTY(QString ownerUserId MEMBER ownerUserId)
    Q_PROPERTY(QString documentId MEMBER documentId)
    Q_PROPERTY(qint64 page MEMBER page)
public:
    QString sessionId;
    QString ownerUserId;
    QString documentId;
    qint64 page = 1; // as the backend counts, from 1; not bounded
    bool operator==(const LectureSlideLink &) const = default;

    static std::optional<LectureSlideLink> fromFragment(const QString &fragment, const QString &ownerUserId);
};

namespace LectureSlideNavigator {
// Announces the link to the lecture screens.
void open(const LectureSlideLink &link);
}

Q_DECLARE_METATYPE(LectureSlideLink)
