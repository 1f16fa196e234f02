/*
 * A write-only sink that opens itself when constructed, reports each write as complete and refuses
 * reads.
 */
#include "support/CountingDevice.h"

namespace testsupport {

CountingDevice::CountingDevice()
{
    open(QIODevice::WriteOnly);
}

qint64 CountingDevice::readData(char*, qint64)
{
    return -1;
}

qint64 CountingDevice::writeData(const char*, qint64 size)
{
    count += size;
    return size;
}

} // namespace testsupport
