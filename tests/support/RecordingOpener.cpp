/*
 * Appends each address to a list, repeats included, in calling order.
 */
#include "support/RecordingOpener.h"

namespace testsupport {

void RecordingOpener::open(const QByteArray& address)
{
    opened << address;
}

} // namespace testsupport
