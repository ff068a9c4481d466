#pragma once

#include "platform/WebAuthSession.h"

#include <QList>
#include <QUrl>

// Test stand-in: records the addresses it was asked to open instead of opening a browser.
class FakeWebAuthSession : public WebAuthSession
{
public:
    bool isAvailable() const override { return available; }
    bool available = true;
    bool browserOpens = true;
    QList<QUrl> opened;

protected:
    bool openInBrowser(const QUrl &url) override
    {
        opened.append(url);
        return browserOpens;
    }
};
