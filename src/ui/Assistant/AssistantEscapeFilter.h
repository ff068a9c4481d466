#pragma once

#include "assistant/AssistantPageModel.h"
#include "guards/SessionGuards.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// While the assistant page is on screen, Escape pressed in any of the app's windows interrupts
// a reply being prepared or spoken and goes no further; otherwise it reaches the focused control.
// The interrupt is the page's: while a sheet or a session guard stands over the page (`guards`
// says), Escape is theirs.
class AssistantEscapeFilter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AssistantPageModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(SessionGuards *guards READ guards WRITE setGuards NOTIFY guardsChanged)
    Q_PROPERTY(bool installed READ isInstalled NOTIFY installedChanged)
public:
    explicit AssistantEscapeFilter(QObject *parent = nullptr);
    ~AssistantEscapeFilter() override;

    AssistantPageModel *model() const { return m_model; }
    void setModel(AssistantPageModel *model);
    SessionGuards *guards() const { return m_guards; }
    void setGuards(SessionGuards *guards);
    bool isInstalled() const { return m_installed; }

    // At most one filter per page: a second install finds it in place.
    Q_INVOKABLE void install();
    Q_INVOKABLE void remove();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void modelChanged();
    void guardsChanged();
    void installedChanged();

private:
    QPointer<AssistantPageModel> m_model;
    QPointer<SessionGuards> m_guards;
    bool m_installed = false;
};
