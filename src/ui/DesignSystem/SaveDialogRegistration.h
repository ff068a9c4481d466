#pragma once

#include "foundation/SaveDialogModel.h"
#include "platform/Worker.h"

#include <QQmlEngine>

// The in-window save dialog's rules for QML; its folders are read on the process's shared threads.
class SaveDialogViewModel : public SaveDialogModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SaveDialogModel)
public:
    explicit SaveDialogViewModel(QObject *parent = nullptr) : SaveDialogModel(&Worker::background(), parent) {}
};
