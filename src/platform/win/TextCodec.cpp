/*
 * Converts between code page 936 bytes and UTF-16 text. Each direction calls Windows twice: once
 * to measure, once to fill a buffer of that size.
 */
#include "platform/TextCodec.h"

#include <windows.h>

namespace linkbar::platform {

static const UINT kCodePage = 936;

QString fromAnsi(const QByteArray& bytes)
{
    // Windows treats a zero length as an error.
    if (bytes.isEmpty())
        return QString();
    int n = MultiByteToWideChar(kCodePage, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    QString out(n, Qt::Uninitialized);
    MultiByteToWideChar(kCodePage, 0, bytes.constData(), int(bytes.size()),
                        reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

QByteArray toAnsi(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    const auto* w = reinterpret_cast<const wchar_t*>(text.utf16());
    // Characters the code page lacks are replaced without notice, so a round trip can lose text.
    int n = WideCharToMultiByte(kCodePage, 0, w, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(n, Qt::Uninitialized);
    WideCharToMultiByte(kCodePage, 0, w, int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace linkbar::platform
