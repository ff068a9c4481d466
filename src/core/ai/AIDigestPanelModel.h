#pragma once

#include "ai/AIDigestStore.h"
#include "ai/AITaskFormatter.h"
#include "calendar/CalendarRecords.h"
#include "foundation/LegalMarkdown.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <functional>

class Clock;

// The blocks of one digest, in reading order, for the panel to draw one by one.
class AIDigestBlockModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // What a block is, and so how the panel draws it.
    enum class BlockKind { Heading, Paragraph, Bullet, Numbered, Quote, Table, Rule };
    Q_ENUM(BlockKind)

    enum Role {
        KindRole = Qt::UserRole + 1, // a BlockKind, as an int
        LevelRole, // heading level, bullet indent
        MarkerRole, // "3." of a numbered item
        RichTextRole, // the block's text as escaped rich text
        HeaderRole, // table: list of rich-text cells
        RowsRole, // table: list of lists of rich-text cells
    };

    explicit AIDigestBlockModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setText(const QString &markdown);
    const QList<LegalMarkdown::Block> &blocks() const { return m_blocks; }

private:
    QString m_text;
    QList<LegalMarkdown::Block> m_blocks;
};

// One digest panel: what it says before anything is sent, its button, the writing state, the
// error row with its Open Settings rule, the digest's blocks and the footer.
class AIDigestPanelModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged)
    Q_PROPERTY(QString disclosure READ disclosure NOTIFY textsChanged)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY textsChanged)
    Q_PROPERTY(bool buttonIsProminent READ hasDigest NOTIFY digestChanged)
    Q_PROPERTY(bool isWriting READ isWriting NOTIFY isWritingChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool showsOpenSettings READ showsOpenSettings NOTIFY errorChanged)
    Q_PROPERTY(bool hasDigest READ hasDigest NOTIFY digestChanged)
    Q_PROPERTY(QString footerText READ footerText NOTIFY textsChanged)
    Q_PROPERTY(AIDigestBlockModel *blocks READ blocks CONSTANT)
public:
    enum class Kind { Reminders, Week };
    Q_ENUM(Kind)

    // What the panel reads when the student presses the button.
    struct Sources
    {
        std::function<QList<AppleReminder>()> openReminders;
        std::function<QList<CanvasAssignment>()> assignments;
        std::function<QList<AppleCalendarEvent>()> upcomingEvents;
        std::function<void(const QString &tab)> selectTab;
    };

    // Reads nothing until its sources are set.
    AIDigestPanelModel(AITaskFormatter *formatter, AIDigestStore *store, Clock *clock, QObject *parent = nullptr);
    void setSources(Sources sources) { m_sources = std::move(sources); }

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);

    QString title() const;
    QString disclosure() const;
    QString buttonTitle() const;
    bool isWriting() const { return m_isWriting; }
    QString state() const;
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const;
    bool showsOpenSettings() const;
    bool hasDigest() const { return digest().has_value(); }
    // Worked out when read, against the current time; nothing ticks it.
    QString footerText() const;
    AIDigestBlockModel *blocks() { return &m_blocks; }
    std::optional<AITaskFormatter::FormatterError> error() const { return m_error; }

    Q_INVOKABLE void run();
    Q_INVOKABLE void openSettings();
    // Asks the system to open a clicked address when it is a web or mail link.
    Q_INVOKABLE bool openLink(const QString &address);

    // What is sent.
    static QList<AITaskFormatter::DigestReminder> digestReminders(const QList<AppleReminder> &reminders);
    static QList<AITaskFormatter::DigestItem> weekItems(const QList<CanvasAssignment> &assignments,
                                                        const QList<AppleCalendarEvent> &events, const QDateTime &now);
    static bool opensSettings(AITaskFormatter::FormatterError::Kind kind);

signals:
    void kindChanged();
    void textsChanged();
    void digestChanged();
    void isWritingChanged();
    void stateChanged();
    void errorChanged();
    // A web or mail link the student clicked; the view hands it to the desktop.
    void linkActivated(const QUrl &url);

private:
    std::optional<AIDigestStore::Digest> digest() const;
    void refreshDigest();
    void setIsWriting(bool on);
    void setError(std::optional<AITaskFormatter::FormatterError> error);

    QPointer<AITaskFormatter> m_formatter;
    QPointer<AIDigestStore> m_store;
    Clock *m_clock;
    Sources m_sources;
    Kind m_kind = Kind::Reminders;
    bool m_isWriting = false;
    std::optional<AITaskFormatter::FormatterError> m_error;
    AIDigestBlockModel m_blocks;
};
