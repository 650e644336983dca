#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class DesktopColorScheme;

// The palette every screen draws with. Each colour has a light and a dark value; which one is
// drawn follows `dark`: the application makes it follow the desktop's colour scheme and the
// account's appearance mode; tests set it directly.
class TovrinColor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor backgroundWarm READ backgroundWarm NOTIFY darkChanged)
    Q_PROPERTY(QColor text READ text NOTIFY darkChanged)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY darkChanged)
    Q_PROPERTY(QColor border READ border NOTIFY darkChanged)
    Q_PROPERTY(QColor separator READ separator NOTIFY darkChanged)
    Q_PROPERTY(QColor card READ card NOTIFY darkChanged)
    Q_PROPERTY(QColor cardRaised READ cardRaised NOTIFY darkChanged)
    Q_PROPERTY(QColor softChip READ softChip NOTIFY darkChanged)
    Q_PROPERTY(QColor primaryAction READ primaryAction NOTIFY darkChanged)
    Q_PROPERTY(QColor onPrimaryAction READ onPrimaryAction NOTIFY darkChanged)
    Q_PROPERTY(QColor lime READ lime NOTIFY darkChanged)
    Q_PROPERTY(QColor limeDark READ limeDark NOTIFY darkChanged)
    Q_PROPERTY(QColor paleLime READ paleLime NOTIFY darkChanged)
    Q_PROPERTY(QColor paleYellow READ paleYellow NOTIFY darkChanged)
    Q_PROPERTY(QColor paleLavender READ paleLavender NOTIFY darkChanged)
    Q_PROPERTY(QColor paleRose READ paleRose NOTIFY darkChanged)
    Q_PROPERTY(QColor systemRed READ systemRed NOTIFY darkChanged)

public:
    enum Member {
        Background, BackgroundWarm, Text, SecondaryText, Border, Separator, Card, CardRaised,
        SoftChip, PrimaryAction, OnPrimaryAction, Lime, LimeDark, PaleLime, PaleYellow,
        PaleLavender, PaleRose, SystemRed,
        // The four colours of our own the others rest on.
        Paper, Stone, Chip, Line
    };
    Q_ENUM(Member)

    // The stand-ins for the system colours the palette rests on.
    enum SystemColor {
        LabelColor, SecondaryLabelColor, WindowBackgroundColor, ControlBackgroundColor,
        QuaternaryLabelColor, SeparatorColor, RedColor
    };

    static TovrinColor &shared();
    static TovrinColor *create(QQmlEngine *, QJSEngine *);

    // The value of a member in the light or the dark appearance.
    static QColor resolve(Member member, bool dark);
    static QColor system(SystemColor color, bool dark);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // Whether the palette is dark for the account's appearance mode ("light", "dark", or
    // "system" and anything else: the desktop's wish).
    static bool darkFor(const QString &appearanceMode, bool desktopPrefersDark);
    // Follows the desktop's colour scheme now and on each of its changes; null stops following
    // (the desktop then counts as light).
    void follow(DesktopColorScheme *desktop);
    void setAppearanceMode(const QString &mode);

    QColor background() const { return resolve(Background, m_dark); }
    QColor backgroundWarm() const { return resolve(BackgroundWarm, m_dark); }
    QColor text() const { return resolve(Text, m_dark); }
    QColor secondaryText() const { return resolve(SecondaryText, m_dark); }
    QColor border() const { return resolve(Border, m_dark); }
    QColor separator() const { return resolve(Separator, m_dark); }
    QColor card() const { return resolve(Card, m_dark); }
    QColor cardRaised() const { return resolve(CardRaised, m_dark); }
    QColor softChip() const { return resolve(SoftChip, m_dark); }
    QColor primaryAction() const { return resolve(PrimaryAction, m_dark); }
    QColor onPrimaryAction() const { return resolve(OnPrimaryAction, m_dark); }
    QColor lime() const { return resolve(Lime, m_dark); }
    QColor limeDark() const { return resolve(LimeDark, m_dark); }
    QColor paleLime() const { return resolve(PaleLime, m_dark); }
    QColor paleYellow() const { return resolve(PaleYellow, m_dark); }
    QColor paleLavender() const { return resolve(PaleLavender, m_dark); }
    QColor paleRose() const { return resolve(PaleRose, m_dark); }
    QColor systemRed() const { return resolve(SystemRed, m_dark); }

signals:
    void darkChanged();

private:
    explicit TovrinColor(QObject *parent = nullptr);
    void applyAppearance();

    bool m_dark = false;
    QString m_mode = QStringLiteral("system");
    QPointer<DesktopColorScheme> m_desktop;
};
