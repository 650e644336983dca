#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QSizeF>

class MacSettings;

// When the settings panel lies over the window and how big it is: shown only while it is open
// and the account is signed in; the account signing out closes it (the page stays selected).
class MacSettingsOverlayModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn WRITE setSignedIn NOTIFY signedInChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // The application's version for the panel's footer: "2.4 (318)".
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
public:
    // settings: nullptr for the shared one.
    explicit MacSettingsOverlayModel(MacSettings *settings = nullptr, QObject *parent = nullptr);

    bool signedIn() const { return m_signedIn; }
    void setSignedIn(bool signedIn);
    bool shown() const;
    static QString appVersion();

    // The panel's size in a window of that size: at most 980 x 760, keeping 56 points from the
    // left and right edges and 44 from the top and bottom; never negative.
    Q_INVOKABLE static QSizeF panelSize(const QSizeF &window);

    // The backdrop, the close button and Escape.
    Q_INVOKABLE void close();

signals:
    void signedInChanged();
    void shownChanged();

private:
    MacSettings &m_settings;
    bool m_signedIn = false;
};
