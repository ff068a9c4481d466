// Messages that web component pages send to the host, as JSON bodies and as plain text.
#include "FuzzCommon.h"

#include "web/ReactBitsCoordinator.h"
#include "web/WebControls.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw = Fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(raw);

    const JellyRadio::Message jelly = JellyRadio::parse(text);
    // The size is checked only for this kind of message; other kinds make no promise about it
    // here.
    if (jelly.kind == JellyRadio::Message::Size)
        Fuzz::require(jelly.size.width() > 0 && jelly.size.height() > 0, "a reported size that is not positive");
    JellyRadio::parseSize(text);
    CodeSlots::parse(text);

    QString scripts;
    // The callback appends to scripts by reference, so the string is declared first and outlives
    // the coordinator.
    ReactBitsCoordinator coordinator([&scripts](const QString &script) { scripts += script; });
    coordinator.startScript({});
    coordinator.receiveMessage(text);
    const QJsonDocument doc = QJsonDocument::fromJson(raw);
    // Valid JSON reaches the same coordinator twice, first as a string and then as a map or list.
    // Anything else is delivered only as text.
    if (!doc.isNull())
        coordinator.receiveMessage(doc.toVariant());
    return 0;
}
