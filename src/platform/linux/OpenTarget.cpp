#include "platform/linux/OpenTarget.h"

#include "platform/DiskFiles.h"
#include "platform/RunnableFile.h"
#include "platform/TextCodec.h"

#include <QDir>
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
// blanks around the value and one pair of enclosing quotes removed. A value whose line the read
// limit cut off is no value: its end is not known.
QString shortcutUrl(const QString& path)
{
    QFile file(path);
    if (!DiskFiles::openRegular(file))
        return QString();
    const QByteArray bytes = file.read(kShortcutReadLimit);
    const bool cutOff = !file.atEnd() && !file.read(1).isEmpty();

    QString text;
    if (const auto encoding = QStringConverter::encodingForData(bytes))
        text = QStringDecoder(*encoding).decode(bytes);
    else
        text = fromAnsi(bytes);

    bool inSection = false;
    bool sectionSeen = false;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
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
        if (cutOff && i + 1 == lines.size())
            return QString();
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

// Schemes that are never handed over: a script or a document in the address itself
// (javascript:, vbscript:, data:), and those whose handlers install software on a click
// (package managers and software centres, app stores, game stores).
bool isRefusedScheme(const QString& scheme)
{
    static const char* const refused[] = {
        "javascript",      "vbscript",  "data",          "apt",     "apt+http",
        "apt+https",       "appstream", "snap",          "flatpak", "flatpak+https",
        "ms-appinstaller", "itms-apps", "itms-services", "market",  "steam"};
    for (const char* name : refused) {
        if (scheme == QLatin1String(name))
            return true;
    }
    return false;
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
    // Cleaned: "/./" would otherwise give "//", and that the URL "file://", which names nothing.
    return QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath()))
        .toString(QUrl::FullyEncoded);
}

namespace {

// The target for a local path: a folder or a document as a file:// URL, an Internet shortcut's
// web or mail address; nothing for what is not there, is no regular file, or would run.
QString localTarget(const QString& path)
{
    QString fileUrl = existingFileUrl(path);
    if (fileUrl.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (info.isDir())
        return fileUrl;
    // Pipes, devices and sockets are nothing to show.
    if (!info.isFile())
        return QString();

    // Linux has no opener for Windows Internet shortcuts: open the address inside instead, and
    // only a web or mail address, never a local file or a script.
    if (info.suffix().compare(QLatin1String("url"), Qt::CaseInsensitive) == 0) {
        const QString url = shortcutUrl(path);
        return isWebOrMailScheme(schemeOf(url)) ? url : QString();
    }
    return isRunnableFile(path) ? QString() : fileUrl;
}

} // namespace

QString openTarget(const QByteArray& address)
{
    QString text = fromAnsi(address);
    const QString scheme = schemeOf(text);
    if (scheme.isEmpty())
        return localTarget(text);
    // A file: URL names a local path, and is judged as that path.
    if (scheme == QLatin1String("file")) {
        const QUrl url(text);
        const QString host = url.host();
        if (!url.isValid() || !url.isLocalFile() ||
            !(host.isEmpty() || host == QLatin1String("localhost")))
            return QString();
        return localTarget(url.toLocalFile());
    }
    return isRefusedScheme(scheme) ? QString() : text;
}

} // namespace linkbar::platform
