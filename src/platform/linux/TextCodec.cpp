#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace linkbar::platform {

// Qt's ICU back end knows code page 936 under the name GBK (0x80 is the euro sign, as on Windows).
QString fromAnsi(const QByteArray& bytes)
{
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QByteArray toAnsi(const QString& text)
{
    QStringEncoder encoder("GBK", QStringConverter::Flag::ConvertInvalidToNull);
    if (!encoder.isValid())
        return text.toLatin1();
    QByteArray out = encoder.encode(text);
    // ICU writes a substitution byte for characters GBK lacks; the Windows API writes '?'.
    return out.replace('\0', '?').replace('\x1a', '?');
}

} // namespace linkbar::platform
