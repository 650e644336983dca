#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The small rules of the Ask screen and its shared chat views, as the screen's QML asks them.
class SessionAskRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SessionAskRules(QObject *parent = nullptr) : QObject(parent) {}

    // An answer prepared for display: empty heading lines go, and "Figure"/"Table" split from
    // their number by a line break are joined again. Questions are shown as typed.
    Q_INVOKABLE static QString cleaned(const QString &content);

    // The screen's width scale: 1 from 430 up, never under 0.88.
    Q_INVOKABLE static qreal widthScale(qreal width);

    // The composer's send button: enabled while sending (it stops); else not while files are
    // being added; else with attachments; else when the text is not blank.
    Q_INVOKABLE static bool sendEnabled(bool isSending, bool isAddingFiles, bool hasAttachments, const QString &text);
    // Return in the field sends unless an answer runs or files are being added; it does not look
    // at the text (the model ignores a blank question without files).
    Q_INVOKABLE static bool returnSends(bool isSending, bool isAddingFiles);

    // The conversation follows its newest text while its bottom is less than 100 points away.
    Q_INVOKABLE static bool followsLatest(qreal contentHeight, qreal contentY, qreal visibleHeight);

    // Chosen by the session row's record alone: a lecture's, else a meeting's.
    Q_INVOKABLE static QStringList prompts(bool isLectureRecord);
    Q_INVOKABLE static QString placeholder(bool isLectureRecord);
    // Under answers: a class tutor chat or a lecture gets "Lecture sources".
    Q_INVOKABLE static QString sourcesTitle(bool hasClassContext, bool isLectureRecord);
    // The longest side of an attached photo or image file.
    Q_INVOKABLE static int imageMaxSide(bool hasClassContext, bool isLectureRecord);
    // A picked photo's name: numbered after the attachments already pending.
    Q_INVOKABLE static QString photoName(int pendingCount);
    // The header's title: the given one, else the fallback.
    Q_INVOKABLE static QString headerTitle(const QString &title);
};
