#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QMetaType>
#include <QString>
#include <optional>

// One row of every list of sessions.
struct SessionRowData
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString duration MEMBER duration)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(bool isShared MEMBER isShared)
    Q_PROPERTY(QString metaText READ metaText)
public:
    using Status = SessionRowStatus;

    // The round mark at a row's start. The colour roles stay with the screens.
    enum class Glyph { shared, lecture, meeting };
    // The pill's fill: the palette role it is drawn in.
    enum class PillTone { paleRose, paleYellow, softChip, paleLavender };
    struct Pill
    {
        QString text;
        PillTone tone = PillTone::softChip;
        bool operator==(const Pill &) const = default;
    };

    QString id;
    QString title;
    QString duration;
    QString time;
    Status status = Status::Draft;
    bool isShared = false;
    std::optional<NativeSessionRecord> nativeSession;

    bool isLecture() const { return nativeSession && nativeSession->isLecture(); }
    // "Meeting" or "Lecture": a row without a record counts as a meeting.
    QString kindWord() const;
    // The second line: kind word, duration and time, the empty ones left out, joined by " · ".
    QString metaText() const;
    // The row read aloud: "<title>. <kind>, <meta text>".
    QString accessibilityLabel() const;
    Glyph glyph() const;
    static QString glyphSymbol(Glyph glyph);
    // A capture still being created shows that before any status; none for a finished
    // session that is not shared.
    std::optional<Pill> pill() const;
    static QString pillToneName(PillTone tone);

    // The pill a status alone gives: "Draft", "Needs retry", "Processing"; none for the others.
    static QString statusPill(Status status);

    // Rows compare by what they show and by the record's identity and revision (id, updatedAt,
    // lecture or not, pending capture, owner), never by the rest of the record: a reloaded
    // session with the same revision is the same row.
    bool operator==(const SessionRowData &other) const;
};

size_t qHash(const SessionRowData &row, size_t seed = 0);

Q_DECLARE_METATYPE(SessionRowData)
