#include "AssistantEscapeFilter.h"

#include "assistant/AssistantPageModel.h"

#include <QCoreApplication>
#include <QKeyEvent>

AssistantEscapeFilter::AssistantEscapeFilter(QObject *parent) : QObject(parent)
{}

AssistantEscapeFilter::~AssistantEscapeFilter()
{
    remove();
}

void AssistantEscapeFilter::setModel(AssistantPageModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
}

void AssistantEscapeFilter::setGuards(SessionGuards *guards)
{
    if (m_guards == guards)
        return;
    m_guards = guards;
    emit guardsChanged();
}

void AssistantEscapeFilter::install()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
    emit installedChanged();
}

void AssistantEscapeFilter::remove()
{
    if (!m_installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
    emit installedChanged();
}

bool AssistantEscapeFilter::eventFilter(QObject *watched, QEvent *event)
{
    // The key as a window receives it, before it reaches the focused control; its later
    // deliveries to items are not looked at again.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType() || !m_model)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || (m_guards && !m_guards->pageHasTheKeys()))
        return false;
    return m_model->escapePressed();
}
