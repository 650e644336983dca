/*
 * Feeds a keyed list model from a variant list: both setters store their input and then run the
 * same refresh, which filters the stored source and hands the rows to the base class.
 */
#include "RecordingListModel.h"

#include "recorder/RecorderViewRules.h"

RecordingListModel::RecordingListModel(QObject *parent)
    : KeyedListModel<RecordingManifest>([](const RecordingManifest &m) { return m.id; },
                                        {{"recording", [](const RecordingManifest &m) { return QVariant::fromValue(m); }}},
                                        parent)
{
}

void RecordingListModel::setRecordingsVariant(const QVariantList &recordings)
{
    // The unfiltered list is kept, so switching unsavedOnly can rebuild the rows without a new
    // assignment.
    m_source = recordings;
    refresh();
    emit recordingsChanged();
}

void RecordingListModel::setUnsavedOnly(bool unsavedOnly)
{
    if (m_unsavedOnly == unsavedOnly)
        return;
    m_unsavedOnly = unsavedOnly;
    refresh();
    emit unsavedOnlyChanged();
}

void RecordingListModel::refresh()
{
    QList<RecordingManifest> records;
    for (const QVariant &v : RecorderViewRules::listedRecordings(m_source, m_unsavedOnly))
        if (v.canConvert<RecordingManifest>())
            records.append(v.value<RecordingManifest>());
    setRecords(std::move(records));
}
