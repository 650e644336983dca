#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "transcript/TranscriptCardModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AccountSession;
class ClassSeriesWorkspaceModel;
class NativeSessionStore;
class SessionPlaybackCoordinator;

// The transcript of the lecture chosen on a class page: the card of that lecture (a fresh one
// for each lecture, so search and filter start over) and the playback it follows. It follows the
// page: the lecture's record (the session list's copy, else the class's), the quoted text to
// find, a time link of that lecture, and the page's requests to stop playing. Main thread only.
class ClassLectureTranscriptModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The class page's host builds the lecture transcript")
    Q_PROPERTY(TranscriptCardModel *card READ card NOTIFY cardChanged)
    Q_PROPERTY(SessionPlaybackCoordinator *playback READ playback CONSTANT)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY cardChanged)
    Q_MOC_INCLUDE("transcript/SessionPlaybackCoordinator.h")

public:
    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeSessionStore *sessions = nullptr;
        TranscriptCardModel::SaveSpeakerNames saveSpeakerNames; // the backend call when unset
    };

    ClassLectureTranscriptModel(ClassSeriesWorkspaceModel *page, Dependencies deps, QObject *parent = nullptr);
    ~ClassLectureTranscriptModel() override;

    // None while the page has no lecture chosen.
    TranscriptCardModel *card() const { return m_card.get(); }
    SessionPlaybackCoordinator *playback() const { return m_playback.get(); }
    QString sessionId() const { return m_sessionId; }
    // The chosen lecture's record: the session list's copy when it has one, else the class's.
    std::optional<NativeSessionRecord> record() const;

signals:
    void cardChanged();

private:
    void follow();

    QPointer<ClassSeriesWorkspaceModel> m_page;
    Dependencies m_deps;
    std::unique_ptr<SessionPlaybackCoordinator> m_playback;
    std::unique_ptr<TranscriptCardModel, void (*)(TranscriptCardModel *)> m_card;
    QString m_sessionId;
    std::optional<NativeSessionRecord> m_lastRecord;
};
