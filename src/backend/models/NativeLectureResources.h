#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// A lecture's uploaded materials (slide decks and readings) and what the backend builds from
// them: the class view that places slides beside the topics of the notes, and the slide notes
// that weave slide pieces into each topic. Read strictly by JSON type: a value of another type
// takes the field's default, and a row without a required value is skipped by its list.
// Plain values, built once from parsed JSON.

// One equation, figure or slide page of a class-view topic.
struct NativeClassViewEquation
{
    QString id;
    QString label;
    QString latex;
    QString document;
    qint64 page = 0;
    bool operator==(const NativeClassViewEquation &) const = default;
    static std::optional<NativeClassViewEquation> fromJSON(const QJsonObject &row);
};

struct NativeClassViewFigure
{
    QString id;
    QString caption;
    QString description;
    QString document;
    qint64 page = 0;
    bool operator==(const NativeClassViewFigure &) const = default;
    static std::optional<NativeClassViewFigure> fromJSON(const QJsonObject &row);
};

struct NativeClassViewPageRef
{
    QString document;
    qint64 page = 0;
    QString format = QStringLiteral("pdf");
    QString name;
    bool operator==(const NativeClassViewPageRef &) const = default;
    // document ":" page
    QString key() const;
    static std::optional<NativeClassViewPageRef> fromJSON(const QJsonObject &row);
};

// One piece of a topic narrative: text, an equation or a figure, in narrative order.
struct NativeClassViewPart
{
    std::variant<QString, NativeClassViewEquation, NativeClassViewFigure> value;
    bool operator==(const NativeClassViewPart &) const = default;
    bool isText() const { return value.index() == 0; }
    bool isEquation() const { return value.index() == 1; }
    bool isFigure() const { return value.index() == 2; }
    // "t-<hash of the text>", "e-<equation id>" or "f-<figure id>".
    QString identity() const;
};

struct NativeClassViewSection
{
    using Equation = NativeClassViewEquation;
    using Figure = NativeClassViewFigure;
    using PageRef = NativeClassViewPageRef;
    using Part = NativeClassViewPart;

    qint64 topic = 0;
    QString narrative;
    QList<Equation> equations;
    QList<Figure> figures;
    QStringList conflicts;
    QList<PageRef> pages;
    QList<Part> parts; // built from the narrative when read

    bool operator==(const NativeClassViewSection &) const = default;
    static std::optional<NativeClassViewSection> fromJSON(const QJsonObject &row);
    // The narrative with its placeholders resolved, split into parts.
    static QList<Part> splitNarrative(const QString &narrative, const QList<Equation> &equations,
                                      const QList<Figure> &figures);
    // Text parts as they are, equations as display formulas with an italic caption; figures
    // leave nothing. Blocks joined by a blank line.
    QString narrativeMarkdown() const;
    struct Thumbnails
    {
        QList<PageRef> thumbs; // at most three
        QList<PageRef> more;
    };
    // The pages not excluded, those holding an equation or a figure first.
    Thumbnails thumbnailPages(const QSet<QString> &excluding) const;
};

// A slide the lecture did not cover.
struct NativeSlideOnlyItem
{
    QString document;
    QString documentName;
    QString format = QStringLiteral("pdf");
    qint64 page = 0;
    QString title;
    QString summary;
    QStringList equations;
    QStringList figures;
    QString code;
    bool operator==(const NativeSlideOnlyItem &) const = default;
    QString identity() const; // document ":" page
    static std::optional<NativeSlideOnlyItem> fromJSON(const QJsonObject &row);
};

struct NativeClassView
{
    bool stale = false;
    bool complete = true;
    QString generatedAt;
    QList<NativeClassViewSection> topics;
    QList<NativeSlideOnlyItem> slideOnly;
    QSet<qint64> flags;
    bool operator==(const NativeClassView &) const = default;
    static NativeClassView fromJSON(const QJsonObject &row);
    std::optional<NativeClassViewSection> section(qint64 topic) const;
};

// A slide chip: one or more pages of one material.
struct NativeSlideRef
{
    QString document;
    QList<qint64> pages; // never empty
    QString label;
    bool operator==(const NativeSlideRef &) const = default;
    QString identity() const; // document ":" pages joined by ","
    static std::optional<NativeSlideRef> fromJSON(const QJsonObject &row);
};

// A piece of a slide woven into the notes; the box is in page fractions.
struct NativeSlidePiece
{
    QString kind;
    QString document;
    qint64 page = 0;
    QString label;
    QString markdown;
    QString caption;
    std::optional<QRectF> box;
    bool operator==(const NativeSlidePiece &) const = default;
    static std::optional<NativeSlidePiece> fromJSON(const QJsonObject &row);
    // "%.4f,%.4f,%.4f,%.4f" of the normalised box; none without a box.
    std::optional<QString> boxQuery() const;
};

// One segment of a topic's woven notes: markdown text or a slide piece, with the index of its
// row among all rows.
struct NativeSlideSegment
{
    qint64 position = 0;
    std::variant<QString, NativeSlidePiece> value;
    bool operator==(const NativeSlideSegment &) const = default;
    bool isPiece() const { return value.index() == 1; }
};

struct NativeSlideNotesTopic
{
    qint64 topic = 0;
    QList<NativeSlideRef> chips;
    std::optional<QList<NativeSlideSegment>> segments;
    bool operator==(const NativeSlideNotesTopic &) const = default;
    static std::optional<NativeSlideNotesTopic> fromJSON(const QJsonObject &row);
};

struct NativeSlideNotes
{
    bool current = false;
    QList<NativeSlideNotesTopic> topics;
    bool operator==(const NativeSlideNotes &) const = default;
    static NativeSlideNotes fromJSON(const QJsonObject &row);
    std::optional<NativeSlideNotesTopic> topic(qint64 number) const;
};

// One uploaded material.
struct NativeLectureDocument
{
    QString id;
    QString name = QStringLiteral("Lecture material");
    QString format = QStringLiteral("pdf");
    qint64 pageCount = 0;
    qint64 readablePages = 0;
    QSet<qint64> imagePages;
    bool visionCurrent = false;
    bool visionRead = false;
    bool linked = false;
    bool stale = false;
    qint64 bytes = 0;
    qint64 linkedTopics = 0;
    qint64 visionFailed = 0;
    qint64 matchCount = 0;

    bool operator==(const NativeLectureDocument &) const = default;
    static std::optional<NativeLectureDocument> fromJSON(const QJsonObject &row);
    // "1.5 MB" above 1,048,575 bytes, else whole kilobytes ("12 KB", at least 1).
    QString sizeText() const;
};

// One lecture's materials.
struct NativeLectureResources
{
    qint64 revision = 0;
    QList<NativeLectureDocument> documents;
    std::optional<NativeClassView> classView;
    std::optional<NativeSlideNotes> slideNotes;

    bool operator==(const NativeLectureResources &) const = default;
    static NativeLectureResources empty() { return {}; }
    static NativeLectureResources fromJSON(const QJsonObject &row);
    // The first document with exactly this id.
    std::optional<NativeLectureDocument> document(const QString &id) const;
};

// One entry of a running preparation step; 0 <= completed <= total.
struct NativeLectureResourceProgress
{
    QString stage;
    std::optional<QString> documentId;
    qint64 completed = 0;
    qint64 total = 0;
    bool operator==(const NativeLectureResourceProgress &) const = default;
    static NativeLectureResourceProgress fromJSON(const QJsonObject &row);
    // The status line for the stage, ending in " You can keep reading your notes."
    QString message() const;
};

// The reply of the progress request.
struct NativeLectureResourceUpdate
{
    QList<NativeLectureResourceProgress> progress;
    std::optional<NativeLectureResources> resources;
    bool operator==(const NativeLectureResourceUpdate &) const = default;
    static NativeLectureResourceUpdate fromJSON(const QJsonObject &row);
};

Q_DECLARE_METATYPE(NativeLectureResources)
