#pragma once

#include <QObject>

// Whether an intro overlay covers the window. True from the start of the process; the intro
// host clears it once the overlay has gone.
class IntroCover : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)

public:
    explicit IntroCover(QObject *parent = nullptr) : QObject(parent) {}

    // The instance the application set; asserts when unset.
    static IntroCover *shared();
    static void setShared(IntroCover *instance);

    bool isActive() const { return m_isActive; }
    void setIsActive(bool on)
    {
        if (on == m_isActive)
            return;
        m_isActive = on;
        emit isActiveChanged();
    }

    // The launch reveal has played in this process (or the process started afresh from a
    // rest, after which the student sees an ordinary reopen): a window built again skips it.
    bool revealPlayed() const { return m_revealPlayed; }
    void setRevealPlayed(bool played) { m_revealPlayed = m_revealPlayed || played; }

signals:
    void isActiveChanged();

private:
    bool m_isActive = true;
    bool m_revealPlayed = false;
};
