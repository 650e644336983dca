#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QSyntaxHighlighter;

// Paints a row's marks ({start, length, word}) as backgrounds of a plain-text TextEdit's
// document, later marks over earlier ones, and gives its lines their spacing. The text itself
// stays plain and selectable.
class TranscriptTextMarks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QVariantList marks READ marks WRITE setMarks NOTIFY marksChanged)
    Q_PROPERTY(QColor matchColor READ matchColor WRITE setMatchColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor wordColor READ wordColor WRITE setWordColor NOTIFY colorsChanged)
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
public:
    explicit TranscriptTextMarks(QObject *parent = nullptr);
    ~TranscriptTextMarks() override;

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    QVariantList marks() const { return m_marks; }
    void setMarks(const QVariantList &marks);
    QColor matchColor() const { return m_matchColor; }
    void setMatchColor(const QColor &color);
    QColor wordColor() const { return m_wordColor; }
    void setWordColor(const QColor &color);
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double spacing);

    struct Range
    {
        int start = 0;
        int length = 0;
        bool word = false;
    };
    const QList<Range> &ranges() const { return m_ranges; }

signals:
    void documentChanged();
    void marksChanged();
    void colorsChanged();
    void lineSpacingChanged();

private:
    void applySpacing();
    void rehighlight();

    QPointer<QQuickTextDocument> m_document;
    QVariantList m_marks;
    QList<Range> m_ranges;
    QColor m_matchColor;
    QColor m_wordColor;
    double m_lineSpacing = 0;
    // The highlighter is the document's child: the document may delete it first.
    QPointer<QSyntaxHighlighter> m_highlighter;
    bool m_spacing = false;
};
