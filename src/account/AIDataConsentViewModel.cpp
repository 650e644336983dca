/*
 * Supplies the fixed texts of the AI-data notice to QML and passes the user's two possible
 * answers, agreeing or signing out, on to the account store. The store is held through a QPointer,
 * so it may be absent or destroyed at any time, and both actions then do nothing. The rows do not
 * depend on the account and can be read before one is set.
 */
#include "account/AIDataConsentViewModel.h"
#include "account/AccountGates.h"

#include "account/AccountStore.h"

#include <QVariantMap>

const QList<AIDataConsentViewModel::Row> &AIDataConsentViewModel::allRows()
{
    // Built once, on the first call, and shared by every instance, so the returned reference stays
    // valid. The list order is the order on screen.
    static const QList<Row> rows{
        {QStringLiteral("waveform"),
         QStringLiteral("Audio you record or upload is sent to ElevenLabs to turn speech into text.")},
        {QStringLiteral("sparkles"),
         QStringLiteral("Transcripts, files, photos, calendar meeting titles and your questions are sent to OpenAI to "
                        "write notes and answers.")},
        {QStringLiteral("lock"),
         QStringLiteral("They process it only to run these features, not for advertising or to train models.")},
        {QStringLiteral("person.wave.2"),
         QStringLiteral("When you use the voice tutor, your voice is sent to Inworld to hear you and the tutor's replies "
                        "to Inworld to speak them. Fish Audio, ElevenLabs and OpenAI step in if Inworld is unavailable.")},
        {QStringLiteral("cpu"),
         QStringLiteral("The tutor is an AI, not a person, and its voice is computer-generated. It remembers your name, "
                        "level and recent hard topics; see or clear that in Settings.")},
        {QStringLiteral("exclamationmark.bubble"),
         QStringLiteral("AI notes and answers can contain mistakes. Check anything important.")},
        {QStringLiteral("person.2"),
         QStringLiteral("Tell people before you record them. Many places require their consent.")},
    };
    return rows;
}

AIDataConsentViewModel::AIDataConsentViewModel(QObject *parent) : QObject(parent) {}

AIDataConsentViewModel::AIDataConsentViewModel(AccountStore &account, QObject *parent) : QObject(parent)
{
    setAccount(&account);
}

void AIDataConsentViewModel::setAccount(AccountStore *account)
{
    // Setting the same account again emits nothing, which keeps QML bindings from running
    // needlessly.
    if (m_account == account)
        return;
    m_account = account;
    emit accountChanged();
}

QVariantList AIDataConsentViewModel::rows() const
{
    // QML cannot read the plain Row struct, so each row is copied into a map whose keys, "symbol"
    // and "text", are the names QML uses.
    QVariantList out;
    for (const Row &row : allRows())
        out.append(QVariantMap{{QStringLiteral("symbol"), row.symbol}, {QStringLiteral("text"), row.text}});
    return out;
}

void AIDataConsentViewModel::agree()
{
    // The agreement is recorded by the account's gates; nothing is kept in this object.
    if (m_account)
        m_account->gates().acceptAIConsent();
}

void AIDataConsentViewModel::signOut()
{
    if (m_account)
        m_account->signOut(true);
}
