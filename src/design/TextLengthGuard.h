#pragma once

#include <QClipboard>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QDropEvent;

// Keeps a text field (a TextInput or TextEdit) within a number of characters. Text that would
// go past it is cut to the room left before it reaches the field, so even megabytes are
// answered at once: a paste by key, a paste of the selection by the middle button, a drop, and a
// text bound to the field through fitted() (`text: guard.fitted(model.draft)`); a TextInput also
// takes the limit as its own maximumLength. Whatever still arrives another way is cut just
// after it lands, and so is the half of a character that a TextInput's own cut keeps. `cut`
// stays true from a cut until the text is shorter than the limit again, for the field's note.
class TextLengthGuard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(bool cut READ isCut NOTIFY cutChanged)
    Q_PROPERTY(QString note READ note NOTIFY limitChanged)
    Q_PROPERTY(int lineLimit READ defaultLineLimit CONSTANT)
    Q_PROPERTY(int textLimit READ defaultTextLimit CONSTANT)
    Q_PROPERTY(int searchLimit READ defaultSearchLimit CONSTANT)

public:
    // Limits of fields that have no rule of their own.
    static constexpr int lineLimit = 1'000;       // one line: a title, an address, a value
    static constexpr int textLimit = 10'000;      // several lines: notes, a description
    static constexpr int searchLimit = 200;       // a search query

    explicit TextLengthGuard(QObject *parent = nullptr);

    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    int limit() const { return m_limit; }
    void setLimit(int limit);
    bool isCut() const { return m_cut; }
    QString note() const { return noteFor(m_limit); }
    int defaultLineLimit() const { return lineLimit; }
    int defaultTextLimit() const { return textLimit; }
    int defaultSearchLimit() const { return searchLimit; }

    // The text a binding gives the field, cut to the limit (which then counts as a cut).
    Q_INVOKABLE QString fitted(const QString &text);
    // Whether the field's text is the user's edit, to hand back to the source it is bound to,
    // rather than that source as fitted() cut it (handing that back would rewrite the source
    // inside its own binding).
    Q_INVOKABLE bool isEdit(const QString &shown, const QString &source) const;

    // The longest start of text within limit characters; a surrogate pair is never split.
    static QString within(const QString &text, int limit);
    // "Only the first 20,000 characters fit here."
    static QString noteFor(int limit);

signals:
    void targetChanged();
    void limitChanged();
    void cutChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onTextChanged();

private:
    void cutToLimit();
    void applyLimitToField();
    bool takesMaximumLength() const;
    bool keepsHalfCharacter(qsizetype shown) const;
    qsizetype room(bool replacesSelection) const;
    bool editable() const;
    bool pasteWithin(QClipboard::Mode mode, std::optional<QPointF> at = std::nullopt);
    bool dropWithin(QDropEvent *event);
    void setCut(bool cut);
    qsizetype length() const;

    QPointer<QObject> m_target;
    int m_limit = lineLimit;
    bool m_cut = false;
    bool m_cutting = false;
    bool m_forwarding = false; // a drop of ours on its way to the field
    bool m_trimming = false;   // cutToLimit() is cutting the field's own text
};
