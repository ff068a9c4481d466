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

signals:
    void isActiveChanged();

private:
    bool m_isActive = true;
};
