#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class MeboAppStateManager;

// The session set-up modal: its card's measures, its entrance (the card springs in, the form
// fades in after it) and its close, which clears the state's flag; the host removes it.
class SessionSetupModalModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)
    Q_PROPERTY(double cardWidth READ cardWidth CONSTANT)
    Q_PROPERTY(double padding READ padding CONSTANT)
    Q_PROPERTY(double spacing READ spacing CONSTANT)
    Q_PROPERTY(double backdropOpacity READ backdropOpacity CONSTANT)
    Q_PROPERTY(double entrySpring READ entrySpring CONSTANT)
    Q_PROPERTY(double entryDamping READ entryDamping CONSTANT)
    Q_PROPERTY(int contentDelayMs READ contentDelayMs CONSTANT)
    Q_PROPERTY(int contentFadeMs READ contentFadeMs CONSTANT)
    Q_PROPERTY(int closeMs READ closeMs CONSTANT)

public:
    SessionSetupModalModel(MeboAppStateManager *state, QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Start a focus session"); }
    QString cancelTitle() const { return QStringLiteral("Cancel"); }
    double cardWidth() const { return 640; }
    double padding() const { return 28; }
    double spacing() const { return 22; }
    double backdropOpacity() const { return 0.65; }
    double entrySpring() const;
    double entryDamping() const;
    int contentDelayMs() const { return 180; }
    int contentFadeMs() const { return 200; }
    int closeMs() const { return 180; }

    // The card's scale before it has come in: 0.97, or 1 with Reduce Motion (it only fades).
    Q_INVOKABLE static double hiddenScale(bool reduceMotion) { return reduceMotion ? 1.0 : 0.97; }
    // The card's width in a window this wide: 640, less where the window leaves no 24 a side.
    Q_INVOKABLE static double cardWidthIn(double windowWidth);
    // Backdrop, Cancel, Escape and a start from the form all come here.
    Q_INVOKABLE void close();

private:
    QPointer<MeboAppStateManager> m_state;
};
