#pragma once

#include "platform/KeyedListModel.h"
#include "recorder/RecordingManifest.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The rows of a list of local recordings, keyed by recording id. A screen binds `recordings`
// to the application model's visible recordings; each change arrives as a diff, so a save
// that changes one recording updates one row. Role: recording (a RecordingManifest).
class RecordingListModel : public KeyedListModel<RecordingManifest>
{
    Q_OBJECT
    QML_ELEMENT
    // Said again here so the QML tools, which do not see the template base, know it.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // RecordingManifest values, newest first.
    Q_PROPERTY(QVariantList recordings READ recordingsVariant WRITE setRecordingsVariant NOTIFY recordingsChanged)
    // Leaves saved recordings out.
    Q_PROPERTY(bool unsavedOnly READ unsavedOnly WRITE setUnsavedOnly NOTIFY unsavedOnlyChanged)
public:
    explicit RecordingListModel(QObject *parent = nullptr);

    QVariantList recordingsVariant() const { return m_source; }
    void setRecordingsVariant(const QVariantList &recordings);
    bool unsavedOnly() const { return m_unsavedOnly; }
    void setUnsavedOnly(bool unsavedOnly);

signals:
    void recordingsChanged();
    void unsavedOnlyChanged();

private:
    void refresh();

    QVariantList m_source;
    bool m_unsavedOnly = false;
};
