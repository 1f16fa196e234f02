#include "platform/linux/OpenTarget.h"

#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

namespace linkbar::platform {

namespace {

// Internet shortcuts are a few hundred bytes; nothing past this is read.
const qint64 kShortcutReadLimit = qint64{64} * 1024;

// The scheme of "scheme:rest" in lower case, or an empty string. One letter before the colon
// is a Windows drive ("C:\..."), not a scheme.
QString schemeOf(const QString& text)
{
    const int colon = int(text.indexOf(QLatin1Char(':')));
    if (colon < 2)
        return QString();
    for (int i = 0; i < colon; ++i) {
        const QChar c = text.at(i);
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const bool other = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                           c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!letter && (i == 0 || !other))
            return QString();
    }
    return text.left(colon).toLower();
}

// The URL= value of the [InternetShortcut] section, read the way the Windows profile functions
// read it: names without regard to case, the first section and the first key of that name,
// blanks around the value and one pair of enclosing quotes removed.
QString shortcutUrl(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(kShortcutReadLimit);

    QString text;
    if (const auto encoding = QStringConverter::encodingForData(bytes))
        text = QStringDecoder(*encoding).decode(bytes);
    else
        text = fromAnsi(bytes);

    bool inSection = false;
    bool sectionSeen = false;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (sectionSeen)
                break;
            const int close = int(line.indexOf(QLatin1Char(']')));
            const QString section = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection =
                section.compare(QLatin1String("InternetShortcut"), Qt::CaseInsensitive) == 0;
            sectionSeen = inSection;
            continue;
        }
        if (!inSection)
            continue;
        const int equals = int(line.indexOf(QLatin1Char('=')));
        if (equals < 0 ||
            line.left(equals).trimmed().compare(QLatin1String("URL"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

bool isWebOrMailScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto");
}

} // namespace

QString existingFileUrl(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.exists())
        return QString();
    return QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QString openTarget(const QByteArray& address)
{
    QString text = fromAnsi(address);
    if (!schemeOf(text).isEmpty())
        return text;

    QString fileUrl = existingFileUrl(text);
    if (fileUrl.isEmpty())
        return QString();

    // Linux has no opener for Windows Internet shortcuts: open the address inside instead, and
    // only a web or mail address, never a local file or a script.
    const QFileInfo info(text);
    if (info.isFile() && info.suffix().compare(QLatin1String("url"), Qt::CaseInsensitive) == 0) {
        const QString url = shortcutUrl(text);
        return isWebOrMailScheme(schemeOf(url)) ? url : QString();
    }
    return fileUrl;
}

} // namespace linkbar::platform
