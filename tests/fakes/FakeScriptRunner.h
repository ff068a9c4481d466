#pragma once

#include "platform/ScriptRunner.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <optional>

// Test stand-in: answers each script and request by the application id it is for, and records
// the script texts and the requests.
class FakeScriptRunner : public ScriptRunner
{
public:
    bool isAvailable() const override { return available; }
    bool readsNotesApp() const override { return notesApp; }

    ScriptResult run(const QString &source) override
    {
        QMutexLocker lock(&mutex);
        sources.append(source);
        for (auto it = replies.begin(); it != replies.end(); ++it) {
            if (source.contains(QStringLiteral("tell application id \"") + it.key() + QLatin1Char('"')))
                return it.value();
        }
        return fallback;
    }

    // A script request is answered as its text is; an operation by its application id.
    ScriptResult run(const ScriptRequest &request) override
    {
        {
            QMutexLocker lock(&mutex);
            requests.append(request);
            if (request.op == ScriptRequest::Op::NotesListing && notesListing)
                return *notesListing;
            if (request.op == ScriptRequest::Op::NotesTexts && notesTexts)
                return *notesTexts;
            if (request.op != ScriptRequest::Op::Opaque)
                return replies.value(request.appId, fallback);
        }
        return run(request.source);
    }

    QList<ScriptRequest> recordedRequests()
    {
        QMutexLocker lock(&mutex);
        return requests;
    }

    static ScriptResult reply(const QString &text)
    {
        ScriptResult r;
        r.stringValue = text;
        return r;
    }
    static ScriptResult failure(int code, const QString &message = QStringLiteral("failed"))
    {
        ScriptResult r;
        r.failed = true;
        r.errorNumber = code;
        r.errorMessage = message;
        return r;
    }

    QStringList recorded()
    {
        QMutexLocker lock(&mutex);
        return sources;
    }

    bool available = true;
    // A desktop whose notes application can be read, and its answers to the listing and the
    // texts when set.
    bool notesApp = false;
    std::optional<ScriptResult> notesListing;
    std::optional<ScriptResult> notesTexts;
    QHash<QString, ScriptResult> replies; // by application id
    ScriptResult fallback = reply(QStringLiteral("0"));
    QMutex mutex;
    QStringList sources;
    QList<ScriptRequest> requests;
};
