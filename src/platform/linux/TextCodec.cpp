#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace linkbar::platform {

// Qt's ICU back end knows code page 936 under the name GBK (0x80 is the euro sign, as on Windows).
// Opening a converter is far dearer than using one: each thread keeps its own pair.
QString fromAnsi(const QByteArray& bytes)
{
    thread_local QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    decoder.resetState();
    return decoder.decode(bytes);
}

QByteArray toAnsi(const QString& text)
{
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::ConvertInvalidToNull);
    if (!encoder.isValid())
        return text.toLatin1();
    encoder.resetState();
    QByteArray out = encoder.encode(text);
    // ICU writes a substitution byte for characters GBK lacks; the Windows API writes '?'.
    return out.replace('\0', '?').replace('\x1a', '?');
}

} // namespace linkbar::platform
