/*
 * Reads whole files under a cap and sends the steps of a save through one replaceable service.
 * sync(), replace() and syncFolder() forward to g_service, which starts out as g_system. The
 * pointer does not own its target, so a service put in place must live until setService() is
 * called again.
 */
#include "platform/DiskFiles.h"

#include "platform/Memory.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace linkbar::platform {

class SystemDiskFiles final : public DiskFiles::Service
{
public:
    bool sync(QSaveFile& file) override { return file.commit(); }
    bool replace(const QString& from, const QString& to) override
    {
        return DiskFiles::replaceOnDisk(from, to);
    }
    bool syncFolder(const QString& folder) override { return DiskFiles::syncFolderOnDisk(folder); }
};

namespace {

SystemDiskFiles g_system;
DiskFiles::Service* g_service = &g_system;

} // namespace

DiskFiles::WholeRead DiskFiles::readWhole(QFile& file, qint64 cap, QByteArray& content)
{
    const qint64 size = file.size();
    if (size > cap)
        return WholeRead::TooLarge;
    // One byte more than the file holds: a file that grew meanwhile shows here.
    QByteArray data(qsizetype(size + 1), Qt::Uninitialized);
    platform::preferLargePages(data.data(), std::size_t(data.size()));
    qsizetype used = 0;
    for (;;) {
        // A full buffer means there may be more to read. With size 10 and cap 100 the buffer holds
        // 11 bytes; if all are filled it grows to 22, and at most to 101. Filling byte 101 proves
        // the file is over the cap.
        if (used == data.size()) {
            if (used > cap)
                return WholeRead::TooLarge;
            data.resize(qsizetype(std::min<qint64>(qint64(used) * 2, cap + 1)));
        }
        const qint64 n = file.read(data.data() + used, data.size() - used);
        if (n < 0)
            return WholeRead::Failed;
        // Only a read of 0 bytes ends the loop, as a short read need not be the end.
        if (n == 0)
            break;
        used += qsizetype(n);
    }
    if (used > cap)
        return WholeRead::TooLarge;
    data.truncate(used);
    content = std::move(data);
    return WholeRead::Read;
}

DiskFiles::Service& DiskFiles::system()
{
    return g_system;
}

void DiskFiles::setService(Service* service)
{
    g_service = service != nullptr ? service : &g_system;
}

bool DiskFiles::sync(QSaveFile& file)
{
    return g_service->sync(file);
}

bool DiskFiles::replace(const QString& from, const QString& to)
{
    return g_service->replace(from, to);
}

bool DiskFiles::syncFolder(const QString& folder)
{
    return g_service->syncFolder(folder);
}

} // namespace linkbar::platform
