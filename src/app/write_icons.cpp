// Writes the program's icon as PNG files for the desktop's icon theme, one per size, from the
// same drawing the windows use: write_icons FOLDER SIZE... gives FOLDER/SIZExSIZE/NAME.png.
#include "ui/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: write_icons FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QDir folder(args.at(1));
    for (qsizetype i = 2; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "write_icons: bad size %s\n", qPrintable(args.at(i)));
            return 2;
        }
        const QString sizeFolder = QStringLiteral("%1x%1").arg(size);
        const QString path =
            folder.filePath(sizeFolder + QStringLiteral("/" LINKBAR_APP_ID ".png"));
        if (!QDir().mkpath(folder.filePath(sizeFolder)) ||
            !linkbar::ui::programIconAt(size).toImage().save(path, "PNG")) {
            std::fprintf(stderr, "write_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
