#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "transcript/TranscriptRows.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <functional>
#include <optional>

// One generic speaker the owner may name.
struct TranscriptSpeakerToName
{
    QString label; // "Speaker 2": the key the name is saved under
    QString title;
    QString sample; // the first thing they said, at most 90 characters
    bool operator==(const TranscriptSpeakerToName &) const = default;
};

// Naming the generic speakers of a transcript. Pure.
namespace TranscriptSpeakerNames {

using Names = TranscriptRules::Names;

QList<TranscriptSpeakerToName> speakersToName(const std::optional<NativeSessionRecord> &record);
Names namesForSheet(const QList<TranscriptSpeakerToName> &speakers, const Names &inForce);
// Only the signed-in owner of a session nobody shared with them, when there is someone to name.
bool canNameSpeakers(bool signedIn, const std::optional<NativeSessionRecord> &record, const QString &profileId,
                     const QList<TranscriptSpeakerToName> &speakers);
// The first `count` user-perceived characters.
QString firstCharacters(const QString &text, int count);
int characterCount(const QString &text);
// The sheet's draft as saved: values with white space runs made one blank and trimmed; blanks go.
Names cleaned(const Names &draft);
// The whole map to send: names of speakers the sheet did not list stay, listed ones come from
// `names` only.
Names merged(const Names &inForce, const QSet<QString> &listedLabels, const Names &names);

} // namespace TranscriptSpeakerNames

// The "Speaker names" sheet: the draft per label, one save at a time, the last failure.
class TranscriptSpeakerNamesSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the transcript card")
    // {label, title, sample, name}
    Q_PROPERTY(QVariantList items READ items NOTIFY draftChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    using Save = std::function<QCoro::Task<>(TranscriptRules::Names names)>;

    TranscriptSpeakerNamesSheetModel(QList<TranscriptSpeakerToName> speakers, TranscriptRules::Names draft, Save save,
                                     QObject *parent = nullptr);

    QVariantList items() const;
    TranscriptRules::Names draft() const { return m_draft; }
    bool isSaving() const { return m_isSaving; }
    QString message() const { return m_message; }

    // Keeps the first 60 characters under the label; the field shows what was kept.
    Q_INVOKABLE QString setName(const QString &label, const QString &text);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void startSave();
    QCoro::Task<> save();

signals:
    void draftChanged();
    void isSavingChanged();
    void messageChanged();
    // The sheet closes: saved, or cancelled.
    void dismissed();

private:
    QList<TranscriptSpeakerToName> m_speakers;
    TranscriptRules::Names m_draft;
    Save m_save;
    bool m_isSaving = false;
    QString m_message;
};
