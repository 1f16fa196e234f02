// What the desktop's opener is given for an entry's address. Whatever the bytes: nothing, or a
// URL with a scheme that the opener cannot take for one of its options; a local file only as a
// file:// URL.

#include "FuzzCheck.h"
#include "platform/TextCodec.h"
#include "platform/linux/OpenTarget.h"

#include <QRegularExpression>
#include <cstdint>

using namespace linkbar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray address(reinterpret_cast<const char*>(data), qsizetype(size));
    // Reading what lies under these can wait for ever or change the machine's state; an address
    // there would be the user's own doing.
    const QString text = platform::fromAnsi(address);
    for (const char* special : {"/proc", "/sys", "/dev", "/run"}) {
        if (text.contains(QLatin1String(special)))
            return 0;
    }

    const QString target = platform::openTarget(address);
    if (target.isEmpty())
        return 0;
    static const QRegularExpression withScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    FUZZ_CHECK(withScheme.match(target).hasMatch());
    FUZZ_CHECK(!target.startsWith(QLatin1Char('-')));
    const QString scheme = target.section(QLatin1Char(':'), 0, 0).toLower();
    for (const char* refused : {"javascript", "vbscript", "data", "apt", "appstream", "snap"})
        FUZZ_CHECK(scheme != QLatin1String(refused));
    if (scheme == QLatin1String("file"))
        FUZZ_CHECK(target.startsWith(QLatin1String("file:///")));
    return 0;
}
