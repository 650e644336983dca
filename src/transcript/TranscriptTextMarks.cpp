/*
 * Paints mark ranges behind the text of a Qt Quick text document and keeps its line spacing
 * applied. Marks arrive as variant maps, are parsed once into ranges, and are read back by a
 * highlighter whenever Qt formats a block; changed marks or colors trigger a new pass. Spacing
 * takes another path: it is written into the block formats and checked again after each change of
 * the contents.
 */
#include "transcript/TranscriptTextMarks.h"

#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Formats only the display of the text: the document's own text and formats stay as they are.
class MarksHighlighter : public QSyntaxHighlighter
{
public:
    MarksHighlighter(QTextDocument *document, const TranscriptTextMarks *marks)
        : QSyntaxHighlighter(document), m_marks(marks)
    {
    }

protected:
    // Ranges count from the start of the document while setFormat() counts from the start of the
    // block, so each range is clipped and shifted. With a block at 10 holding 5 characters, a
    // range from 8 of length 4 is clipped to 10 to 12 and painted at 0 for 2. A range across
    // several blocks is painted piece by piece, one call per block.
    void highlightBlock(const QString &text) override
    {
        const int blockStart = currentBlock().position();
        const int blockEnd = blockStart + int(text.size());
        for (const TranscriptTextMarks::Range &range : m_marks->ranges()) {
            const int start = std::max(range.start, blockStart);
            const int end = std::min(range.start + range.length, blockEnd);
            if (end <= start)
                continue;
            QTextCharFormat format;
            format.setBackground(range.word ? m_marks->wordColor() : m_marks->matchColor());
            setFormat(start - blockStart, end - start, format);
        }
    }

private:
    const TranscriptTextMarks *m_marks;
};

} // namespace

TranscriptTextMarks::TranscriptTextMarks(QObject *parent) : QObject(parent) {}

TranscriptTextMarks::~TranscriptTextMarks()
{
    // A highlighter left on a document that lives on would paint from these marks after they go.
    delete m_highlighter.data();
}

void TranscriptTextMarks::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    if (m_document && m_document->textDocument())
        disconnect(m_document->textDocument(), nullptr, this, nullptr);
    // Deleting the highlighter also takes its formats off the old document. The pointer is null if
    // that document has already deleted it, and deleting null does nothing.
    delete m_highlighter.data();
    m_document = document;
    if (m_document && m_document->textDocument()) {
        QTextDocument *text = m_document->textDocument();
        // No rehighlight() is needed here, as Qt schedules the first pass of a new highlighter
        // itself.
        m_highlighter = new MarksHighlighter(text, this);
        connect(text, &QTextDocument::contentsChanged, this, &TranscriptTextMarks::applySpacing);
        applySpacing();
    }
    emit documentChanged();
}

void TranscriptTextMarks::setMarks(const QVariantList &marks)
{
    if (m_marks == marks)
        return;
    // The list is kept as given for the getter and the comparison above; painting reads only
    // m_ranges. A missing key reads as 0 or false, so a mark without a length is skipped.
    m_marks = marks;
    m_ranges.clear();
    for (const QVariant &value : marks) {
        const QVariantMap mark = value.toMap();
        Range range{mark.value(QStringLiteral("start")).toInt(), mark.value(QStringLiteral("length")).toInt(),
                    mark.value(QStringLiteral("word")).toBool()};
        // Painting keeps to the text there is; a range without characters paints nothing.
        if (range.start < 0 || range.length <= 0)
            continue;
        m_ranges.append(range);
    }
    emit marksChanged();
    rehighlight();
}

void TranscriptTextMarks::setMatchColor(const QColor &color)
{
    if (m_matchColor == color)
        return;
    m_matchColor = color;
    emit colorsChanged();
    rehighlight();
}

void TranscriptTextMarks::setWordColor(const QColor &color)
{
    if (m_wordColor == color)
        return;
    m_wordColor = color;
    emit colorsChanged();
    rehighlight();
}

void TranscriptTextMarks::setLineSpacing(double spacing)
{
    if (m_lineSpacing == spacing)
        return;
    m_lineSpacing = spacing;
    emit lineSpacingChanged();
    applySpacing();
}

void TranscriptTextMarks::rehighlight()
{
    if (m_highlighter)
        m_highlighter->rehighlight();
}

void TranscriptTextMarks::applySpacing()
{
    // mergeBlockFormat() below emits contentsChanged, which calls this method again; m_spacing
    // ends that inner call at once. A spacing of 0, the default, leaves the blocks as they are.
    if (m_spacing || !m_document || !m_document->textDocument() || m_lineSpacing <= 0)
        return;
    // Only blocks without the spacing yet: setting it changes the contents again.
    bool missing = false;
    for (QTextBlock block = m_document->textDocument()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().lineHeight() != m_lineSpacing
            || block.blockFormat().lineHeightType() != QTextBlockFormat::LineDistanceHeight) {
            missing = true;
            break;
        }
    }
    if (!missing)
        return;
    m_spacing = true;
    QTextCursor cursor(m_document->textDocument());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // LineDistanceHeight adds the value between lines instead of fixing their height. Merging
    // changes just the properties set here and keeps the blocks' other formatting.
    format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
    m_spacing = false;
}
