/*
 * Answers small questions for QML controls, such as an avatar letter or an icon address, without
 * keeping any state. The one method with an effect, applyLineSpacing, changes the text document it
 * is given.
 */
#include "DesignRules.h"

#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include "TovrinIcon.h"

DesignRules *DesignRules::create(QQmlEngine *engine, QJSEngine *)
{
    return new DesignRules(engine);
}

QString DesignRules::initialLetter(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Cutting at a grapheme boundary keeps an "e" and its combining accent together, where taking
    // one QChar would drop the accent.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : trimmed.size()).toUpper();
}

QUrl DesignRules::iconUrl(const QString &name)
{
    const QString path = TovrinIcon::pathFor(name);
    // Without this an unknown name would give the non-empty URL "qrc".
    if (path.isEmpty())
        return {};
    return QUrl(QStringLiteral("qrc") + path);
}

void DesignRules::applyLineSpacing(QObject *quickTextDocument, qreal spacing)
{
    auto *quick = qobject_cast<QQuickTextDocument *>(quickTextDocument);
    if (!quick || !quick->textDocument())
        return;
    QTextDocument *doc = quick->textDocument();
    // Changing the format notifies the text item again: do nothing once every block has it.
    bool done = true;
    for (QTextBlock b = doc->begin(); b.isValid() && done; b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        done = f.lineHeightType() == QTextBlockFormat::LineDistanceHeight && qFuzzyCompare(f.lineHeight(), spacing);
    }
    if (done)
        return;
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
    // Merging touches only the line height; alignment, indents and other block properties stay as
    // they are.
    cursor.mergeBlockFormat(format);
}
