#include "platform/DiskFiles.h"

#include <QSaveFile>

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
