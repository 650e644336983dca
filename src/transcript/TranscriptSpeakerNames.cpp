/*
 * Finds the speakers of a transcript that still carry a generic label, prepares the names for a
 * sheet and runs the sheet's edit and save cycle. speakersToName() lists the speakers and
 * namesForSheet() picks the names they already have; the model then holds the draft, cuts input in
 * setName() and passes it through cleaned() to the save callback. merged() puts the sheet's names
 * back among those it did not list. Lengths are counted in graphemes, so an accented letter or a
 * joined emoji is one character and is never split.
 */
#include "transcript/TranscriptSpeakerNames.h"

#include "backend/NativeCaptureError.h"
#include "platform/Tasks.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QVariantMap>
#include <algorithm>

namespace TranscriptSpeakerNames {

namespace {

// Takes "Speaker 2" and "Section 1, Speaker 2", in this letter case only. \z, unlike $, refuses a
// trailing line break. With Unicode properties \d also takes digits of other scripts, which
// speakerNumber() turns into ASCII before parsing.
const QRegularExpression &genericLabel()
{
    static const QRegularExpression re(QStringLiteral("^(Section \\d+, )?Speaker \\d+\\z"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// All the digits of the label as one number; 0 without any or beyond 64 bits.
quint64 speakerNumber(const QString &label)
{
    QString digits;
    for (const QChar c : label) {
        if (c.isDigit())
            digits.append(QChar(u'0' + c.digitValue()));
    }
    bool ok = false;
    const quint64 number = digits.toULongLong(&ok);
    return ok && number <= quint64(std::numeric_limits<qint64>::max()) ? number : 0;
}

} // namespace

// Counts the boundaries after the start; the finder returns -1 at the end, so an empty text gives
// 0.
int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// A text with fewer than `count` characters comes back whole, and a count of 0 gives an empty
// string.
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

QList<TranscriptSpeakerToName> speakersToName(const std::optional<NativeSessionRecord> &record)
{
    QList<std::pair<QString, QString>> pairs;
    // Segments are preferred; the plain transcript is read line by line only without them, and
    // lines from which splitLabel() gets no label are passed over.
    if (TranscriptRules::hasSegments(record)) {
        for (const NativeTranscriptSegment &segment : record->transcriptSegments)
            pairs.append({segment.speaker, segment.text});
    } else {
        const QString plain = record ? record->transcript.toString() : QString();
        for (const QString &line : plain.split(QLatin1Char('\n'))) {
            if (const auto pieces = TranscriptRules::splitLabel(line))
                pairs.append(*pieces);
        }
    }
    QList<QString> keys;
    QHash<QString, QString> samples;
    for (const auto &[raw, text] : pairs) {
        const QString label = raw.trimmed();
        if (!genericLabel().match(label).hasMatch())
            continue;
        const QString key = TranscriptRules::baseSpeakerLabel(label);
        // The first utterance in transcript order supplies the sample, even when it is empty.
        // Later ones under the same base label are ignored, so a speaker is listed once.
        if (samples.contains(key))
            continue;
        samples.insert(key, text.trimmed());
        keys.append(key);
    }
    // Sorting by number puts "Speaker 2" before "Speaker 10", which sorting as text would not.
    // Equal numbers stay in order of first appearance.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString &a, const QString &b) { return speakerNumber(a) < speakerNumber(b); });
    QList<TranscriptSpeakerToName> out;
    for (const QString &key : keys) {
        QString sample = samples.value(key);
        // A sample of 90 characters stays whole; one of 91 becomes its first 88 and an ellipsis,
        // 89 in all.
        if (characterCount(sample) >= 91)
            sample = firstCharacters(sample, 88) + QChar(0x2026);
        out.append({key, key, sample});
    }
    return out;
}

// A name stored under the exact label wins. Otherwise the first entry whose base label is the same
// is taken, so a name saved under a longer label still shows. Speakers without either get no
// entry.
Names namesForSheet(const QList<TranscriptSpeakerToName> &speakers, const Names &inForce)
{
    Names out;
    for (const TranscriptSpeakerToName &speaker : speakers) {
        const auto exact = inForce.constFind(speaker.label);
        if (exact != inForce.cend()) {
            out.insert(speaker.label, exact.value());
            continue;
        }
        for (auto it = inForce.cbegin(); it != inForce.cend(); ++it) {
            if (TranscriptRules::baseSpeakerLabel(it.key()) == speaker.label) {
                out.insert(speaker.label, it.value());
                break;
            }
        }
    }
    return out;
}

bool canNameSpeakers(bool signedIn, const std::optional<NativeSessionRecord> &record, const QString &profileId,
                     const QList<TranscriptSpeakerToName> &speakers)
{
    // The test for an empty owner matters: without it a record without an owner would equal an
    // empty profile id.
    return signedIn && record && !record->ownerUserId.isEmpty() && record->ownerUserId == profileId
           && !record->sharedWithMe && !speakers.isEmpty();
}

Names cleaned(const Names &draft)
{
    static const QRegularExpression runs(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    Names out;
    for (auto it = draft.cbegin(); it != draft.cend(); ++it) {
        QString value = it.value();
        // Runs are replaced before trimming, so a name of blanks shrinks to one blank, then to
        // nothing, and its entry is dropped.
        value.replace(runs, QStringLiteral(" "));
        value = value.trimmed();
        if (!value.isEmpty())
            out.insert(it.key(), value);
    }
    return out;
}

Names merged(const Names &inForce, const QSet<QString> &listedLabels, const Names &names)
{
    Names out;
    for (auto it = inForce.cbegin(); it != inForce.cend(); ++it) {
        // Old entries of listed speakers are left out by base label, whatever longer label they
        // were stored under. That is how clearing a name removes it: cleaned() drops the empty
        // value and nothing here brings the old one back.
        if (!listedLabels.contains(TranscriptRules::baseSpeakerLabel(it.key())))
            out.insert(it.key(), it.value());
    }
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace TranscriptSpeakerNames

TranscriptSpeakerNamesSheetModel::TranscriptSpeakerNamesSheetModel(QList<TranscriptSpeakerToName> speakers,
                                                                   TranscriptRules::Names draft, Save save,
                                                                   QObject *parent)
    : QObject(parent), m_speakers(std::move(speakers)), m_draft(std::move(draft)), m_save(std::move(save))
{
}

QVariantList TranscriptSpeakerNamesSheetModel::items() const
{
    QVariantList out;
    for (const TranscriptSpeakerToName &speaker : m_speakers) {
        out.append(QVariantMap{{QStringLiteral("label"), speaker.label},
                               {QStringLiteral("title"), speaker.title},
                               {QStringLiteral("sample"), speaker.sample},
                               {QStringLiteral("name"), m_draft.value(speaker.label)}});
    }
    return out;
}

QString TranscriptSpeakerNamesSheetModel::setName(const QString &label, const QString &text)
{
    const QString kept = TranscriptSpeakerNames::firstCharacters(text, 60);
    // value() gives an empty string for a missing label too, so contains() is what lets a first,
    // empty entry be stored and announced. White space stays as typed here; cleaned() deals with
    // it on saving.
    if (m_draft.value(label) != kept || !m_draft.contains(label)) {
        m_draft.insert(label, kept);
        emit draftChanged();
    }
    return kept;
}

void TranscriptSpeakerNamesSheetModel::cancel()
{
    if (!m_isSaving)
        emit dismissed();
}

void TranscriptSpeakerNamesSheetModel::startSave()
{
    if (!m_isSaving)
        Tasks::launch(save(), this);
}

// Does not itself test for a save under way; startSave() does, and a direct caller must. The names
// are taken before the first suspension, so edits made while saving are not part of that save.
QCoro::Task<> TranscriptSpeakerNamesSheetModel::save()
{
    Tasks::Guard guard(this);
    m_isSaving = true;
    emit isSavingChanged();
    const TranscriptRules::Names names = TranscriptSpeakerNames::cleaned(m_draft);
    Tasks::Attempt<void> result;
    if (m_save)
        result = co_await guard(Tasks::attempt(m_save(names)));
    if (result.error) {
        m_message = TovrinNativeCaptureAPI::sentenceFor(result.error);
        emit messageChanged();
        m_isSaving = false;
        emit isSavingChanged();
        co_return;
    }
    // Sent while m_isSaving is still true, so a cancel() called directly from a handler does not
    // dismiss a second time.
    emit dismissed();
    m_isSaving = false;
    emit isSavingChanged();
}
