#pragma once

#include "CanvasAPIManager.h"

#include <QObject>
#include <QString>
#include <functional>

// The link sheet: which source the student links and what they typed for each. The three texts
// stay apart while the method changes; the service checks, links and words every failure.
class LinkSheetModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CanvasAPIManager::LinkMethod method READ method WRITE setMethod NOTIFY methodChanged)
    Q_PROPERTY(QString schoolAddress READ schoolAddress WRITE setSchoolAddress NOTIFY inputChanged)
    Q_PROPERTY(QString accessToken READ accessToken WRITE setAccessToken NOTIFY inputChanged)
    Q_PROPERTY(QString feedURL READ feedURL WRITE setFeedURL NOTIFY inputChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY inputChanged)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY inputChanged)
    Q_PROPERTY(QString submitTitle READ submitTitle NOTIFY methodChanged)
    Q_PROPERTY(QString classroomHint READ classroomHint CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY inputChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)

public:
    static inline const QString title = QStringLiteral("Link Canvas or Google Classroom");
    static inline const QString classroomReadyHint = QStringLiteral(
        "Opens Google's sign-in in a browser window. Sarvel can only read your courses, assignments and due dates, and "
        "which ones you've handed in. It can't post or change anything. Only one of Canvas and Google Classroom can be "
        "linked at a time.");
    static inline const QString classroomNotSetUpHint = QStringLiteral(
        "Google Classroom isn't set up in this version of Sarvel yet.");

    // `classroomConfigured` tells whether a usable Google client identifier is set.
    LinkSheetModel(CanvasAPIManager *canvas, std::function<bool()> classroomConfigured, QObject *parent = nullptr);
    // A sheet closed by any means ends the Google sign-in it started.
    ~LinkSheetModel() override;

    CanvasAPIManager::LinkMethod method() const { return m_method; }
    void setMethod(CanvasAPIManager::LinkMethod method);
    QString schoolAddress() const { return m_address; }
    void setSchoolAddress(const QString &v);
    QString accessToken() const { return m_token; }
    void setAccessToken(const QString &v);
    QString feedURL() const { return m_feed; }
    void setFeedURL(const QString &v);

    bool canSubmit() const;
    bool submitEnabled() const;
    QString submitTitle() const;
    QString classroomHint() const;
    bool isLoading() const;
    QString errorText() const;

    // The sheet came on screen: a message left from before never shows against it.
    Q_INVOKABLE void shown();
    // Return or the submit button; closes the sheet (closeRequested) once linked.
    Q_INVOKABLE void submit();
    // Cancel or Escape: ends a Google sign-in whose page is still open, then closes.
    Q_INVOKABLE void cancel();
    // The sheet went off screen: a Google sign-in it started and that still waits ends.
    void closed();

signals:
    void methodChanged();
    void inputChanged();
    void errorChanged();
    void closeRequested();

private:
    CanvasAPIManager *m_canvas;
    std::function<bool()> m_classroomConfigured;
    CanvasAPIManager::LinkMethod m_method = CanvasAPIManager::LinkMethod::AccessToken;
    QString m_address;
    QString m_token;
    QString m_feed;
    bool m_signingIn = false;
};
