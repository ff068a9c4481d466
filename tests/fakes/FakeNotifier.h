/*
 * Holds pending requests in a list where an identifier scheduled through `schedule()` appears
 * once, and keeps posted notifications apart from them. Nothing fires by time: a request stays
 * pending until it is removed or replaced. Permission is answered inside the request call itself,
 * from a flag the test sets.
 */
#pragma once

#include "platform/Notifier.h"

#include <QList>
#include <QString>

// In-memory notification centre: keeps pending requests in scheduling order and records what
// was posted and how often the pending set was replaced.
class FakeNotifier : public Notifier
{
public:
    struct Posted
    {
        QString title;
        QString body;
        bool sound = true;
    };

    bool isAvailable() const override { return available; }
    Authorization authorizationStatus() const override { return authorization; }
    void requestAuthorization(int options, std::function<void(bool)> done) override
    {
        authorizationRequests.append(options);
        // The answer arrives before this call returns, and `authorization` is left alone, so a
        // test that expects a changed status sets it as well.
        if (done)
            done(grantsAuthorization);
    }
    void post(const QString &title, const QString &body, bool sound = true) override { posted.append({title, body, sound}); }
    void schedule(const Request &request) override
    {
        // Removing first makes a repeated identifier replace the old request and move to the end:
        // with a, b pending, scheduling a again gives b, a.
        removeId(request.identifier);
        requests.append(request);
    }
    void removePending(const QStringList &identifiers) override
    {
        for (const QString &id : identifiers)
            removeId(id);
    }
    QList<Request> pending() const override { return requests; }
    void replacePending(const QString &prefix, const QList<Request> &next) override
    {
        ++replaceCount;
        // The base class does the replacing; this override only adds the count.
        Notifier::replacePending(prefix, next);
    }

    QStringList pendingIdentifiers() const
    {
        QStringList ids;
        for (const Request &r : requests)
            ids.append(r.identifier);
        return ids;
    }

    QList<Request> requests;
    QList<Posted> posted;
    int replaceCount = 0;
    bool available = true;
    Authorization authorization = Authorization::Authorized;
    bool grantsAuthorization = true;
    QList<int> authorizationRequests; // the options of each request, in order

private:
    void removeId(const QString &id)
    {
        requests.removeIf([&](const Request &r) { return r.identifier == id; });
    }
};
