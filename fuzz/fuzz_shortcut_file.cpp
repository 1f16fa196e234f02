// An Internet shortcut (".url") with any content, opened from the Favorites. Whatever the bytes:
// nothing, or one web or mail address on one line.

#include "FuzzCheck.h"
#include "platform/TextCodec.h"
#include "platform/linux/OpenTarget.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

using namespace linkbar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("shortcut.url"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }

    const QString target = platform::openTarget(platform::toAnsi(path));
    if (target.isEmpty())
        return 0;
    const QString scheme = target.section(QLatin1Char(':'), 0, 0).toLower();
    FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
               scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto"));
    FUZZ_CHECK(!target.contains(QLatin1Char('\r')) && !target.contains(QLatin1Char('\n')));
    return 0;
}
