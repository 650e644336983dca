/*
 * Holds the inputs that decide what the main window shows and derives the outputs from them on
 * each read. A setter changes one field of m_in and emits inputsChanged, and every property, input
 * or output, notifies through that one signal, so a QML binding to any of them is evaluated again
 * after a change. The output getters run decide() on the current inputs, so no derived value is
 * stored that could go stale.
 */
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

// Which screen fills the main window and which account sheet stands over it: a pure function
// of the updater, the recorder, the permissions setup and the account.
class MacRootViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool updateRequired READ updateRequired WRITE setUpdateRequired NOTIFY inputsChanged)
    Q_PROPERTY(bool recorderIdle READ recorderIdle WRITE setRecorderIdle NOTIFY inputsChanged)
    Q_PROPERTY(bool permissionsDone READ permissionsDone WRITE setPermissionsDone NOTIFY inputsChanged)
    Q_PROPERTY(bool signedIn READ signedIn WRITE setSignedIn NOTIFY inputsChanged)
    Q_PROPERTY(bool needsAgeConfirmation READ needsAgeConfirmation WRITE setNeedsAgeConfirmation NOTIFY inputsChanged)
    Q_PROPERTY(bool needsAIConsent READ needsAIConsent WRITE setNeedsAIConsent NOTIFY inputsChanged)
    Q_PROPERTY(bool hasTermsUpdate READ hasTermsUpdate WRITE setHasTermsUpdate NOTIFY inputsChanged)

    Q_PROPERTY(Screen screen READ screen NOTIFY inputsChanged)
    Q_PROPERTY(GateSheet gateSheet READ gateSheet NOTIFY inputsChanged)
    Q_PROPERTY(bool showsTermsSheet READ showsTermsSheet NOTIFY inputsChanged)
    Q_PROPERTY(bool showsSettingsOverlay READ showsSettingsOverlay NOTIFY inputsChanged)
public:
    enum class Screen { UpdateRequired, Permissions, Home, SignIn };
    Q_ENUM(Screen)
    enum class GateSheet { NoGate, AgeGate, ConsentGate };
    Q_ENUM(GateSheet)

    struct Inputs
    {
        // With these defaults decide() gives the sign-in screen, no gate, no terms sheet and a
        // settings overlay.
        bool updateRequired = false;
        // While this is false, updateRequired has no effect on the decision.
        bool recorderIdle = true;
        bool permissionsDone = true;
        bool signedIn = false;
        bool needsAgeConfirmation = false;
        bool needsAIConsent = false;
        bool hasTermsUpdate = false;
    };
    struct Decision
    {
        Screen screen = Screen::SignIn;
        // decide() assigns this field only when a gate stands and the update screen does not, so
        // it relies on NoGate here; the other fields are assigned on every path.
        GateSheet gateSheet = GateSheet::NoGate;
        bool showsTermsSheet = false;
        bool showsSettingsOverlay = false;
        bool operator==(const Decision &) const = default;
    };

    static constexpr int minimumWidth = 960;
    static constexpr int minimumHeight = 640;

    explicit MacRootViewModel(QObject *parent = nullptr);

    // Reads nothing but its argument, so it can be called without an instance. With updateRequired
    // and recorderIdle set and permissionsDone false it gives UpdateRequired; with recorderIdle
    // false as well it gives Permissions.
    static Decision decide(const Inputs &in);
    // The QML file that shows a screen: the root view loads it by this address when the screen
    // is chosen, and the start compiles the likely one ahead.
    Q_INVOKABLE static QUrl screenAddress(MacRootViewModel::Screen screen);

    // Replaces all inputs with a single signal, so bindings never see a mix of old and new values.
    // Unlike the single setters it emits even when nothing changed.
    void setInputs(const Inputs &in);
    bool updateRequired() const { return m_in.updateRequired; }
    void setUpdateRequired(bool value)
    {
        // One signal re-evaluates every binding on this object, so a write of the same value must
        // stay silent; the other setters keep the same rule.
        if (m_in.updateRequired == value)
            return;
        m_in.updateRequired = value;
        emit inputsChanged();
    }
    bool recorderIdle() const { return m_in.recorderIdle; }
    void setRecorderIdle(bool value)
    {
        if (m_in.recorderIdle == value)
            return;
        m_in.recorderIdle = value;
        emit inputsChanged();
    }
    bool permissionsDone() const { return m_in.permissionsDone; }
    void setPermissionsDone(bool value)
    {
        if (m_in.permissionsDone == value)
            return;
        m_in.permissionsDone = value;
        emit inputsChanged();
    }
    bool signedIn() const { return m_in.signedIn; }
    void setSignedIn(bool value)
    {
        if (m_in.signedIn == value)
            return;
        m_in.signedIn = value;
        emit inputsChanged();
    }
    bool needsAgeConfirmation() const { return m_in.needsAgeConfirmation; }
    void setNeedsAgeConfirmation(bool value)
    {
        if (m_in.needsAgeConfirmation == value)
            return;
        m_in.needsAgeConfirmation = value;
        emit inputsChanged();
    }
    bool needsAIConsent() const { return m_in.needsAIConsent; }
    void setNeedsAIConsent(bool value)
    {
        if (m_in.needsAIConsent == value)
            return;
        m_in.needsAIConsent = value;
        emit inputsChanged();
    }
    bool hasTermsUpdate() const { return m_in.hasTermsUpdate; }
    void setHasTermsUpdate(bool value)
    {
        if (m_in.hasTermsUpdate == value)
            return;
        m_in.hasTermsUpdate = value;
        emit inputsChanged();
    }
    // Each of these getters computes the whole decision and takes one field, so they agree as long
    // as m_in is unchanged between the reads.
    Screen screen() const { return decide(m_in).screen; }
    GateSheet gateSheet() const { return decide(m_in).gateSheet; }
    bool showsTermsSheet() const { return decide(m_in).showsTermsSheet; }
    bool showsSettingsOverlay() const { return decide(m_in).showsSettingsOverlay; }

signals:
    void inputsChanged();

private:
    Inputs m_in;
};
