#pragma once

#include "classes/LectureResourcesModel.h"
#include "backend/classes/NativeLectureMaterial.h"
#include "backend/models/NativeLectureResources.h"
#include "platform/KeyedListModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>


// The study notes tab of a lecture: what it lists and in which order, the search over topics,
// the reading time, and for every topic card what it holds of the lecture's slides (chips and
// woven text when the slides were woven into the notes, the in-class block otherwise). It keeps
// the tab's view state (search text, open topics, open sources, "After class") for as long as
// the page that owns it. The host feeds the material and the lecture's materials model; slide
// opens go to the slide navigator and "show the source" goes back to the host.
class LectureNotesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Inputs.
    Q_PROPERTY(LectureResourcesModel *resources READ resources WRITE setResources NOTIFY resourcesChanged)
    // The partial notes of a running job: meta line "n topics so far", topics only.
    Q_PROPERTY(bool partial READ partial WRITE setPartial NOTIFY changed)
    Q_PROPERTY(QStringList correctedTopics READ correctedTopics WRITE setCorrectedTopics NOTIFY changed)

    // View state.
    Q_PROPERTY(QString topicSearch READ topicSearch WRITE setTopicSearch NOTIFY changed)
    Q_PROPERTY(QStringList expandedTopics READ expandedTopics WRITE setExpandedTopics NOTIFY changed)
    Q_PROPERTY(QStringList openSources READ openSources NOTIFY changed)
    Q_PROPERTY(bool afterClassOpen READ afterClassOpen NOTIFY changed)

    // What the tab shows.
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY changed)
    Q_PROPERTY(int sectionCount READ sectionCount NOTIFY changed)
    Q_PROPERTY(int readMinutes READ readMinutes NOTIFY changed)
    Q_PROPERTY(QString metaLine READ metaLine NOTIFY changed)         // "" without sections
    Q_PROPERTY(QString matchLine READ matchLine NOTIFY changed)       // "" unless searching
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)       // "" when topics are listed
    Q_PROPERTY(bool showsExpandAll READ showsExpandAll NOTIFY changed)
    Q_PROPERTY(bool allExpanded READ allExpanded NOTIFY changed)
    Q_PROPERTY(bool showsSlideOnly READ showsSlideOnly NOTIFY changed)
    Q_PROPERTY(bool showsQuestions READ showsQuestions NOTIFY changed)
    // Rows of the topics column: kind (a RowKind), key, and for topics the card (see
    // topicCard()).
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
    // Rows: id, question, answer, evidence, sourceOpen.
    Q_PROPERTY(QAbstractItemModel *questions READ questionsModel CONSTANT)
    // {title, countLine, items: [{key, document, page, badge, title, summary, formulas, figures,
    // code}]}; empty when there is nothing the lecture left out.
    Q_PROPERTY(QVariantMap slideOnly READ slideOnly NOTIFY changed)

public:
    // What a row of the topics column is: a topic, a logistics topic, a group's title, or the
    // after-class heading.
    enum class RowKind { Topic, Logistics, GroupTitle, AfterClass };
    Q_ENUM(RowKind)
    // A part of the woven slide notes: plain text, or a card of slide pieces.
    enum class PartKind { TextPart, CardPart };
    Q_ENUM(PartKind)
    // How a card shows one slide piece: a figure, a quote, or rich text.
    enum class PieceKind { RichPiece, FigurePiece, QuotePiece };
    Q_ENUM(PieceKind)

    explicit LectureNotesModel(QObject *parent = nullptr);
    ~LectureNotesModel() override;

    // One entry of the topics column.
    struct Row
    {
        RowKind kind = RowKind::Topic;
        QString key;
        QString title;        // group title; after-class label
        bool firstGroup = false;
        int count = 0;        // after class: its number of sections
        QVariantMap card;     // topics and logistics
        bool operator==(const Row &) const = default;
    };

    void setMaterial(const NativeLectureMaterial &material);
    const NativeLectureMaterial &material() const { return m_material; }

    LectureResourcesModel *resources() const { return m_resources; }
    void setResources(LectureResourcesModel *resources);
    bool partial() const { return m_partial; }
    void setPartial(bool partial);
    QStringList correctedTopics() const;
    void setCorrectedTopics(const QStringList &ids);

    QString topicSearch() const { return m_search; }
    void setTopicSearch(const QString &text);
    QStringList expandedTopics() const;
    void setExpandedTopics(const QStringList &ids);
    QStringList openSources() const;
    bool afterClassOpen() const { return m_afterClassOpen; }

    bool isSearching() const;
    int sectionCount() const { return int(m_sections.size()); }
    int readMinutes() const { return readMinutes(m_sections); }
    QString metaLine() const;
    QString matchLine() const;
    QString emptyText() const;
    bool showsExpandAll() const;
    bool allExpanded() const;
    bool showsSlideOnly() const;
    bool showsQuestions() const;
    QVariantMap slideOnly() const;
    QAbstractItemModel *rowsModel() { return &m_rows; }
    QAbstractItemModel *questionsModel() { return &m_questions; }
    const QList<Row> &rows() const { return m_rows.records(); }

    // The sections a search keeps: all for a blank query, else those whose title, explanation
    // and examples contain the query ignoring case and accents.
    static QList<NativeLectureMaterial::Section> visibleSections(const QList<NativeLectureMaterial::Section> &sections,
                                                                 const QString &query);
    // The text folded for searching: decomposed, accents dropped, case folded.
    static QString folded(const QString &text);
    // Minutes at 220 words a minute over explanations and examples, at least 1.
    static int readMinutes(const QList<NativeLectureMaterial::Section> &sections);
    // The section to open first: the first of the first group, else the first section.
    static QStringList firstTopic(const NativeLectureMaterial &material);
    // Index of the section among all sections, 0 when absent: the topic the slides use.
    static int position(const QList<NativeLectureMaterial::Section> &sections, const QString &id);

    // The card of one section as the topic card draws it: id, title, number (0: none),
    // status, expanded, explanation, examples, evidence, sourceOpen, position, chips, woven,
    // inClass.
    QVariantMap topicCard(const NativeLectureMaterial::Section &section) const;

    // Slide notes: chips [{key, label, document, page}], woven parts [{kind: TextPart, key,
    // markdown} | {kind: CardPart, key, label, document, page, pieces: [{kind: a PieceKind, ...}]}].
    static QVariantList chips(const NativeSlideNotesTopic &topic);
    struct WovenPart
    {
        qint64 position = 0;
        QString markdown;                // text parts
        QList<NativeSlidePiece> pieces;  // cards: never empty, all of one document and page
        bool isCard() const { return !pieces.isEmpty(); }
        bool operator==(const WovenPart &) const = default;
    };
    static QList<WovenPart> wovenParts(const QList<NativeSlideSegment> &segments);
    static QVariantList wovenRows(const QList<NativeSlideSegment> &segments);
    // A quotation without the curly quotation marks at either end.
    static QString quoteText(const QString &markdown);

    // The in-class block of one class-view topic; empty without a class view or such a topic.
    static QVariantMap inClassBlock(const NativeLectureResources &resources, qint64 topic);
    static QString blockSummary(const NativeClassViewSection &section);
    // "SLIDES" unless a page reference is of another format than "pptx".
    static bool sectionUsesSlides(const NativeClassViewSection &section);
    // "slide" for a "pptx" document, "page" for others and for unknown ids.
    static QString pageWord(const NativeLectureResources &resources, const QString &document);
    // "<name>, slide 4. Opens the slide."
    static QString thumbnailLabel(const NativeLectureResources &resources, const QString &document, qint64 page);
    static QVariantMap slideOnlySection(const NativeLectureResources &resources);

    // Study text: rendered by the rich renderer (anything beyond inline bold and italic) or
    // shown natively.
    static bool isInlineOnly(const QString &text);
    static bool studyTextIsRich(const QString &text);
    // The size the rich renderer gets: 15, 13, 12 or 20 for those regular fonts, else 17.
    static int studyTextSize(qreal pointSize, bool regularWeight);
    // Inline bold and italic as rich text for a native text view; markers kept on failure.
    static QString studyTextHtml(const QString &text);

    Q_INVOKABLE void toggleTopic(const QString &sectionId);
    Q_INVOKABLE void toggleAllTopics();
    Q_INVOKABLE void toggleAfterClass();
    Q_INVOKABLE void toggleSource(const QString &id);
    Q_INVOKABLE void clearSearch() { setTopicSearch(QString()); }
    // New study material replaced the shown one: sources close, the first topic opens.
    Q_INVOKABLE void resetForNewMaterial();
    // Opens the page of the lecture's material in the side panel's reader.
    Q_INVOKABLE void openSlide(const QString &documentId, qint64 page);
    // Hands a lecture passage to the host.
    Q_INVOKABLE void showSource(const QString &evidence) { emit sourceRequested(evidence); }
    // Study text helpers for the view.
    Q_INVOKABLE bool richStudyText(const QString &text) const { return studyTextIsRich(text); }
    Q_INVOKABLE QString inlineStudyText(const QString &text) const { return studyTextHtml(text); }
    Q_INVOKABLE int richStudyTextSize(qreal pointSize, bool regularWeight) const
    {
        return studyTextSize(pointSize, regularWeight);
    }

signals:
    void changed();
    void resourcesChanged();
    void sourceRequested(const QString &evidence);

private:
    void refresh();

    NativeLectureMaterial m_material;
    QList<NativeLectureMaterial::Section> m_sections;
    NativeLectureMaterial::Layout m_layout;
    QPointer<LectureResourcesModel> m_resources;
    QMetaObject::Connection m_resourcesConnection;
    bool m_partial = false;
    bool m_didInitialize = false;
    QString m_search;
    QSet<QString> m_expanded;
    QSet<QString> m_corrected;
    QSet<QString> m_openSources;
    bool m_afterClassOpen = false;
    KeyedListModel<Row> m_rows;
    struct QuestionRow
    {
        NativeLectureMaterial::Question question;
        bool sourceOpen = false;
        bool operator==(const QuestionRow &) const = default;
    };
    KeyedListModel<QuestionRow> m_questions;
};
