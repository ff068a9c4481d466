#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QSizeF>
#include <QStringList>
#include <QVariantMap>

class MeboAppStateManager;

// What JellyRadioPicker hands its page and what it does with the page's messages.
class JellyRadioPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList items READ items WRITE setItems NOTIFY changed)
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    // A tab key whose accent tints the picker; undefined or null follows the selected tab.
    Q_PROPERTY(QVariant accentTab READ accentTab WRITE setAccentTab NOTIFY changed)
    Q_PROPERTY(QVariantMap props READ props NOTIFY changed)
    Q_PROPERTY(QSizeF size READ size NOTIFY sizeChanged)
    // The page has reported its size at least once: `size` is its own, not the first guess.
    Q_PROPERTY(bool measured READ measured NOTIFY sizeChanged)

public:
    // Views use the shared state; tests hand in their own.
    explicit JellyRadioPickerModel(QObject *parent = nullptr);
    explicit JellyRadioPickerModel(MeboAppStateManager *state, QObject *parent = nullptr);
    void setState(MeboAppStateManager *state);

    QStringList items() const { return m_items; }
    void setItems(const QStringList &items);
    QString selection() const { return m_selection; }
    void setSelection(const QString &value);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QVariant accentTab() const { return m_accentTab; }
    void setAccentTab(const QVariant &tab);
    QVariantMap props() const;
    QSizeF size() const { return m_size; }
    bool measured() const { return m_measured; }

    Q_INVOKABLE void receive(const QString &message);

signals:
    void changed();
    void selectionChanged();
    // The user picked a choice on the page; the owner sets `selection`.
    void picked(const QString &value);
    void sizeChanged();

private:
    MeboAppStateManager *m_state = nullptr;
    QMetaObject::Connection m_stateConnection;
    QStringList m_items;
    QString m_selection;
    QString m_label;
    QVariant m_accentTab;
    QSizeF m_size;
    bool m_measured = false;
};

// What CodeSlotsField hands its page and what it does with the page's messages.
class CodeSlotsFieldModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "idle", "success" or "error"; anything else is taken as "idle".
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)
    // Each new value empties the slots: a fresh code step.
    Q_PROPERTY(int resetKey READ resetKey WRITE setResetKey NOTIFY resetKeyChanged)
    Q_PROPERTY(QVariantMap props READ props NOTIFY propsChanged)

public:
    explicit CodeSlotsFieldModel(QObject *parent = nullptr);

    QString status() const { return m_status; }
    void setStatus(const QString &status);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor &accent);
    int resetKey() const { return m_resetKey; }
    void setResetKey(int key);
    QVariantMap props() const;

    Q_INVOKABLE void receive(const QString &message);

signals:
    void statusChanged();
    void accentChanged();
    void resetKeyChanged();
    void propsChanged();
    void complete(const QString &code);
    // The entry was edited while a result was shown; the owner sets `status` back to "idle".
    void resetRequested();

private:
    QString m_status = QStringLiteral("idle");
    QColor m_accent = QColor(139, 92, 246);
    int m_resetKey = 0;
};
